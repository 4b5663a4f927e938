#pragma once

#include "TmexDriver.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class EngineClock;

// What a bus job works with: the driver, the open session and the clock for the pauses the protocol needs.
// Lives on the bus thread; only jobs touch it.
struct BusAccess {
    TmexDriver& driver;
    EngineClock& clock;
    // The handle of the open session, as the last start of a session left it.
    std::int32_t session = -1;
    // DriverState: the state argument of the driver's ROM and search calls, never assigned, so 0 in every call.
    std::int32_t state = 0;
    // Stops asked on the UI thread when the program ends. A job that waits (the session's start retries) gives up
    // at its next step once the count has moved since the job was submitted, instead of holding the end.
    std::atomic<std::uint64_t> stops{0};
};

// The one thread that owns the adapter. Jobs (short scripts of driver calls) run there one at a time in the order
// they were submitted; each job's completion runs afterwards on the thread that owns this object (the UI
// thread), in the same order. Inline mode runs both at once on the caller's thread, for tests.
class BusThread : public QObject {
    Q_OBJECT
public:
    enum class Mode { Threaded, Inline };

    BusThread(std::unique_ptr<TmexDriver> driver, EngineClock& clock, Mode mode, QObject* parent = nullptr);
    // Lets the running job finish, drops the rest and joins the thread.
    ~BusThread() override;

    // work runs on the bus thread; done then runs on this object's thread, unless context is gone by then.
    void submit(std::function<void(BusAccess&)> work, QObject* context, std::function<void()> done);
    // From a job: runs fn on this object's thread (at once in inline mode), unless context is gone by then.
    void post(QObject* context, std::function<void()> fn);
    // From a job: runs fn on this object's thread and waits until it has returned, so a message box is answered
    // before the job's next step. stopsBefore is stopsRequested() when the job was submitted: once a stop has
    // been asked since (the end of the program), fn no longer runs if it has not begun, the wait ends and the
    // result is false. At once in inline mode.
    bool ask(QObject* context, std::uint64_t stopsBefore, std::function<void()> fn);
    // A job waits in ask() for the window's answer.
    bool waitingForAnswer() const { return m_waitingForAnswer; }
    // Runs work on the bus thread and waits for it; for the end of the program only.
    void runAndWait(std::function<void(BusAccess&)> work);
    // The end of the program: jobs submitted so far that wait stop waiting. The destructor asks this too.
    void requestStop();
    // How many stops were asked so far; a waiting job compares it with the count it was submitted under.
    std::uint64_t stopsRequested() const { return m_access->stops; }

    bool isInline() const { return m_mode == Mode::Inline; }
    // Jobs submitted whose completion has not run yet.
    int pendingJobs() const { return m_pending; }

    // Runs a job that returns a value, and applies the value on this object's thread.
    template <typename R>
    void run(QObject* context, std::function<R(BusAccess&)> job, std::function<void(R&)> apply) {
        auto result = std::make_shared<R>();
        submit([job = std::move(job), result](BusAccess& bus) { *result = job(bus); }, context,
               [apply = std::move(apply), result] { apply(*result); });
    }

signals:
    // The driver lost the adapter's device or got it back during a job; on this object's thread, before the job's
    // completion.
    void adapterEvent(TmexDriver::AdapterEvent event);

private:
    Mode m_mode;
    std::unique_ptr<TmexDriver> m_driver;
    std::unique_ptr<BusAccess> m_access;
    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    int m_pending = 0;
    // ask(): the bus thread waits on m_answered until the answer comes or a stop is asked.
    std::mutex m_answerMutex;
    std::condition_variable m_answered;
    std::atomic<bool> m_waitingForAnswer{false};
};
