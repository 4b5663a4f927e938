#pragma once

#include "EngineContext.h"

#include <QObject>
#include <QString>

#include <cstdint>

class BusThread;

// The adapter session: opening it on the configured port and adapter with the driver's line check, telling the user
// every outcome, and ending it. The retries run on the bus thread in 100 ms steps; the UI thread stays free and
// sees their progress. It also writes the loss and the return of the adapter's device to the event list; the
// driver reopens the adapter by itself, so the session stays what it is.
class AdapterSession : public QObject {
    Q_OBJECT
public:
    // Starts that answer "not yet" (port busy or another non-positive result) before the start gives up: 30 s.
    static constexpr int RetryLimit = 300;
    static constexpr int RetryPauseMs = 100;

    AdapterSession(EngineContext& context, BusThread& bus, QObject* parent = nullptr);

    // Opens the session with Port and PortType and checks the line. Returns at once; SessionHandle is -1 until
    // the bus thread has the answer, then holds it. Jobs submitted afterwards run after it.
    void Initializing();
    // The settings dialog, before it opens the session again: TMClose, then TMEndSession.
    void closeSession();
    // The end of the program: TMEndSession, waited for.
    void endSession();

    bool isOpening() const { return m_opening; }

    static QString driverMissingText();
    static QString portBusyText();
    // Event-list lines when the adapter's device goes away and when the driver has opened it again.
    static QString adapterLostText();
    static QString adapterBackText();

signals:
    // Another start of the session was tried; attempt counts from 1.
    void openingProgress(int attempt, int limit);
    // The session is open (handle > 0) or the start gave up; setup messages, if any, have been shown.
    void initialized(std::int32_t handle);

private:
    EngineContext& m_c;
    BusThread& m_bus;
    bool m_opening = false;
};
