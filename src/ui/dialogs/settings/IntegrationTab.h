#pragma once

#include <QWidget>

#include <memory>

class MqttClient;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
struct Options;

// Tab "Интеграция": MQTT publishing with Home Assistant discovery, and the owserver-protocol server. The
// connection test tries the broker with the values as they stand in the tab, without storing them.
class IntegrationTab : public QWidget {
    Q_OBJECT
public:
    explicit IntegrationTab(QWidget* parent = nullptr);
    ~IntegrationTab() override;

    void fill(const Options& options);
    // Copies the controls into the options.
    void read(Options& options) const;
    // The field that is wrong and what to say, or null when all are fine.
    QWidget* invalidField(QString& message) const;

    static QString listenMessage();
    // How long the connection test waits for the broker's answer.
    static constexpr int TestTimeoutMs = 5000;

    QCheckBox* mqttEnabled = nullptr;
    QLineEdit* host = nullptr;
    QSpinBox* port = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* caFile = nullptr;
    QLineEdit* topicPrefix = nullptr;
    QCheckBox* discovery = nullptr;
    QLineEdit* discoveryPrefix = nullptr;
    QPushButton* testButton = nullptr;
    QLabel* testResult = nullptr;
    QCheckBox* owServerEnabled = nullptr;
    QLineEdit* listen = nullptr;

private:
    void testConnection();
    void finishTest(bool connected);

    std::unique_ptr<MqttClient> m_test;
    QTimer* m_testTimer = nullptr;
};
