#include "AdapterSession.h"

#include "BusThread.h"
#include "EngineClock.h"
#include "EngineLog.h"
#include "EngineState.h"
#include "MessageSink.h"
#include "Options.h"
#include "TmexDriver.h"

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
    , m_bus(bus) {}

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
    auto show = [this, bus, messages](const QString& text, MessageIcon icon) {
        bus->post(this, [messages, text, icon] { messages->showMessage(text, icon); });
    };
    m_bus.run<std::int32_t>(
        this,
        [this, bus, port, portType, portDevice, show](BusAccess& b) {
            b.session = -1;
            std::int32_t handle = b.driver.TMExtendedStartSession(port, portType, portDevice);
            int driverMissing = 0;
            int portBusy = 0;
            int attempts = 0;
            while (handle <= 0) {
                b.clock.sleepMs(RetryPauseMs);
                if (handle == TmexResult::DriverNotFound)
                    ++driverMissing;
                else if (handle == TmexResult::PortNotAvailable)
                    ++portBusy;
                handle = b.driver.TMExtendedStartSession(port, portType, portDevice);
                ++attempts;
                bus->post(this, [this, attempts] { emit openingProgress(attempts, RetryLimit); });
                if (driverMissing == 10) {
                    show(driverMissingText(), MessageIcon::Error);
                    b.session = handle;
                    return handle;
                }
                if (portBusy == 10)
                    show(portBusyText(), MessageIcon::None);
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
            show(QStringLiteral("Ошибка инициализации сети MicroLan! Пробуем снова."), MessageIcon::Warning);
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
    m_bus.runAndWait([](BusAccess& b) { b.driver.TMEndSession(b.session); });
}
