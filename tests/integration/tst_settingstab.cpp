#include "DialogFixture.h"
#include "IntegrationTab.h"
#include "IntegrationTests.h"
#include "TestBroker.h"
#include "system/QSettingsStore.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QtTest>

class IntegrationSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void tabShowsAndStoresTheOptions();
    void badListenAddressIsRefused();
    void connectionTest_data();
    void connectionTest();
    void settingsFileWithPasswordIsOwnerOnly_data();
    void settingsFileWithPasswordIsOwnerOnly();
};

void IntegrationSettingsTest::tabShowsAndStoresTheOptions() {
    DialogFixture f;
    f.options.MqttPassword = QStringLiteral("s3cret");
    SettingsDialog& d = f.open();
    QCOMPARE(d.tabs()->count(), 5);
    QCOMPARE(d.tabs()->tabText(4), QStringLiteral("Интеграция"));
    QCOMPARE(f.find<QLineEdit>("txtMqttHost")->text(), QStringLiteral("localhost"));
    QCOMPARE(f.find<QSpinBox>("spnMqttPort")->value(), 1883);
    QCOMPARE(f.find<QLineEdit>("txtMqttTopicPrefix")->text(), QStringLiteral("orvalis"));
    QCOMPARE(f.find<QLineEdit>("txtMqttDiscoveryPrefix")->text(), QStringLiteral("homeassistant"));
    QVERIFY(f.find<QCheckBox>("CheckMqttDiscovery")->isChecked());
    QVERIFY(!f.find<QCheckBox>("CheckMqttEnabled")->isChecked());
    QCOMPARE(f.find<QLineEdit>("txtOwServerListen")->text(), QStringLiteral("127.0.0.1:4304"));
    // The password is never shown as text.
    QLineEdit* password = f.find<QLineEdit>("txtMqttPassword");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(password->displayText() != QStringLiteral("s3cret"));

    d.tabs()->setCurrentIndex(4);
    f.find<QCheckBox>("CheckMqttEnabled")->setChecked(true);
    f.type("txtMqttHost", QStringLiteral("broker.lan"));
    f.find<QSpinBox>("spnMqttPort")->setValue(8883);
    f.type("txtMqttUser", QStringLiteral("orv"));
    f.type("txtMqttPassword", QStringLiteral("n3w pass"));
    f.type("txtMqttCaFile", QStringLiteral("/etc/ssl/ca.pem"));
    f.type("txtMqttTopicPrefix", QStringLiteral("house/orvalis"));
    f.find<QCheckBox>("CheckMqttDiscovery")->setChecked(false);
    f.find<QCheckBox>("CheckOwServerEnabled")->setChecked(true);
    f.type("txtOwServerListen", QStringLiteral("0.0.0.0:4305"));
    f.clickOk();
    QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.texts().join(QLatin1Char('|'))));
    QVERIFY(f.closedWithOk());

    const QList<std::pair<const char*, QString>> stored = {
        {"Mqtt.Enabled", "True"},
        {"Mqtt.Host", "broker.lan"},
        {"Mqtt.Port", "8883"},
        {"Mqtt.User", "orv"},
        {"Mqtt.Password", "n3w pass"},
        {"Mqtt.TlsCaFile", "/etc/ssl/ca.pem"},
        {"Mqtt.TopicPrefix", "house/orvalis"},
        {"Mqtt.Discovery", "False"},
        {"Mqtt.DiscoveryPrefix", "homeassistant"},
        {"OwServer.Enabled", "True"},
        {"OwServer.Listen", "0.0.0.0:4305"},
    };
    for (const auto& [key, value] : stored)
        QCOMPARE(f.stored(key), value);
    // What was stored loads back into the same options.
    const Options loaded = Options::load(f.home.store, f.home.path());
    QCOMPARE(loaded.MqttPort, 8883);
    QCOMPARE(loaded.MqttPassword, QStringLiteral("n3w pass"));
    QCOMPARE(loaded.OwServerListen, f.options.OwServerListen);
    QCOMPARE(f.options.MqttTopicPrefix, QStringLiteral("house/orvalis"));
}

void IntegrationSettingsTest::badListenAddressIsRefused() {
    DialogFixture f;
    SettingsDialog& d = f.open();
    f.find<QCheckBox>("CheckOwServerEnabled")->setChecked(true);
    f.type("txtOwServerListen", QStringLiteral("anywhere"));
    f.clickOk();
    QCOMPARE(f.prompts.texts(), QStringList{IntegrationTab::listenMessage()});
    QCOMPARE(d.tabs()->currentIndex(), 4);
    QCOMPARE(d.focusWidget(), f.find<QLineEdit>("txtOwServerListen"));
    QVERIFY(f.home.store.all().isEmpty());
    QVERIFY(!f.options.OwServerEnabled);
}

void IntegrationSettingsTest::connectionTest_data() {
    QTest::addColumn<bool>("brokerUp");
    QTest::newRow("broker answers") << true;
    QTest::newRow("nothing listens") << false;
}

void IntegrationSettingsTest::connectionTest() {
    QFETCH(bool, brokerUp);
    TestBroker broker;
    if (brokerUp && !broker.start()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL(qPrintable(broker.error()));
        QSKIP("no mosquitto broker here");
    }
    DialogFixture f;
    f.open();
    f.type("txtMqttHost", QStringLiteral("127.0.0.1"));
    f.find<QSpinBox>("spnMqttPort")->setValue(broker.port());
    auto* button = f.find<QPushButton>("cmdMqttTest");
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
    QLabel* result = f.find<QLabel>("lblMqttTest");
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), IntegrationTab::TestTimeoutMs + 5000);
    if (brokerUp)
        QCOMPARE(result->text(), QStringLiteral("Соединение установлено"));
    else
        QVERIFY2(result->text().startsWith(QStringLiteral("Нет соединения с брокером")), qPrintable(result->text()));
    // The test stores nothing.
    QVERIFY(f.home.store.all().isEmpty());
}

void IntegrationSettingsTest::settingsFileWithPasswordIsOwnerOnly_data() {
    QTest::addColumn<bool>("existing"); // a readable file with a password is there before the store opens
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ownerOnly");
    QTest::newRow("password set in a new file") << false << "pw" << true;
    QTest::newRow("file that already holds one") << true << "" << true;
}

void IntegrationSettingsTest::settingsFileWithPasswordIsOwnerOnly() {
    QFETCH(bool, existing);
    QFETCH(QString, password);
    QFETCH(bool, ownerOnly);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Orvalis/Orvalis.conf"));
    if (existing) {
        QDir().mkpath(dir.filePath(QStringLiteral("Orvalis")));
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Options]\nMqtt.Password=old\n");
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                 QFileDevice::ReadGroup));
    }
    {
        QSettingsStore store(name);
        store.setValue(QStringLiteral("Options"), QStringLiteral("Port"), QStringLiteral("2"));
        if (!password.isEmpty())
            store.setValue(QStringLiteral("Options"), QStringLiteral("Mqtt.Password"), password);
        store.sync();
    }
    const QFileDevice::Permissions others =
        QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther | QFileDevice::WriteGroup;
    QVERIFY(QFile::exists(name));
    QCOMPARE((QFile::permissions(name) & others) == 0, ownerOnly);
    QVERIFY(QFile::permissions(name) & QFileDevice::ReadOwner);
}

int runIntegrationSettingsTests(int argc, char** argv) {
    IntegrationSettingsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_settingstab.moc"
