/*
 * Drives a MainWindow with an AppHost over a temporary home folder and checks folding, monitoring,
 * start-up messages, start retries and unloading on a termination signal. Each test first puts the
 * settings or line.json it needs on disk and sets the options, then builds the host, then the
 * window, and calls load(). The window and host work on the same options and tables, so a result
 * can be read from the grid, the host or those tables. The line is described by a JSON file named
 * in PortDevice, and session opening goes on after load() returns, hence the QTRY waits.
 */
#include "AppHost.h"
#include "DeviceGrid.h"
#include "DeviceSettingsFile.h"
#include "MainWindow.h"
#include "ModalMessages.h"
#include "Options.h"
#include "ProgramFolder.h"
#include "RecordingDialogs.h"
#include "RecordingMessages.h"
#include "StatusStrip.h"
#include "TempHome.h"
#include "TerminationSignals.h"
#include "onewire/RomCode.h"
#include "tst_ui.h"

#include <QComboBox>
#include <QDirIterator>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The window on the program's own host: devices.dat, the logs and the alarms of a throw-away home.
struct ProgramFixture {
    // Members are initialised in declaration order, so home has to stay above options, whose
    // defaults are built from its path.
    TempHome home;
    Options options = Options::defaults(home.path());
    DeviceTable devices;
    ObjectTable objects;
    RecordingMessages messages;
    RecordingDialogs dialogs;

    ProgramFixture() {
        options.PortType = 100;
        home.store.setValue(QStringLiteral("Settings"), QStringLiteral("WindState"), QStringLiteral("0"));
    }

    // Has to run before load(). It appends object 2 and three devices to the defaults: devices 1
    // and 2 go to object 2, device 3 to object 1. In the grid that gives object 1 in row 1, device
    // 3 in row 2, object 2 in row 3, and devices 1 and 2 in rows 4 and 5.
    void writeSettingsFile() {
        DeviceTable d = Tables::defaultDevices(home.path());
        ObjectTable o = Tables::defaultObjects(home.path());
        ObjectRecord room = o[0];
        room.Name.setText(QStringLiteral("Комната"));
        o.push_back(room);
        for (int i = 1; i <= 3; ++i) {
            DeviceRecord r = d[0];
            r.Rom = {0x28, std::int16_t(i), 0, 0, 0, 0, 0, 0, 0};
            r.Name.setText(QStringLiteral("Датчик %1").arg(i));
            r.ObjectIndex = std::int16_t(i == 3 ? 1 : 2);
            d.push_back(r);
        }
        // A failed check here returns from this helper only; the calling test is marked failed but
        // runs on.
        QVERIFY(SaveDeviceSettings(home.path(), d, o));
    }
};

} // namespace

void ProgramTest::foldingSurvivesRestart() {
    ProgramFixture f;
    f.writeSettingsFile();
    {
        // The inner scope stands for the first run: window and host are destroyed at its end,
        // before the second pair is built.
        AppHost host(f.options, f.devices, f.objects, f.home.path(), f.messages);
        MainWindow w({f.options, f.devices, f.objects, f.home.store, host, f.dialogs});
        w.load();
        // Two object rows plus three device rows.
        QCOMPARE(w.grid()->rowCount(), 5);
        QCOMPARE(w.grid()->cellText(3, 1), QStringLiteral("Комната"));
        // Only the last 22 characters are compared, the length of the expected text, so whatever
        // precedes it in the event line does not matter.
        QCOMPARE(w.eventList()->currentText().right(22), QStringLiteral(" - Программа загружена"));
        w.grid()->FoldUnfold(3, 0);
        QVERIFY(w.close());
    }
    // Fresh tables make the check read the fold flag from disk; f.objects was in use by the first
    // window and could hold it without any save.
    DeviceTable devices;
    ObjectTable objects;
    QVERIFY(LoadDeviceSettings(f.home.path(), devices, objects, f.options, f.messages).fileValid);
    QVERIFY(objects[2].Folded);

    AppHost host(f.options, f.devices, f.objects, f.home.path(), f.messages);
    MainWindow w({f.options, f.devices, f.objects, f.home.store, host, f.dialogs});
    w.load();
    // Rows 4 and 5 are the two devices of the folded object in row 3; nothing in this second run
    // folds it again.
    QVERIFY(w.grid()->gridRowHidden(4));
    QVERIFY(w.grid()->gridRowHidden(5));
    QVERIFY(w.close());
    QVERIFY(f.messages.messages.isEmpty());
}

