/*
 * Runs a real AppHost on a line described by a JSON file, then names a second file in the settings
 * dialog and waits for the sensor to report that file's temperature. One DialogFixture supplies
 * the options and tables to the host and the context to the dialog. Monitoring is switched on for
 * each pass and off around the dialog.
 */
#include "AppHost.h"
#include "DeviceSettingsFile.h"
#include "DialogFixture.h"
#include "ProgramFolder.h"
#include "RecordingMessages.h"
#include "onewire/RomCode.h"
#include "tst_settings.h"

#include <QComboBox>

namespace {

QByteArray lineWith(const onewire::RomCode& rom, double temperature) {
    return QStringLiteral(R"({"sensors": [{"family": "DS18B20", "rom": "%1", "temperature": %2}]})")
        .arg(rom.toHex())
        .arg(temperature)
        .toUtf8();
}

} // namespace

// The dialog on the program's own host: a new line file reopens the session through the engine, and the
// readings come from the new line without a restart of the program.
void SessionRestartTest::readingsGoOnAfterRestart() {
    DialogFixture f;
    // Both files carry this one ROM code, so only the temperature, 21.5 or 30.25, tells which line
    // was read.
    const onewire::RomCode rom = onewire::RomCode::withCrc(0x28, {0x51, 0x52, 0x53, 0x54, 0x00, 0x00});
    QVERIFY(f.home.write(QStringLiteral("first.json"), lineWith(rom, 21.5)));
    QVERIFY(f.home.write(QStringLiteral("second.json"), lineWith(rom, 30.25)));
    DeviceTable d = Tables::defaultDevices(f.home.path());
    // The later checks read f.devices[1], so they rely on the default table holding one record
    // before this one is appended.
    DeviceRecord r = d[0];
    rom.toInt16(std::span<std::int16_t>(r.Rom.data(), 8));
    r.Name.setText(QStringLiteral("Комната"));
    d.push_back(r);
    QVERIFY(SaveDeviceSettings(f.home.path(), d, Tables::defaultObjects(f.home.path())));
    QVERIFY(ProgramFolder::installBundledFiles(f.home.path()));
    f.options.PortType = 100;
    f.options.Port = 9;
    f.options.PortDevice = f.home.file(QStringLiteral("first.json"));
    f.options.FastMode = true;
    f.options.UpdateInterval = 0.05f;

    RecordingMessages messages;
    AppHost host(f.options, f.devices, f.objects, f.home.path(), messages);
    host.loadHumidityTable();
    host.loadDeviceSettings();
    host.initializing();
    host.setMonitoringOn(true);
    host.startPass();
    QTRY_COMPARE(f.devices[1].Temperature, 21.5f);
    // The dialog locks its port controls while monitoring is on, so it has to be off before the
    // device box is edited.
    host.stopWatchdog();
    host.setMonitoringOn(false);

    DialogContext c = f.context();
    // Replaces the fixture's recording host, so OK reopens the real session.
    c.host = &host;
    c.engine = &host.engine();
    f.dialog = std::make_unique<SettingsDialog>(c, f.startup);
    f.dialog->show();
    f.find<QComboBox>("ComboPortDevice")->setEditText(f.home.file(QStringLiteral("second.json")));
    f.clickOk();
    QVERIFY(f.closedWithOk());
    QCOMPARE(f.stored("PortDevice"), f.home.file(QStringLiteral("second.json")));

    host.setMonitoringOn(true);
    host.startPass();
    QTRY_COMPARE(f.devices[1].Temperature, 30.25f);
    host.stopWatchdog();
    host.setMonitoringOn(false);
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));
}
