#include "AlarmFixture.h"
#include "AlarmTests.h"
#include "EngineView.h"

#include <QTest>

namespace {

const char* const kKindNames[] = {"device temperature", "device humidity", "object temperature", "object humidity"};
constexpr AlarmKind kKinds[] = {AlarmKind::DeviceTemp, AlarmKind::DeviceHum, AlarmKind::ObjectTemp,
                                AlarmKind::ObjectHum};

// A sequence of changed values of one record and what the alarm must do. Sides are "max" (above the range)
// and "min" (below); outputs are the port's states after each write, "A" for the line of the upper limit and
// "B" for the line of the lower one. Objects expect no programs and no outputs whatever the row says.
struct Scenario {
    const char* name;
    QList<float> values;
    bool continuous;
    QStringList programs;
    QStringList outputs;
    QStringList balloons;
    QStringList sounds;
    QStringList colours;
    QList<int> active; // ActiveAlarms after each value
    QList<bool> mute;  // states given to "Mute", in order
};

const Scenario kScenarios[] = {
    {"excursion above with changing values",
     {15, 21, 22, 23, 15},
     true,
     {"max", "max", "max"},
     {"A", ""},
     {"max"},
     {"loop max", "stop"},
     {"red", "normal"},
     {0, 1, 1, 1, 0},
     {true, false}},
    {"excursion below down to the last measurement before the codes",
     {5, -399.5f, 15},
     true,
     {"min", "min"},
     {"B", ""},
     {"min"},
     {"loop min", "stop"},
     {"red", "normal"},
     {1, 1, 0},
     {true, false}},
    {"jump from above to below and back",
     {25, 5, 26, 15},
     true,
     {"max", "min", "max"},
     {"A", "AB", "B", ""},
     {"max"},
     {"loop max", "stop"},
     {"red", "normal"},
     {1, 1, 1, 0},
     {true, false}},
    {"limits are inclusive",
     {20, 10, 20.5f, 10, 9.5f},
     true,
     {"max", "min"},
     {"A", "", "B"},
     {"max", "min"},
     {"loop max", "stop", "loop min"},
     {"red", "normal", "red"},
     {0, 0, 1, 0, 1},
     {true, false, true}},
    {"reading codes are ignored",
     {-503, 25, -400, -502, -500, 15},
     true,
     {"max"},
     {"A", ""},
     {"max"},
     {"loop max", "stop"},
     {"red", "normal"},
     {0, 1, 1, 1, 1, 0},
     {true, false}},
    {"one-shot sound",
     {25, 26, 15},
     false,
     {"max", "max"},
     {"A", ""},
     {"max"},
     {"once max", "stop"},
     {"red", "normal"},
     {1, 1, 0},
     {false}},
};

} // namespace

class ThresholdAlarmsTest : public QObject {
    Q_OBJECT

private slots:
    void excursions_data();
    void excursions();
    void balloonTexts_data();
    void balloonTexts();
    void switches_data();
    void switches();
    void twoDevicesReturnOneAfterTheOther();
    void oneShotDoesNotCutAPlayingSound();
    void countSpansAllKinds();
    void outputsFollowEveryChangedValue();
    void userTimeFormat_data();
    void userTimeFormat();
};

void ThresholdAlarmsTest::excursions_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("scenario");
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s < int(std::size(kScenarios)); ++s)
            QTest::addRow("%s: %s", kKindNames[k], kScenarios[s].name) << k << s;
    }
}

