#include "BusThread.h"

#include "TmexDriver.h"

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
        --m_pending;
        done();
        return;
    }
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        m_worker,
        [this, work = std::move(work), guard, done = std::move(done)] {
            work(*m_access);
            // Back on the owner's thread; this object outlives the bus thread, which it joins when destroyed.
            QMetaObject::invokeMethod(
                this,
                [this, guard, done] {
                    --m_pending;
                    if (guard)
                        done();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BusThread::post(QObject* context, std::function<void()> fn) {
    if (m_mode == Mode::Inline) {
        fn();
        return;
    }
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        this,
        [guard, fn = std::move(fn)] {
            if (guard)
                fn();
        },
        Qt::QueuedConnection);
}

void BusThread::runAndWait(std::function<void(BusAccess&)> work) {
    if (m_mode == Mode::Inline || !m_thread.isRunning()) {
        work(*m_access);
        return;
    }
    QMetaObject::invokeMethod(
        m_worker, [this, &work] { work(*m_access); }, Qt::BlockingQueuedConnection);
}

void BusThread::requestStop() {
    ++m_access->stops;
}
