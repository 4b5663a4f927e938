#include "BusThread.h"

#include "CrossThreadCall.h"

#include <QPointer>

BusThread::BusThread(std::unique_ptr<TmexDriver> driver, EngineClock& clock, Mode mode, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
    , m_driver(std::move(driver))
    , m_access(new BusAccess{*m_driver, clock}) {
    if (m_mode == Mode::Threaded) {
        m_thread.setObjectName(QStringLiteral("orvalis-bus"));
        m_worker = new QObject;
        m_worker->moveToThread(&m_thread);
        connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread.start();
    }
}

BusThread::~BusThread() {
    requestStop();
    if (m_mode == Mode::Threaded) {
        m_thread.quit();
        m_thread.wait();
    }
}

void BusThread::submit(std::function<void(BusAccess&)> work, QObject* context, std::function<void()> done) {
    ++m_pending;
    if (m_mode == Mode::Inline) {
        work(*m_access);
        const std::vector<TmexDriver::AdapterEvent> events = m_driver->takeAdapterEvents(m_access->session);
        --m_pending;
        for (const TmexDriver::AdapterEvent e : events)
            emit adapterEvent(e);
        done();
        return;
    }
    QPointer<QObject> guard(context);
    auto onBus = [this, work = std::move(work), guard, done = std::move(done)] {
        work(*m_access);
        const std::vector<TmexDriver::AdapterEvent> events = m_driver->takeAdapterEvents(m_access->session);
        // Back on the owner's thread; this object outlives the bus thread, which it joins when destroyed.
        auto onOwner = [this, guard, done, events] {
            --m_pending;
            for (const TmexDriver::AdapterEvent e : events)
                emit adapterEvent(e);
            if (guard)
                done();
        };
        QMetaObject::invokeMethod(this, crossThread(std::move(onOwner)), Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(m_worker, crossThread(std::move(onBus)), Qt::QueuedConnection);
}

void BusThread::post(QObject* context, std::function<void()> fn) {
    if (m_mode == Mode::Inline) {
        fn();
        return;
    }
    QPointer<QObject> guard(context);
    auto call = [guard, fn = std::move(fn)] {
        if (guard)
            fn();
    };
    QMetaObject::invokeMethod(this, crossThread(std::move(call)), Qt::QueuedConnection);
}

bool BusThread::ask(QObject* context, std::uint64_t stopsBefore, std::function<void()> fn) {
    if (m_access->stops != stopsBefore)
        return false;
    if (m_mode == Mode::Inline) {
        fn();
        return m_access->stops == stopsBefore;
    }
    auto answered = std::make_shared<bool>(false);
    QPointer<QObject> guard(context);
    auto call = [this, guard, fn = std::move(fn), answered, stopsBefore] {
        // A stop asked meanwhile means the program ends: no box any more.
        if (guard && m_access->stops == stopsBefore)
            fn();
        {
            const std::lock_guard lock(m_answerMutex);
            *answered = true;
        }
        m_answered.notify_all();
    };
    QMetaObject::invokeMethod(this, crossThread(std::move(call)), Qt::QueuedConnection);
    std::unique_lock lock(m_answerMutex);
    m_waitingForAnswer = true;
    m_answered.wait(lock, [&] { return *answered || m_access->stops != stopsBefore; });
    m_waitingForAnswer = false;
    return m_access->stops == stopsBefore;
}

void BusThread::runAndWait(std::function<void(BusAccess&)> work) {
    if (m_mode == Mode::Inline || !m_thread.isRunning()) {
        work(*m_access);
        return;
    }
    // Queued, and waited for here, rather than a blocking queued call: Qt's own wait hands the job the caller's
    // stack through a lock ThreadSanitizer cannot see.
    bool finished = false;
    auto call = [this, &work, &finished] {
        work(*m_access);
        // Set and notified under the lock, so the caller cannot return and drop the flag while it is notified.
        const std::lock_guard lock(m_answerMutex);
        finished = true;
        m_answered.notify_all();
    };
    QMetaObject::invokeMethod(m_worker, crossThread(std::move(call)), Qt::QueuedConnection);
    std::unique_lock lock(m_answerMutex);
    m_answered.wait(lock, [&] { return finished; });
}

void BusThread::requestStop() {
    {
        // Under the lock, so a job about to wait in ask() sees the stop or is woken by it.
        const std::lock_guard lock(m_answerMutex);
        ++m_access->stops;
    }
    m_answered.notify_all();
}