void ThresholdAlarmsTest::excursions() {
    QFETCH(int, kind);
    QFETCH(int, scenario);
    const AlarmKind k = kKinds[kind];
    const Scenario& s = kScenarios[scenario];
    AlarmFixture f;
    // Whatever the routine must not read gets values that would show: other limits 0..100 contain every value
    // of the sequences, other values (50) lie above 10..20, and the other record type has the opposite sound
    // mode.
    for (AlarmKind other : kKinds) {
        if (other == k)
            continue;
        f.setLimits(other, 1, 0, 100);
        f.setValue(other, 1, 50);
    }
    f.devices[1].ContinuousSound = AlarmFixture::isObject(k) ? !s.continuous : s.continuous;
    f.objects[1].ContinuousSound = AlarmFixture::isObject(k) ? s.continuous : !s.continuous;

    QList<int> active;
    for (float v : s.values) {
        f.deliver(k, 1, v);
        active.append(f.thresholds.ActiveAlarms());
    }

    QStringList programs;
    QList<int> bytes;
    if (!AlarmFixture::isObject(k)) {
        for (const QString& side : s.programs)
            programs.append(AlarmFixture::programPath(k, 1, side == QLatin1String("max")));
        for (const QString& state : s.outputs) {
            int byte = 0;
            if (state.contains(QLatin1Char('A')))
                byte |= 1 << f.channel(k, 1, true);
            if (state.contains(QLatin1Char('B')))
                byte |= 1 << f.channel(k, 1, false);
            bytes.append(byte);
        }
    }
    QCOMPARE(f.launcher.commandLines, programs);
    QCOMPARE(f.port.bytesWritten(LptOutputs::Lpt1), bytes);

    QCOMPARE(f.view.balloons.size(), s.balloons.size());
    for (qsizetype i = 0; i < s.balloons.size(); ++i) {
        const bool above = s.balloons[i] == QLatin1String("max");
        QVERIFY2(f.view.balloons[i].text.contains(above ? QStringLiteral("поднялась выше")
                                                        : QStringLiteral("опустилась ниже")),
                 qPrintable(f.view.balloons[i].text));
    }

    QStringList sounds;
    for (const QString& call : s.sounds) {
        const QStringList parts = call.split(QLatin1Char(' '));
        sounds.append(parts.size() == 1 ? call
                                        : parts[0] + QLatin1Char(' ') +
                                              AlarmFixture::soundPath(k, 1, parts[1] == QLatin1String("max")));
    }
    QCOMPARE(f.sound.calls, sounds);

    QList<std::int32_t> colours;
    const std::int32_t normal = AlarmFixture::isObject(k) ? EngineColour::LightGrey : EngineColour::White;
    for (const QString& c : s.colours)
        colours.append(c == QLatin1String("red") ? EngineColour::AlarmRed : normal);
    QCOMPARE(f.view.backgroundHistory(f.row(k, 1), AlarmFixture::column(k)), colours);
    QCOMPARE(f.view.backgrounds.size(), colours.isEmpty() ? 0 : 1);

    QCOMPARE(active, s.active);
    QCOMPARE(f.view.muteStates, s.mute);
}

void ThresholdAlarmsTest::balloonTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("min");
    QTest::addColumn<float>("max");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("device temperature above") << 0 << 10.0f << 20.25f << 21.5f
                                              << QStringLiteral("Время: 09:05:03\r\n"
                                                                "Температура датчика 'Котельная'\r\n"
                                                                "поднялась выше установленного предела:\r\n"
                                                                "\r\n"
                                                                "Макс.:         \t20,25\r\n"
                                                                "Текущая: \t21,5");
    QTest::newRow("device humidity below") << 1 << 35.5f << 90.0f << 12.1f
                                           << QStringLiteral("Время: 09:05:03\r\n"
                                                             "Влажность датчика 'Котельная'\r\n"
                                                             "опустилась ниже установленного предела:\r\n"
                                                             "\r\n"
                                                             "Мин.:         \t35,5\r\n"
                                                             "Текущая: \t12,1");
    QTest::newRow("object temperature below") << 2 << 0.0f << 20.0f << -0.0625f
                                              << QStringLiteral("Время: 09:05:03\r\n"
                                                                "Температура объекта 'Склад'\r\n"
                                                                "опустилась ниже установленного предела:\r\n"
                                                                "\r\n"
                                                                "Мин.:         \t0\r\n"
                                                                "Текущая: \t-0,0625");
    QTest::newRow("object humidity above") << 3 << 30.0f << 80.0f << 80.0625f
                                           << QStringLiteral("Время: 09:05:03\r\n"
                                                             "Влажность объекта 'Склад'\r\n"
                                                             "поднялась выше установленного предела:\r\n"
                                                             "\r\n"
                                                             "Макс.:         \t80\r\n"
                                                             "Текущая: \t80,0625");
}

void ThresholdAlarmsTest::balloonTexts() {
    QFETCH(int, kind);
    QFETCH(float, min);
    QFETCH(float, max);
    QFETCH(float, value);
    QFETCH(QString, text);
    AlarmFixture f;
    f.setLimits(kKinds[kind], 1, min, max);
    f.deliver(kKinds[kind], 1, value);
    QCOMPARE(f.view.balloons.size(), 1);
    const RecordingView::Balloon& b = f.view.balloons.first();
    QCOMPARE(b.title, QStringLiteral("Внимание! "));
    QCOMPARE(b.text, text);
    QCOMPARE(b.icon, BalloonIcon::Warning);
    QCOMPARE(b.timeoutMs, 60000);
}

