#pragma once

#include <functional>

// How the log writer waits between attempts. The program's scheduler runs callbacks from the event loop, so a
// busy file never stalls the window; tests run them by hand.
class RetryScheduler {
public:
    virtual ~RetryScheduler() = default;

    // Runs callback once, delayMs from now, on the calling thread's event loop. Callbacks still due when the
    // scheduler is destroyed never run.
    virtual void callLater(int delayMs, std::function<void()> callback) = 0;
    // Blocks for delayMs. Only for finishing writes when the program ends and no event loop will run again.
    virtual void wait(int delayMs) = 0;
};
