#include "CommandLine.h"
#include "DemoHome.h"
#include "DeviceSettingsFile.h"
#include "Pictures.h"
#include "RecordingMessages.h"
#include "SingleInstance.h"
#include "StartSequence.h"
#include "TempHome.h"
#include "onewire/sim/LineConfig.h"
#include "tst_ui.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

namespace {

QString uniqueServerName() {
    return QStringLiteral("orvalis-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

struct Recorder {
    QStringList steps;
    QString caption;
    QString text;
    StartSequence::Environment environment(const TempHome& home, SingleInstance* instance = nullptr) {
        StartSequence::Environment env;
        env.instance = instance;
        env.store = &home.store;
        env.programFolder = home.path();
        env.convertOldSettings = [this] { steps << QStringLiteral("convert"); };
        env.showHelpBox = [this](const QString& c, const QString& t) {
            steps << QStringLiteral("help");
            caption = c;
            text = t;
        };
        env.showSplash = [this] { steps << QStringLiteral("splash"); };
        return env;
    }
};

} // namespace

void StartTest::switchesAnywhere_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("defaults");
    QTest::addColumn<bool>("noSplash");
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("windowsFont");

    QTest::newRow("lower case after slashes")
        << QStringList{"/default", "/nosplash"} << false << true << true << false << false;
    QTest::newRow("embedded in a word") << QStringList{"xxMinimizeYY"} << false << false << false << true << false;
    QTest::newRow("question mark wins") << QStringList{"DEFAULT", "a?b"} << true << true << false << false << false;
    QTest::newRow("windows font") << QStringList{"WindowsFont"} << false << false << false << false << true;
    QTest::newRow("split words do not count")
        << QStringList{"DEF", "AULT"} << false << false << false << false << false;
    QTest::newRow("home folder is not searched")
        << QStringList{"--home", "/tmp/default?minimize", "--demo"} << false << false << false << false << false;
}

void StartTest::switchesAnywhere() {
    QFETCH(QStringList, arguments);
    const CommandLine c = CommandLine::parse(arguments);
    QTEST(c.help, "help");
    QTEST(c.defaults, "defaults");
    QTEST(c.noSplash, "noSplash");
    QTEST(c.minimize, "minimize");
    QTEST(c.windowsFont, "windowsFont");
}

void StartTest::ownSwitches() {
    const CommandLine c = CommandLine::parse({"--demo", "--home", "/x/y", "minimize"});
    QVERIFY(c.demo);
    QCOMPARE(c.home, QStringLiteral("/x/y"));
    QVERIFY(c.minimize);
    QCOMPARE(CommandLine::parse({"--home=/a"}).home, QStringLiteral("/a"));
}

void StartTest::helpBoxOnly() {
    TempHome home;
    Recorder rec;
    const auto result = StartSequence::run(CommandLine::parse({"DEFAULT", "?", "minimize"}), rec.environment(home));
    QCOMPARE(result.outcome, StartSequence::Outcome::HelpShown);
    // Old settings are converted first; nothing after the box runs, not even the splash.
    QCOMPARE(rec.steps, (QStringList{"convert", "help"}));
    QCOMPARE(rec.caption, QStringLiteral("Параметры коммандной строки Orvalis"));
    QCOMPARE(rec.text, QStringLiteral("Default - загрузка программы с установками по умолчанию\r\n"
                                      "NoSplash - не показывать заставку при старте\r\n"
                                      "Minimize - запускать в свернутом виде\r\n"
                                      "WindowsFont - использовать в трее шрифт 'Small Fonts'\r\n"
                                      "? - вывод данной подсказки"));
}

void StartTest::options_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("storeFilled");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("contPlay");
    QTest::addColumn<int>("port");

    QTest::newRow("empty store") << QStringList{} << false << 4 << false << 1;
    QTest::newRow("store") << QStringList{} << true << 2 << false << 3;
    QTest::newRow("DEFAULT ignores the store") << QStringList{"/Default"} << true << 1 << true << 1;
    QTest::newRow("DEFAULT on an empty store") << QStringList{"DEFAULT"} << false << 1 << true << 1;
}

void StartTest::options() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, storeFilled);
    TempHome home;
    if (storeFilled) {
        home.store.setValue(QStringLiteral("Options"), QStringLiteral("sRoundTo"), QStringLiteral("2"));
        home.store.setValue(QStringLiteral("Options"), QStringLiteral("Port"), QStringLiteral("3"));
    }
    Recorder rec;
    const auto result = StartSequence::run(CommandLine::parse(arguments), rec.environment(home));
    QCOMPARE(result.outcome, StartSequence::Outcome::Run);
    QTEST(result.options.numberFormat.decimals(), "decimals");
    QTEST(result.options.RdErrorSndContPlay, "contPlay");
    QTEST(static_cast<int>(result.options.Port), "port");
    QCOMPARE(rec.steps, (QStringList{"convert", "splash"}));
    QVERIFY(result.helpFile.endsWith(QStringLiteral("Orvalis.hlp")));
}

