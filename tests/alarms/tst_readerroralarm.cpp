#include "AlarmFixture.h"
#include "AlarmTests.h"

#include <QTest>

class ReadErrorAlarmTest : public QObject {
    Q_OBJECT

private slots:
    void raisedOnce_data();
    void raisedOnce();
    void clearedOnlyWithoutThresholdAlarms();
    void silentAlarmStillBlocksBalloons();
    void muteKeepsTheAlarm();
};

// The first code raises the alarm with one balloon and one sound; later codes of any device add nothing.
void ReadErrorAlarmTest::raisedOnce_data() {
    QTest::addColumn<bool>("sndEnabled");
    QTest::addColumn<bool>("errorSound");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<bool>("balloons");
    QTest::addColumn<QStringList>("sounds");
    QTest::addColumn<QList<bool>>("mute");

    const QString path = QStringLiteral("/snd/Electr.Wav");
    QTest::newRow("one-shot sound") << true << true << false << true << QStringList{QStringLiteral("once ") + path}
                                    << QList<bool>{};
    QTest::newRow("repeating sound") << true << true << true << true << QStringList{QStringLiteral("loop ") + path}
                                     << QList<bool>{true};
    QTest::newRow("read-error sound off") << true << false << true << true << QStringList{} << QList<bool>{};
    QTest::newRow("all sounds off") << false << true << true << true << QStringList{} << QList<bool>{};
    QTest::newRow("balloons off") << true << true << false << false << QStringList{QStringLiteral("once ") + path}
                                  << QList<bool>{};
}

void ReadErrorAlarmTest::raisedOnce() {
    QFETCH(bool, sndEnabled);
    QFETCH(bool, errorSound);
    QFETCH(bool, continuous);
    QFETCH(bool, balloons);
    QFETCH(QStringList, sounds);
    QFETCH(QList<bool>, mute);
    AlarmFixture f;
    f.options.SndEnabled = sndEnabled;
    f.options.RdErrorSndEnabled = errorSound;
    f.options.RdErrorSndContPlay = continuous;
    f.options.TrayIconBalloonTooltips = balloons;

    f.readError.raiseReadErrorAlarm(1);
    f.readError.raiseReadErrorAlarm(2);
    f.readError.raiseReadErrorAlarm(1);

    QVERIFY(f.readError.ReadErrorAlarmOn());
    QCOMPARE(f.sound.calls, sounds);
    QCOMPARE(f.view.muteStates, mute);
    QCOMPARE(f.view.balloons.size(), balloons ? 1 : 0);
    if (balloons) {
        const RecordingView::Balloon& b = f.view.balloons.first();
        QCOMPARE(b.title, QStringLiteral("Внимание! "));
        QCOMPARE(b.text, QStringLiteral("Время: 09:05:03\r\nПроизошла ошибка при чтении датчика 'Котельная'"));
        QCOMPARE(b.icon, BalloonIcon::Error);
        QCOMPARE(b.timeoutMs, 60000);
    }
    // The read-error alarm is not a threshold alarm.
    QCOMPARE(f.thresholds.ActiveAlarms(), 0);
    QVERIFY(f.view.backgrounds.isEmpty());
}

void ReadErrorAlarmTest::clearedOnlyWithoutThresholdAlarms() {
    AlarmFixture f;
    f.options.RdErrorSndContPlay = true;
    f.readError.raiseReadErrorAlarm(2);
    f.deliver(AlarmKind::DeviceTemp, 1, 25);
    QCOMPARE(f.thresholds.ActiveAlarms(), 1);

    // Good readings do not clear it while a threshold alarm is active, and new read errors stay silent.
    const QStringList calls = f.sound.calls;
    const QList<bool> mute = f.view.muteStates;
    f.readError.clearReadErrorAlarm();
    f.readError.raiseReadErrorAlarm(2);
    QVERIFY(f.readError.ReadErrorAlarmOn());
    QCOMPARE(f.sound.calls, calls);
    QCOMPARE(f.view.muteStates, mute);
    QCOMPARE(f.view.balloons.size(), 2);

    f.deliver(AlarmKind::DeviceTemp, 1, 15);
    QCOMPARE(f.thresholds.ActiveAlarms(), 0);
    f.sound.calls.clear();
    f.view.muteStates.clear();
    f.readError.clearReadErrorAlarm();
    QVERIFY(!f.readError.ReadErrorAlarmOn());
    QCOMPARE(f.sound.calls, QStringList{QStringLiteral("stop")});
    QCOMPARE(f.view.muteStates, QList<bool>{false});

    // Cleared once, the next code raises it again; a clear of a cleared alarm does nothing.
    f.readError.clearReadErrorAlarm();
    QCOMPARE(f.sound.calls.size(), 1);
    f.readError.raiseReadErrorAlarm(1);
    QCOMPARE(f.view.balloons.size(), 3);
    QVERIFY(f.view.balloons.last().text.endsWith(QStringLiteral("'Котельная'")));
}

void ReadErrorAlarmTest::silentAlarmStillBlocksBalloons() {
    AlarmFixture f;
    f.options.SndEnabled = false;
    f.readError.raiseReadErrorAlarm(1);
    f.readError.raiseReadErrorAlarm(2);
    QCOMPARE(f.view.balloons.size(), 1);
    f.readError.clearReadErrorAlarm();
    QVERIFY(!f.readError.ReadErrorAlarmOn());
    // With sounds off nothing is stopped, but "Mute" is disabled all the same.
    QVERIFY(f.sound.calls.isEmpty());
    QCOMPARE(f.view.muteStates, QList<bool>{false});
}

void ReadErrorAlarmTest::muteKeepsTheAlarm() {
    AlarmFixture f;
    f.options.RdErrorSndContPlay = true;
    f.readError.raiseReadErrorAlarm(1);
    QVERIFY(f.view.muteEnabled());
    f.services.silence();
    QVERIFY(f.sound.playing.isEmpty());
    QVERIFY(!f.view.muteEnabled());
    QVERIFY(f.readError.ReadErrorAlarmOn());
    f.readError.raiseReadErrorAlarm(2);
    QCOMPARE(f.view.balloons.size(), 1);
    QCOMPARE(f.sound.started.size(), 1);
}

int runReadErrorAlarmTests(int argc, char** argv) {
    ReadErrorAlarmTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readerroralarm.moc"
