#include "IntegrationTab.h"

#include "MqttClient.h"
#include "Options.h"
#include "OwServer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

IntegrationTab::IntegrationTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tabIntegration"));

    auto* mqttBox = new QGroupBox(QStringLiteral("MQTT"), this);
    mqttBox->setObjectName(QStringLiteral("fraMqtt"));
    mqttEnabled = new QCheckBox(QStringLiteral("Публиковать показания и тревоги по MQTT"), mqttBox);
    mqttEnabled->setObjectName(QStringLiteral("CheckMqttEnabled"));
    host = lineEdit("txtMqttHost", mqttBox);
    port = new QSpinBox(mqttBox);
    port->setObjectName(QStringLiteral("spnMqttPort"));
    port->setRange(1, 65535);
    user = lineEdit("txtMqttUser", mqttBox);
    password = lineEdit("txtMqttPassword", mqttBox);
    // Shown as dots only, and never copied out of the field.
    password->setEchoMode(QLineEdit::Password);
    caFile = lineEdit("txtMqttCaFile", mqttBox);
    caFile->setPlaceholderText(QStringLiteral("пусто — без TLS"));
    topicPrefix = lineEdit("txtMqttTopicPrefix", mqttBox);
    discovery = new QCheckBox(QStringLiteral("Автообнаружение Home Assistant"), mqttBox);
    discovery->setObjectName(QStringLiteral("CheckMqttDiscovery"));
    discoveryPrefix = lineEdit("txtMqttDiscoveryPrefix", mqttBox);
    testButton = new QPushButton(QStringLiteral("Проверить соединение"), mqttBox);
    testButton->setObjectName(QStringLiteral("cmdMqttTest"));
    testResult = new QLabel(mqttBox);
    testResult->setObjectName(QStringLiteral("lblMqttTest"));
    testResult->setWordWrap(true);

    auto* mqttForm = new QFormLayout(mqttBox);
    mqttForm->addRow(mqttEnabled);
    mqttForm->addRow(QStringLiteral("Брокер:"), host);
    mqttForm->addRow(QStringLiteral("Порт:"), port);
    mqttForm->addRow(QStringLiteral("Пользователь:"), user);
    mqttForm->addRow(QStringLiteral("Пароль:"), password);
    mqttForm->addRow(QStringLiteral("Файл CA для TLS:"), caFile);
    mqttForm->addRow(QStringLiteral("Префикс топиков:"), topicPrefix);
    mqttForm->addRow(discovery);
    mqttForm->addRow(QStringLiteral("Префикс обнаружения:"), discoveryPrefix);
    mqttForm->addRow(testButton, testResult);

    auto* owBox = new QGroupBox(QStringLiteral("Сервер owserver (OWFS)"), this);
    owBox->setObjectName(QStringLiteral("fraOwServer"));
    owServerEnabled = new QCheckBox(QStringLiteral("Отвечать клиентам OWFS (owread, owdir)"), owBox);
    owServerEnabled->setObjectName(QStringLiteral("CheckOwServerEnabled"));
    listen = lineEdit("txtOwServerListen", owBox);
    auto* owForm = new QFormLayout(owBox);
    owForm->addRow(owServerEnabled);
    owForm->addRow(QStringLiteral("Адрес и порт:"), listen);

    auto* column = new QVBoxLayout(this);
    column->addWidget(mqttBox);
    column->addWidget(owBox);
    column->addStretch();

    m_testTimer = new QTimer(this);
    m_testTimer->setSingleShot(true);
    connect(m_testTimer, &QTimer::timeout, this, [this] { finishTest(false); });
    connect(testButton, &QPushButton::clicked, this, &IntegrationTab::testConnection);
}

IntegrationTab::~IntegrationTab() = default;

QString IntegrationTab::listenMessage() {
    return QStringLiteral("Адрес сервера owserver задаётся как адрес:порт, например 127.0.0.1:4304");
}

void IntegrationTab::fill(const Options& o) {
    mqttEnabled->setChecked(o.MqttEnabled);
    host->setText(o.MqttHost);
    port->setValue(o.MqttPort);
    user->setText(o.MqttUser);
    password->setText(o.MqttPassword);
    caFile->setText(o.MqttTlsCaFile);
    topicPrefix->setText(o.MqttTopicPrefix);
    discovery->setChecked(o.MqttDiscovery);
    discoveryPrefix->setText(o.MqttDiscoveryPrefix);
    owServerEnabled->setChecked(o.OwServerEnabled);
    listen->setText(o.OwServerListen);
}

void IntegrationTab::read(Options& o) const {
    o.MqttEnabled = mqttEnabled->isChecked();
    o.MqttHost = host->text().trimmed();
    o.MqttPort = port->value();
    o.MqttUser = user->text();
    o.MqttPassword = password->text();
    o.MqttTlsCaFile = caFile->text().trimmed();
    o.MqttTopicPrefix = topicPrefix->text().trimmed();
    o.MqttDiscovery = discovery->isChecked();
    o.MqttDiscoveryPrefix = discoveryPrefix->text().trimmed();
    o.OwServerEnabled = owServerEnabled->isChecked();
    o.OwServerListen = listen->text().trimmed();
}

QWidget* IntegrationTab::invalidField(QString& message) const {
    QHostAddress address;
    quint16 listenPort = 0;
    if (owServerEnabled->isChecked() && !OwServer::parseAddress(listen->text(), address, listenPort)) {
        message = listenMessage();
        return listen;
    }
    return nullptr;
}

void IntegrationTab::testConnection() {
    MqttClient::Settings s;
    s.host = host->text().trimmed();
    s.port = port->value();
    s.user = user->text();
    s.password = password->text();
    s.caFile = caFile->text().trimmed();
    s.clientId = QStringLiteral("orvalis-test-%1").arg(QCoreApplication::applicationPid());
    m_test = std::make_unique<MqttClient>();
    connect(m_test.get(), &MqttClient::connected, this, [this] { finishTest(true); });
    connect(m_test.get(), &MqttClient::stateChanged, this, [this](MqttClient::State state) {
        // A refusal (wrong password) is final; a lost connection is retried until the timer runs out.
        if (state == MqttClient::State::Disconnected && !m_test->errorText().isEmpty())
            finishTest(false);
    });
    testButton->setEnabled(false);
    testResult->setText(QStringLiteral("Соединение…"));
    if (!m_test->start(s)) {
        finishTest(false);
        return;
    }
    m_testTimer->start(TestTimeoutMs);
}

void IntegrationTab::finishTest(bool connected) {
    if (!m_test)
        return;
    m_testTimer->stop();
    const QString reason = m_test->errorText();
    m_test->disconnect(this);
    // This may run inside one of the client's own signals: it goes once that returns.
    m_test.release()->deleteLater();
    testButton->setEnabled(true);
    if (connected)
        testResult->setText(QStringLiteral("Соединение установлено"));
    else
        testResult->setText(QStringLiteral("Нет соединения с брокером") +
                            (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
}