void StartTest::minimizeAndSplashSwitches() {
    TempHome home;
    home.store.setValue(QStringLiteral("Options"), QStringLiteral("StartMinimized"), QStringLiteral("False"));
    Recorder rec;
    const auto result =
        StartSequence::run(CommandLine::parse({"-minimize", "-nosplash", "-windowsfont"}), rec.environment(home));
    QVERIFY(result.options.StartMinimized);
    QVERIFY(result.windowsFontSwitch);
    QCOMPARE(rec.steps, QStringList{"convert"});
    // The switch is for this run only.
    QCOMPARE(home.store.value(QStringLiteral("Options"), QStringLiteral("StartMinimized")), QStringLiteral("False"));

    home.store.setValue(QStringLiteral("Options"), QStringLiteral("ShowSplashScrn"), QStringLiteral("False"));
    Recorder quiet;
    StartSequence::run(CommandLine::parse({}), quiet.environment(home));
    QCOMPARE(quiet.steps, QStringList{"convert"});
}

void StartTest::secondInstanceActivatesFirst() {
    const QString name = uniqueServerName();
    TempHome home;
    SingleInstance first(name);
    Recorder firstRec;
    QCOMPARE(StartSequence::run(CommandLine::parse({}), firstRec.environment(home, &first)).outcome,
             StartSequence::Outcome::Run);
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    SingleInstance second(name);
    Recorder secondRec;
    const auto result = StartSequence::run(CommandLine::parse({"?"}), secondRec.environment(home, &second));
    QCOMPARE(result.outcome, StartSequence::Outcome::ActivatedRunning);
    // The second start ends before anything else, even the help box.
    QVERIFY(secondRec.steps.isEmpty());
    QTRY_COMPARE(activated.count(), 1);
}

void StartTest::staleSocketIsTakenOver() {
    const QString name = uniqueServerName();
    {
        SingleInstance crashed(name);
        QVERIFY(crashed.listen());
    }
    SingleInstance next(name);
    QVERIFY(!next.activateRunning(200));
    QVERIFY(next.listen());
}

void StartTest::demoHome() {
    TempHome root;
    const DemoHome::Paths paths = DemoHome::locate(root.path());
    QVERIFY(paths.folder.startsWith(root.path()));
    QVERIFY(paths.settingsFile.startsWith(paths.folder));
    MemorySettingsStore store;
    QVERIFY(DemoHome::prepare(paths, store));

    const Options options = Options::load(store, paths.folder);
    QCOMPARE(int(options.PortType), 100);
    QCOMPARE(options.PortDevice, paths.lineConfig);
    QVERIFY(options.SaveLog);
    QVERIFY(options.OnWhenStart);

    DeviceTable devices;
    ObjectTable objects;
    Options loaded = options;
    RecordingMessages messages;
    QVERIFY(LoadDeviceSettings(paths.folder, devices, objects, loaded, messages).fileValid);
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(Tables::lastIndex(devices), 6);
    QCOMPARE(Tables::lastIndex(objects), 3);
    QCOMPARE(objects[2].Name.text(), QStringLiteral("Теплица"));
    const auto wet = std::find_if(devices.begin() + 1, devices.end(), [](const DeviceRecord& d) { return d.IsWet; });
    QVERIFY(wet != devices.end());
    QVERIFY(wet->PairDevice >= 1 && !devices[wet->PairDevice].IsWet);
    QCOMPARE(int(devices[wet->PairDevice].PairDevice), int(wet - devices.begin()));

    // The line carries exactly the thermometers of the table, one of them failing now and then.
    QString error;
    const auto line = onewire::LineConfig::load(paths.lineConfig, &error);
    QVERIFY2(line, qPrintable(error));
    QCOMPARE(int(line->sensors.size()), 6);
    const QByteArray json = DemoHome::lineConfigJson();
    for (int d = 1; d <= 6; ++d)
        QVERIFY2(json.contains(devices[d].romHex().toLatin1()), qPrintable(devices[d].romHex()));
    QVERIFY(json.contains("\"fault\""));

    // A later start keeps the user's changes but never leaves the simulated line.
    store.setValue(QStringLiteral("Options"), QStringLiteral("PortType"), QStringLiteral("5"));
    store.setValue(QStringLiteral("Options"), QStringLiteral("UpdateInterval"), QStringLiteral("7"));
    QVERIFY(DemoHome::prepare(paths, store));
    QCOMPARE(store.value(QStringLiteral("Options"), QStringLiteral("PortType")), QStringLiteral("100"));
    QCOMPARE(store.value(QStringLiteral("Options"), QStringLiteral("UpdateInterval")), QStringLiteral("7"));
}

void StartTest::boxesCarryProgramIcon() {
    // The help box is the first box of the program; it, and every later one, shows the program's icon.
    TempHome home;
    Recorder rec;
    StartSequence::Environment env = rec.environment(home);
    QImage helpIcon;
    env.showHelpBox = [&](const QString& caption, const QString& text) {
        QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok);
        helpIcon = box.windowIcon().pixmap(32).toImage();
    };
    StartSequence::run(CommandLine::parse({"?"}), env);
    const QImage programIcon = Pictures::programIcon().pixmap(32).toImage();
    QVERIFY(!programIcon.isNull());
    QCOMPARE(helpIcon, programIcon);
    QMessageBox later;
    QCOMPARE(later.windowIcon().pixmap(32).toImage(), programIcon);
}
