#include "AdapterSession.h"

#include "BusThread.h"
#include "EngineClock.h"
#include "EngineLog.h"
#include "EngineServices.h"
#include "EngineState.h"
#include "MessageSink.h"
#include "Options.h"
#include "TmexDriver.h"

#include <QPointer>

namespace {

struct Message {
    QString text;
    MessageIcon icon;
};

// The message for the answer of the second line check; none for an answer the driver does not define.
bool setupMessage(std::int16_t result, Message& m) {
    switch (result) {
    case 0:
        m = {QStringLiteral("Ошибка инициализации сети MicroLan! 0 - Setup failed"), MessageIcon::Warning};
        return true;
    case 1:
        m = {QStringLiteral("Инициализация прошла успешно!"), MessageIcon::Information};
        return true;
    case 2:
        m = {QStringLiteral("Инициализация прошла успешно, но на линии обнаружено замыкание!"), MessageIcon::Warning};
        return true;
    case 3:
        m = {
            QStringLiteral("Сеть MicroLan отсутствует!\r\nПроверьте настройки коммуникационного порта и типа адаптера"),
            MessageIcon::Warning};
        return true;
    case 4:
        m = {QStringLiteral("Ошибка инициализации сети MicroLan! 4 - TMSetup not supported"), MessageIcon::Warning};
        return true;
    default:
        return false;
    }
}

} // namespace

AdapterSession::AdapterSession(EngineContext& context, BusThread& bus, QObject* parent)
    : QObject(parent)
    , m_c(context)
    , m_bus(bus) {
    connect(&m_bus, &BusThread::adapterEvent, this, [this](TmexDriver::AdapterEvent event) {
        m_c.services.UpdateLog(event == TmexDriver::AdapterEvent::Lost ? adapterLostText() : adapterBackText());
    });
}

QString AdapterSession::adapterLostText() {
    return QStringLiteral(" - Потеряна связь с адаптером MicroLan");
}

QString AdapterSession::adapterBackText() {
    return QStringLiteral(" - Связь с адаптером MicroLan восстановлена");
}

QString AdapterSession::driverMissingText() {
    return QStringLiteral("Драйвер сети MicroLan не найден!\r\nПереустановите программу");
}

QString AdapterSession::portBusyText() {
    return QStringLiteral("Выбранный порт недоступен!");
}

void AdapterSession::Initializing() {
    m_c.state.SessionHandle = -1;
    m_opening = true;
    const std::int16_t port = m_c.options.Port;
    const std::int16_t portType = m_c.options.PortType;
    const QString portDevice = m_c.options.PortDevice;
    MessageSink* messages = &m_c.messages;
    BusThread* bus = &m_bus;
    // The job outlives this object when the program ends during the retries: it reaches it only through a guard
    // made here, on the UI thread, and checked there.
    const QPointer<AdapterSession> self(this);
    const std::uint64_t stopsBefore = m_bus.stopsRequested();
    // Each message is answered before the step after it runs; false once the program ends meanwhile.
    auto show = [bus, self, messages, stopsBefore](const QString& text, MessageIcon icon) {
        return bus->ask(bus, stopsBefore, [self, messages, text, icon] {
            if (self)
                messages->showMessage(text, icon);
        });
    };
    m_bus.run<std::int32_t>(
        this,
        [bus, self, stopsBefore, port, portType, portDevice, show](BusAccess& b) {
            b.session = -1;
            std::int32_t handle = b.driver.TMExtendedStartSession(port, portType, portDevice);
            int driverMissing = 0;
            int portBusy = 0;
            int attempts = 0;
            while (handle <= 0) {
                if (b.stops != stopsBefore) {
                    b.session = handle;
                    return handle;
                }
                b.clock.sleepMs(RetryPauseMs);
                const bool busy = handle == TmexResult::PortNotAvailable;
                if (handle == TmexResult::DriverNotFound)
                    ++driverMissing;
                else if (busy)
                    ++portBusy;
                handle = b.driver.TMExtendedStartSession(port, portType, portDevice);
                ++attempts;
                bus->post(bus, [self, attempts] {
                    if (self)
                        emit self->openingProgress(attempts, RetryLimit);
                });
                if (driverMissing == 10) {
                    show(driverMissingText(), MessageIcon::Error);
                    b.session = handle;
                    return handle;
                }
                // Once, on the tenth busy answer; other answers after it leave the count at 10.
                if (busy && portBusy == 10 && !show(portBusyText(), MessageIcon::None)) {
                    b.session = handle;
                    return handle;
                }
                if (handle <= 0 && attempts >= RetryLimit) {
                    // The driver would be asked for ever; leave the session closed and let the readings show it.
                    qCWarning(lcEngine) << "adapter session not opened after" << attempts << "attempts, last answer"
                                        << handle;
                    b.session = handle;
                    return handle;
                }
            }
            b.session = handle;
            if (b.driver.TMSetup(handle) == 1)
                return handle;
            if (!show(QStringLiteral("Ошибка инициализации сети MicroLan! Пробуем снова."), MessageIcon::Warning))
                return handle;
            Message m;
            if (setupMessage(b.driver.TMSetup(handle), m))
                show(m.text, m.icon);
            return handle;
        },
        [this](std::int32_t& handle) {
            m_c.state.SessionHandle = handle;
            m_opening = false;
            emit initialized(handle);
        });
}

void AdapterSession::closeSession() {
    m_bus.submit(
        [](BusAccess& b) {
            b.driver.TMClose(b.session);
            b.driver.TMEndSession(b.session);
        },
        this, [] {});
}

void AdapterSession::endSession() {
    // Start retries still running give up rather than hold the end of the program.
    m_bus.requestStop();
    m_bus.runAndWait([](BusAccess& b) { b.driver.TMEndSession(b.session); });
}