void ProgramTest::monitoringOnSimulatedLine() {
    ProgramFixture f;
    // The same ROM code goes into the simulated line and the settings file, so the reading can be
    // matched to the device's row.
    const onewire::RomCode rom = onewire::RomCode::withCrc(0x28, {0x44, 0x33, 0x22, 0x11, 0x00, 0x00});
    QVERIFY(f.home.write(QStringLiteral("line.json"),
                         QStringLiteral(R"({"sensors": [{"family": "DS18B20", "rom": "%1", "temperature": 21.5}]})")
                             .arg(rom.toHex())
                             .toUtf8()));
    DeviceTable d = Tables::defaultDevices(f.home.path());
    DeviceRecord r = d[0];
    // Only the first eight elements are overwritten: family, six serial bytes and CRC. The ninth
    // keeps what the default record had.
    rom.toInt16(std::span<std::int16_t>(r.Rom.data(), 8));
    r.Name.setText(QStringLiteral("Комната"));
    d.push_back(r);
    QVERIFY(SaveDeviceSettings(f.home.path(), d, Tables::defaultObjects(f.home.path())));
    f.options.Port = 7;
    f.options.PortDevice = f.home.file(QStringLiteral("line.json"));
    f.options.FastMode = true;
    // The test never starts monitoring itself; it expects load() to have done so because of this
    // option.
    f.options.OnWhenStart = true;
    QVERIFY(ProgramFolder::installBundledFiles(f.home.path()));

    AppHost host(f.options, f.devices, f.objects, f.home.path(), f.messages);
    host.loadHumidityTable();
    MainWindow w({f.options, f.devices, f.objects, f.home.store, host, f.dialogs});
    w.load();
    QVERIFY(host.monitoringOn());
    QVERIFY(!w.actions().mnuCStart->isEnabled());
    // The engine writes the reading into the device's row through the window.
    QTRY_COMPARE(w.grid()->cellText(2, 5), QStringLiteral("21.5000"));
    // The new device follows the default record at index 0, so it is devices[1], while in the grid
    // it sits in row 2 below its object.
    QCOMPARE(f.devices[1].Temperature, 21.5f);

    w.stopMonitoring();
    // Checked without waiting: stopMonitoring() must have taken full effect by the time it
    // returns.
    QVERIFY(!host.monitoringOn());
    QCOMPARE(w.statusStrip()->lampColour(), QString());
    QCOMPARE(w.eventList()->currentText().right(25), QStringLiteral(" - Наблюдение остановлено"));
    QVERIFY(w.close());
    QVERIFY2(f.messages.messages.isEmpty(), qPrintable(f.messages.texts().join(QLatin1Char('|'))));
}

void ProgramTest::startMessagesInTurn() {
    // A shorted line: both line checks fail. The window shows the two messages one after the other, and the
    // second check runs only once the first message is answered.
    ProgramFixture f;
    QVERIFY(
        f.home.write(QStringLiteral("line.json"), QByteArrayLiteral(R"({"sensors": [], "fault": "short_circuit"})")));
    f.options.PortDevice = f.home.file(QStringLiteral("line.json"));
    ModalMessages boxes;
    AppHost host(f.options, f.devices, f.objects, f.home.path(), boxes);
    // Assigned after the host exists, since it captures it, and before load() can show a box.
    // Normally a box may be answered once the bus is waiting for that answer. The other two
    // conditions let a wrong sequence end instead of hanging: opening has already finished, or a
    // second box is nested over the first.
    boxes.mayAnswer = [&] {
        return host.engine().bus().waitingForAnswer() || !host.engine().session().isOpening() || boxes.depth > 1;
    };
    MainWindow w({f.options, f.devices, f.objects, f.home.store, host, f.dialogs});
    w.load();
    QTRY_VERIFY(!host.engine().session().isOpening());
    const QString retrying = QStringLiteral("Ошибка инициализации сети MicroLan! Пробуем снова.");
    const QString shorted = QStringLiteral("Инициализация прошла успешно, но на линии обнаружено замыкание!");
    // Strict open, close, open, close order. Had the second check run too early, its "open" would
    // come before the first "close".
    QCOMPARE(boxes.journal, (QStringList{QStringLiteral("open ") + retrying, QStringLiteral("close ") + retrying,
                                         QStringLiteral("open ") + shorted, QStringLiteral("close ") + shorted}));
    QCOMPARE(boxes.unanswered, 0);
    // The short circuit is reported, yet the session still opens.
    QVERIFY(host.state().SessionHandle > 0);
    QVERIFY(w.close());
}

