#include "TrayController.h"

#include "MainWindow.h"
#include "NumberFormat.h"
#include "Options.h"
#include "Pictures.h"
#include "ProgramHost.h"
#include "ReadingCode.h"
#include "TrayBackend.h"
#include "TrayMenu.h"
#include "TrayPictures.h"

#include <QApplication>
#include <QPixmap>

#include <cmath>

namespace {

const QString ProgramPicture = QStringLiteral("Orvalis");

QRgb fromStoredColour(std::int32_t c) {
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

TrayController::TrayController(const Context& c, std::unique_ptr<TrayBackend> backend, QObject* parent)
    : QObject(parent)
    , m_options(c.options)
    , m_devices(c.devices)
    , m_objects(c.objects)
    , m_host(c.host)
    , m_window(c.window)
    , m_backend(std::move(backend))
    , m_menu(std::make_unique<TrayMenu>()) {
    setObjectName(QStringLiteral("frmTray"));
    if (c.windowsFontSwitch)
        m_digitFont = TrayDigits::systemSmallFont();
    connect(m_backend.get(), &TrayBackend::doubleClicked, this, &TrayController::onDoubleClick);
    connect(m_backend.get(), &TrayBackend::clicked, this, &TrayController::onClick);
    connect(m_backend.get(), &TrayBackend::availabilityChanged, this, &TrayController::onAvailabilityChanged);
    connectWindow();
}

TrayController::~TrayController() {
    unload();
    m_backend->setMenu(nullptr);
}

void TrayController::connectWindow() {
    MainWindow* w = &m_window;
    connect(w, &MainWindow::trayRepaintRequested, this, &TrayController::ModifyTray);
    connect(w, &MainWindow::trayIconRequested, this, &TrayController::ModifyTrayIcon);
    connect(w, &MainWindow::balloonRequested, this, &TrayController::ModifyTrayBalloon);
    connect(w, &MainWindow::interfaceUpdated, m_menu.get(), &TrayMenu::setMonitoringCommands);
    connect(w, &MainWindow::unloaded, this, [this] {
        m_windowUnloaded = true;
        // After the menu that may have asked for the exit has returned.
        QMetaObject::invokeMethod(this, &TrayController::unload, Qt::QueuedConnection);
    });

    const auto command = [this](QAction* action, auto run) {
        connect(action, &QAction::triggered, this, [this, run] {
            // A tray whose menu the desktop draws (StatusNotifier) is not blocked by our modal dialogs; a command
            // must not start monitoring or end the program under an open object manager or settings dialog.
            if (QApplication::activeModalWidget() != nullptr)
                return;
            run();
        });
    };
    command(m_menu->mnuPSetup(), [w] { w->openSettings(); });
    command(m_menu->mnuPObjManager(), [w] { w->openObjectManager(); });
    command(m_menu->mnuPStartMonitoring(), [w] { w->startMonitoring(); });
    command(m_menu->mnuPStopMonitoring(), [w] { w->stopMonitoring(); });
    command(m_menu->mnuPExit(), [w] { w->exitProgram(); });
}

void TrayController::load() {
    if (m_loaded)
        return;
    m_backend->setMenu(m_menu.get());
    const QIcon icon = Pictures::programIcon();
    m_shownPicture = ProgramPicture;
    m_shownImage = icon.pixmap(TrayDigits::Size, TrayDigits::Size).toImage();
    m_toolTip = QStringLiteral("Orvalis");
    m_backend->showIcon(icon, m_toolTip);
    m_loaded = true;
    reportAvailability();
}

void TrayController::unload() {
    if (!m_loaded)
        return;
    m_backend->removeIcon();
    m_loaded = false;
    reportAvailability();
}

void TrayController::reportAvailability() {
    // The window hides into the tray only while the icon is really there.
    m_window.setTrayAvailable(m_loaded && m_backend->isAvailable());
}

void TrayController::ModifyTray() {
    if (!m_options.TrayIconEnabled) {
        if (m_window.isHidden() && !m_windowUnloaded)
            m_window.show();
        unload();
        return;
    }
    if (!m_loaded) {
        load();
        m_window.UpdateInterface();
    }

    const int n = m_options.TrayIconObjectNum;
    const bool on = m_host.monitoringOn();
    const bool showsDevice = m_options.TrayIconObjectType == 1;
    // A choice that names no record (the tables changed under it) shows the program's state.
    const bool known = n > 0 && (showsDevice ? n <= Tables::lastIndex(m_devices) : n <= Tables::lastIndex(m_objects));
    if (!known || !on) {
        if (on)
            ModifyTrayIcon(QStringLiteral("DS1820"), QStringLiteral("Orvalis: Наблюдение"));
        else
            ModifyTrayIcon(QStringLiteral("DS1820OFF"), QStringLiteral("Orvalis: Бездействие"));
        return;
    }

    const bool humidity = m_options.TrayIconCharacter != 0;
    if (showsDevice) {
        const DeviceRecord& d = m_devices[n];
        const QString name = d.Name.text().trimmed();
        if (!d.Enabled) {
            ModifyTrayIcon(QStringLiteral("SensorOFF"), name + QStringLiteral(": Выкл."));
            return;
        }
        showValue(humidity ? d.Humidity : d.Temperature, name, humidity);
    } else {
        const ObjectRecord& o = m_objects[n];
        showValue(humidity ? o.Humidity : o.Temperature, o.Name.text().trimmed(), humidity);
    }
}

void TrayController::showValue(float v, const QString& name, bool humidity) {
    if (v >= -400.0f) {
        const QString unit = humidity ? QStringLiteral("%") : QStringLiteral("°C");
        ModifyTrayIconTemp(v, name + QStringLiteral(": ") + Numbers::floatText(v) + unit);
    } else if (v != -500.0f) {
        ModifyTrayIcon(QStringLiteral("SensorError"), QStringLiteral("Orvalis: Ошибка"));
    }
    // -500: nothing measured yet; the icon stays as it is.
}

void TrayController::ModifyTrayIcon(const QString& picture, const QString& text) {
    setShown(TrayPictures::image(picture), picture, text);
}

void TrayController::ModifyTrayIconTemp(float value, const QString& text) {
    const float v = m_options.TrayIconRoundedValue ? std::round(value) : value;
    const TrayDigits::Unit unit =
        m_options.TrayIconCharacter != 0 ? TrayDigits::Unit::Percent : TrayDigits::Unit::Celsius;
    const QImage painted = TrayDigits::paint(v, unit, fromStoredColour(m_options.TrayIconForeColor),
                                             fromStoredColour(m_options.TrayIconBackColor), m_digitFont);
    setShown(TrayDigits::withTransparency(painted), QString(), text);
}

void TrayController::setShown(const QImage& image, const QString& picture, const QString& text) {
    m_shownImage = image;
    m_shownPicture = picture;
    m_toolTip = text.left(MaxToolTip);
    m_backend->setIcon(QIcon(QPixmap::fromImage(image)));
    m_backend->setToolTip(m_toolTip);
}

void TrayController::ModifyTrayBalloon(const QString& title, const QString& text, BalloonIcon icon, int timeoutMs) {
    if (!m_loaded)
        return;
    m_backend->showMessage(title.left(MaxBalloonTitle), text.left(MaxBalloonText), icon, timeoutMs);
}

void TrayController::onDoubleClick() {
    // A click that comes while one is handled (a modal dialog of the window is up) is dropped.
    if (m_handling)
        return;
    m_handling = true;
    if (!m_windowUnloaded)
        m_window.restoreAndRaise();
    m_handling = false;
    if (m_windowUnloaded)
        unload();
}

void TrayController::onClick() {
    // Desktops whose tray speaks StatusNotifier pass on a click and never a double click; without this, a
    // window hidden into such a tray could not be brought back from it. A visible window ignores the click.
    if (m_window.isHidden())
        onDoubleClick();
}

void TrayController::onAvailabilityChanged(bool available) {
    reportAvailability();
    // A window hidden into a tray that went away comes back to the task bar.
    if (!available && m_window.isHidden() && !m_windowUnloaded)
        m_window.showMinimized();
}