// The options and the record's sound switch decide what shows and sounds; colour and count never change.
void ThresholdAlarmsTest::switches_data() {
    QTest::addColumn<bool>("trayEnabled");
    QTest::addColumn<bool>("balloonTips");
    QTest::addColumn<bool>("sndEnabled");
    QTest::addColumn<bool>("soundAlarm");
    QTest::addColumn<int>("balloons");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QList<bool>>("mute");

    const QString loop = QStringLiteral("loop ") + AlarmFixture::soundPath(AlarmKind::DeviceTemp, 1, true);
    const QString stop = QStringLiteral("stop");
    QTest::newRow("everything on") << true << true << true << true << 1 << QStringList{loop, stop}
                                   << QList<bool>{true, false};
    QTest::newRow("tray icon off") << false << true << true << true << 0 << QStringList{loop, stop}
                                   << QList<bool>{true, false};
    QTest::newRow("balloons off") << true << false << true << true << 0 << QStringList{loop, stop}
                                  << QList<bool>{true, false};
    QTest::newRow("sounds off") << true << true << false << true << 1 << QStringList{} << QList<bool>{false};
    QTest::newRow("record without sound")
        << true << true << true << false << 1 << QStringList{stop} << QList<bool>{false};
}

void ThresholdAlarmsTest::switches() {
    QFETCH(bool, trayEnabled);
    QFETCH(bool, balloonTips);
    QFETCH(bool, sndEnabled);
    QFETCH(bool, soundAlarm);
    QFETCH(int, balloons);
    QFETCH(QStringList, sounds);
    QFETCH(QList<bool>, mute);
    AlarmFixture f;
    f.options.TrayIconEnabled = trayEnabled;
    f.options.TrayIconBalloonTooltips = balloonTips;
    f.options.SndEnabled = sndEnabled;
    f.devices[1].SoundAlarm = soundAlarm;
    f.deliver(AlarmKind::DeviceTemp, 1, 25);
    QCOMPARE(f.thresholds.ActiveAlarms(), 1);
    f.deliver(AlarmKind::DeviceTemp, 1, 15);
    QCOMPARE(f.thresholds.ActiveAlarms(), 0);
    QCOMPARE(f.view.balloons.size(), balloons);
    QCOMPARE(f.sound.calls, sounds);
    QCOMPARE(f.view.muteStates, mute);
    QCOMPARE(f.view.backgroundHistory(2, 5), (QList<std::int32_t>{EngineColour::AlarmRed, EngineColour::White}));
}

void ThresholdAlarmsTest::twoDevicesReturnOneAfterTheOther() {
    AlarmFixture f;
    const QString sound1 = AlarmFixture::soundPath(AlarmKind::DeviceTemp, 1, true);
    const QString sound2 = AlarmFixture::soundPath(AlarmKind::DeviceTemp, 2, true);

    f.deliver(AlarmKind::DeviceTemp, 1, 25);
    f.deliver(AlarmKind::DeviceTemp, 2, 30);
    QCOMPARE(f.thresholds.ActiveAlarms(), 2);
    // The second repeating sound replaces the first.
    QCOMPARE(f.sound.calls, (QStringList{QStringLiteral("loop ") + sound1, QStringLiteral("loop ") + sound2}));
    QCOMPARE(f.sound.playing, sound2);

    f.deliver(AlarmKind::DeviceTemp, 1, 15);
    QCOMPARE(f.thresholds.ActiveAlarms(), 1);
    QCOMPARE(f.view.cellBackground(2, 5), EngineColour::White);
    QCOMPARE(f.view.cellBackground(3, 5), EngineColour::AlarmRed);
    QCOMPARE(f.sound.playing, sound2);
    QVERIFY(f.view.muteEnabled());

    f.deliver(AlarmKind::DeviceTemp, 2, 15);
    QCOMPARE(f.thresholds.ActiveAlarms(), 0);
    QCOMPARE(f.view.cellBackground(3, 5), EngineColour::White);
    QCOMPARE(f.sound.calls.last(), QStringLiteral("stop"));
    QVERIFY(f.sound.playing.isEmpty());
    QVERIFY(!f.view.muteEnabled());

    // Both devices drive lines of port 888 (line 0 and line 4): each write keeps the other device's line.
    QCOMPARE(f.port.bytesWritten(LptOutputs::Lpt1), (QList<int>{0x01, 0x11, 0x10, 0x00}));
    QCOMPARE(f.port.reads, QList<std::int32_t>{LptOutputs::Lpt1});
}