void ProgramTest::startRetriesShownUntilOpen() {
    // The line's configuration is not there yet: the start retries, and the status bar says so until it opens.
    ProgramFixture f;
    f.options.PortDevice = f.home.file(QStringLiteral("line.json"));
    AppHost host(f.options, f.devices, f.objects, f.home.path(), f.messages);
    MainWindow w({f.options, f.devices, f.objects, f.home.store, host, f.dialogs});
    w.load();
    QTRY_VERIFY(w.statusStrip()->activityText().contains(QStringLiteral("попытка")));
    QVERIFY(w.statusStrip()->activityText().contains(QStringLiteral("Имитатор линии 1-Wire")));
    // Written only after a retry has been seen, so that the opening which follows must come from a
    // later attempt.
    QVERIFY(f.home.write(QStringLiteral("line.json"), QByteArrayLiteral(R"({"sensors": []})")));
    QTRY_VERIFY(!host.engine().session().isOpening());
    QVERIFY(host.state().SessionHandle > 0);
    QCOMPARE(w.statusStrip()->activityText(), QString());
    QVERIFY(w.close());
}

void ProgramTest::terminationSignalsUnload_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("inTray");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGHUP, window in the tray") << int(SIGHUP) << true;
}

void ProgramTest::terminationSignalsUnload() {
    QFETCH(int, signalNumber);
    QFETCH(bool, inTray);
    ProgramFixture f;
    f.writeSettingsFile();
    QVERIFY(f.home.write(QStringLiteral("line.json"), QByteArrayLiteral(R"({"sensors": []})")));
    f.options.PortDevice = f.home.file(QStringLiteral("line.json"));
    f.options.SaveLog = true;
    // Together with the available tray this turns an ordinary close() into hiding. It is set for
    // every row, so SIGTERM and SIGINT also prove that systemClose() unloads rather than
    // minimises.
    f.options.ExitAsMinimize = true;
    AppHost host(f.options, f.devices, f.objects, f.home.path(), f.messages);
    MainWindow w({f.options, f.devices, f.objects, f.home.store, host, f.dialogs});
    TerminationSignals termination;
    // Must hold before any kill() below: by default these signals would end the test process
    // itself.
    QVERIFY(termination.installed());
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &w, &MainWindow::systemClose);
    QSignalSpy unloaded(&w, &MainWindow::unloaded);
    QSignalSpy received(&termination, &TerminationSignals::terminationRequested);
    w.setTrayAvailable(true);
    w.load();
    QTRY_VERIFY(!host.engine().session().isOpening());
    w.grid()->FoldUnfold(3, 0);
    if (inTray) {
        // close() returns false because the window refuses the close and goes to the tray.
        QVERIFY(!w.close());
        QTRY_VERIFY(!w.isVisible());
    }

    // A real signal is sent to this very process; the wait that follows runs the event loop until
    // the unload has happened.
    QCOMPARE(::kill(::getpid(), signalNumber), 0);
    QTRY_COMPARE(unloaded.count(), 1);
    // The whole unload sequence ran: the data log's last event, the placement, the columns, the fold states.
    const QString logText = [&] {
        QString all;
        // All files under the home are searched, so the log's name and folder need not be known.
        // Latin-1 maps every byte to one character, so binary content cannot disturb the search
        // for an ASCII word.
        QDirIterator it(f.home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += QString::fromLatin1(file.readAll());
        }
        return all;
    }();
    QCOMPARE(logText.count(QStringLiteral("Unload")), 1);
    QVERIFY(f.home.store.value(QStringLiteral("Settings"), QStringLiteral("PicDivider")).has_value());
    QVERIFY(f.home.store.value(QStringLiteral("ColumnsWidth"), QStringLiteral("ColWidth15")).has_value());
    QCOMPARE(f.home.store.value(QStringLiteral("Options"), QStringLiteral("ShowTable")), QStringLiteral("True"));
    DeviceTable devices;
    ObjectTable objects;
    QVERIFY(LoadDeviceSettings(f.home.path(), devices, objects, f.options, f.messages).fileValid);
    QVERIFY(objects[2].Folded);

    // A second signal finds the program already unloaded.
    QCOMPARE(::kill(::getpid(), signalNumber), 0);
    // Waiting for the second delivery first gives the unchanged unload count below its meaning;
    // checked at once, it could pass before the signal arrived.
    QTRY_COMPARE(received.count(), 2);
    QCOMPARE(received.at(1).at(0).toInt(), signalNumber);
    QCOMPARE(unloaded.count(), 1);
}
