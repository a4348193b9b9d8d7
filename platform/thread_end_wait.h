#pragma once
#include <cstdint>

class Thread;

enum class ThreadEndWait {
    Ended,  // the thread's Run has returned
    TimedOut,
    Failed,  // there is no thread to wait for
};

// Waits up to ms milliseconds for a started thread's Run to return.
ThreadEndWait WaitForThreadEnd(Thread& thread, uint32_t ms);