void ThresholdAlarmsTest::oneShotDoesNotCutAPlayingSound() {
    AlarmFixture f;
    f.devices[2].ContinuousSound = false;
    const QString loop1 = AlarmFixture::soundPath(AlarmKind::DeviceTemp, 1, true);
    const QString once2 = AlarmFixture::soundPath(AlarmKind::DeviceTemp, 2, false);

    f.deliver(AlarmKind::DeviceTemp, 1, 25);
    f.deliver(AlarmKind::DeviceTemp, 2, 5);
    QCOMPARE(f.sound.calls.last(), QStringLiteral("once ") + once2);
    QCOMPARE(f.sound.started, QStringList{loop1});
    QCOMPARE(f.sound.playing, loop1);
    QCOMPARE(f.view.muteStates, QList<bool>{true});

    // The device whose sound plays comes back while the other is still beyond its limit: nothing stops.
    f.deliver(AlarmKind::DeviceTemp, 1, 15);
    QCOMPARE(f.sound.playing, loop1);
    QVERIFY(!f.sound.calls.contains(QStringLiteral("stop")));

    f.deliver(AlarmKind::DeviceTemp, 2, 15);
    QVERIFY(f.sound.playing.isEmpty());

    // With nothing playing a one-shot sound is heard.
    f.deliver(AlarmKind::DeviceTemp, 2, 5);
    QCOMPARE(f.sound.started, (QStringList{loop1, once2}));
    QCOMPARE(f.view.muteStates, (QList<bool>{true, false}));
}

void ThresholdAlarmsTest::countSpansAllKinds() {
    AlarmFixture f;
    f.deliver(AlarmKind::DeviceTemp, 1, 25);
    f.deliver(AlarmKind::DeviceHum, 1, 95);
    f.deliver(AlarmKind::ObjectTemp, 2, 5);
    f.deliver(AlarmKind::ObjectHum, 1, 5);
    QCOMPARE(f.thresholds.ActiveAlarms(), 4);
    QCOMPARE(f.view.balloons.size(), 4);

    f.deliver(AlarmKind::DeviceTemp, 1, 15);
    f.deliver(AlarmKind::ObjectHum, 1, 15);
    f.deliver(AlarmKind::DeviceHum, 1, 15);
    QCOMPARE(f.thresholds.ActiveAlarms(), 1);
    QVERIFY(!f.sound.calls.contains(QStringLiteral("stop")));
    QCOMPARE(f.view.cellBackground(4, 5), EngineColour::AlarmRed);
    QCOMPARE(f.view.cellBackground(1, 8), EngineColour::LightGrey);

    f.deliver(AlarmKind::ObjectTemp, 2, 15);
    QCOMPARE(f.thresholds.ActiveAlarms(), 0);
    QCOMPARE(f.sound.calls.last(), QStringLiteral("stop"));

    // An index outside the tables changes nothing.
    const QStringList log = f.view.log;
    f.thresholds.CheckDeviceTempAlarm(7);
    f.thresholds.CheckObjectHumAlarm(-1);
    QCOMPARE(f.view.log, log);
}

// The side's output is set again at every changed value beyond the limit, and the normal states at every
// changed value in range, alarm or not: a line switched by hand in between is put back.
void ThresholdAlarmsTest::outputsFollowEveryChangedValue() {
    AlarmFixture f;
    const int entry = f.lpt.FindLptPort(LptOutputs::Lpt1);
    f.deliver(AlarmKind::DeviceTemp, 1, 25);
    QVERIFY(f.lpt.toggleLptBit(entry, 0));
    f.deliver(AlarmKind::DeviceTemp, 1, 26);
    QCOMPARE(f.port.bytesWritten(LptOutputs::Lpt1), (QList<int>{0x01, 0x00, 0x01}));
    QCOMPARE(f.launcher.commandLines.size(), 2);
    QCOMPARE(f.view.balloons.size(), 1);

    f.deliver(AlarmKind::DeviceTemp, 1, 15);
    QVERIFY(f.lpt.toggleLptBit(entry, 1));
    f.deliver(AlarmKind::DeviceTemp, 1, 16);
    QCOMPARE(f.port.bytesWritten(LptOutputs::Lpt1), (QList<int>{0x01, 0x00, 0x01, 0x00, 0x02, 0x00}));
    QCOMPARE(f.thresholds.ActiveAlarms(), 0);
}

void ThresholdAlarmsTest::userTimeFormat_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << QStringLiteral("09:05:03");
    QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("9:05:03 AM");
}

void ThresholdAlarmsTest::userTimeFormat() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    AlarmFixture f;
    f.services.locale = locale;
    QCOMPARE(f.services.timeLine(), QStringLiteral("Время: ") + text);
}

int runThresholdAlarmsTests(int argc, char** argv) {
    ThresholdAlarmsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_thresholdalarms.moc"
