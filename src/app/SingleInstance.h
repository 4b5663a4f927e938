#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per user and settings file: the first start listens on a local socket, a later start
// connects, asks the first to restore and raise its window, and ends. Lives on the UI thread.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // A name private to the user and to the settings file the program runs with.
    static QString serverNameFor(const QString& settingsFile);

    // True when a running instance took the request to come forward.
    bool activateRunning(int timeoutMs = 1000);
    // Starts answering later starts; false when the name cannot be taken.
    bool listen();
    QString serverName() const { return m_name; }

signals:
    void activationRequested();

private:
    void onNewConnection();

    QString m_name;
    QLocalServer* m_server = nullptr;
};
