#include "ManagerFixture.h"

#include "DeviceSettingsFile.h"
#include "ObjectTree.h"
#include "sim/Ds18x20.h"
#include "sim/SimClock.h"
#include "sim/SimulatedLine.h"
#include "sim/SimulatedLineRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace {

int nextPort() {
    static int port = 300;
    return ++port;
}

} // namespace

ManagerFixture::ManagerFixture()
    : line(std::make_shared<onewire::SimulatedLine>(std::make_shared<onewire::SteadyClock>(), 11u))
    , port(nextPort()) {
    onewire::SimulatedLineRegistry::install(port, line);
    options.PortType = 100;
    options.Port = static_cast<std::int16_t>(port);
    options.OnWhenStart = false;
    home.store.setValue(QStringLiteral("Settings"), QStringLiteral("WindState"), QStringLiteral("0"));
    devices = Tables::defaultDevices(home.path());
    objects = Tables::defaultObjects(home.path());
}

ManagerFixture::~ManagerFixture() {
    manager.reset();
    if (window != nullptr)
        window->close();
    window.reset();
    host.reset();
    onewire::SimulatedLineRegistry::remove(port);
}

void ManagerFixture::build(int objectCount, const QList<int>& deviceObjects) {
    for (int o = 2; o <= objectCount; ++o) {
        ObjectRecord r = objects[0];
        r.Name.setText(QStringLiteral("Объект %1").arg(o));
        r.Number = static_cast<std::int16_t>(o);
        objects.push_back(r);
    }
    for (int j = 1; j <= deviceObjects.size(); ++j) {
        DeviceRecord r = devices[0];
        romOf(0x28, j).toInt16(std::span<std::int16_t>(r.Rom.data(), 8));
        r.Name.setText(QStringLiteral("Датчик %1").arg(j));
        r.ObjectIndex = static_cast<std::int16_t>(deviceObjects[j - 1]);
        devices.push_back(r);
    }
}

onewire::RomCode ManagerFixture::romOf(int family, int serial) const {
    return onewire::RomCode::withCrc(static_cast<std::uint8_t>(family),
                                     {std::uint8_t(serial), 0x4D, 0x21, 0x00, 0x00, 0x00});
}

onewire::RomCode ManagerFixture::addSensor(int family, int serial, int device) {
    onewire::Ds18x20::Settings s;
    s.rom = romOf(family, serial);
    s.temperature = onewire::TemperatureProfile::constant(21.5);
    line->addDevice(std::make_unique<onewire::Ds18x20>(s));
    if (device > 0)
        s.rom.toInt16(std::span<std::int16_t>(devices[std::size_t(device)].Rom.data(), 8));
    return s.rom;
}

void ManagerFixture::start() {
    QVERIFY(SaveDeviceSettings(home.path(), devices, objects));
    devices.clear();
    objects.clear();
    host = std::make_unique<AppHost>(options, devices, objects, home.path(), messages);
    window = std::make_unique<MainWindow>(MainWindow::Context{options, devices, objects, home.store, *host, dialogs});
    window->load();
    context.options = &options;
    context.store = &home.store;
    context.devices = &devices;
    context.objects = &objects;
    context.host = host.get();
    context.engine = &host->engine();
    context.sound = &sound;
    context.launcher = &launcher;
    context.lpt = &host->lpt();
    context.prompts = &prompts;
    context.window = window.get();
    context.programFolder = home.path();
    QTRY_VERIFY(host->engine().context().state.SessionHandle > 0);
}

ObjectManager& ManagerFixture::open(const QString& startNodeKey) {
    manager = std::make_unique<ObjectManager>(context, startNodeKey, window.get());
    manager->show();
    return *manager;
}

QTreeWidgetItem* ManagerFixture::node(const QString& key) const {
    return manager->tree()->node(key);
}

void ManagerFixture::click(const QString& key) {
    QTreeWidgetItem* n = node(key);
    QVERIFY2(n != nullptr, qPrintable(key));
    manager->tree()->setCurrentItem(n);
    manager->nodeClick(n);
}

void ManagerFixture::type(const QString& name, const QString& text) {
    auto* box = find<QLineEdit>(name);
    QVERIFY2(box != nullptr, qPrintable(name));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

bool ManagerFixture::busIdle() const {
    return host->engine().bus().pendingJobs() == 0;
}

void ManagerFixture::whenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer(manager.get());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->objectName().isEmpty() || modal->objectName() == QLatin1String("frmObjSetup"))
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}
