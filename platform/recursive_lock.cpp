#include "platform/recursive_lock.h"

#include "platform/os_thread.h"

namespace {

// Only the holder changes the depth, so a plain load and store do: a locked read-modify-write
// would cost more than the rest of a nested Lock and Unlock together.
void AddDepth(std::atomic<uint32_t>& count, int32_t change) {
    count.store(count.load(std::memory_order_relaxed) + static_cast<uint32_t>(change),
                std::memory_order_relaxed);
}

}  // namespace

void RecursiveLock::Init() {
    owner.store(0, std::memory_order_relaxed);
    count.store(0, std::memory_order_relaxed);
    OsCriticalSectionInit(section);
}

void RecursiveLock::Destroy() {
    OsCriticalSectionDelete(section);
}

bool RecursiveLock::Lock(bool wait) {
    uint32_t tid = OsCurrentThreadId();
    // Taken again by its holder (every voice operation of a player tick inside the render loop):
    // the section is already held, so only the depth grows. Only the holder stores its own id.
    if (owner.load(std::memory_order_relaxed) == tid) {
        AddDepth(count, 1);
        return true;
    }
    if (wait) {
        OsCriticalSectionEnter(section);
    } else if (!OsCriticalSectionTryEnter(section)) {
        return false;
    }
    owner.store(tid, std::memory_order_relaxed);
    AddDepth(count, 1);
    return true;
}

void RecursiveLock::Lock() {
    Lock(true);
}

void RecursiveLock::Unlock() {
    if (count.load(std::memory_order_relaxed) == 0 ||
        owner.load(std::memory_order_relaxed) != OsCurrentThreadId()) {
        return;
    }
    // The section is entered once per holding, however deep: it is left with the outermost level.
    // The bookkeeping is done while the section is still held, so the next holder finds it
    // consistent.
    AddDepth(count, -1);
    if (count.load(std::memory_order_relaxed) == 0) {
        owner.store(0, std::memory_order_relaxed);
        OsCriticalSectionLeave(section);
    }
}

bool RecursiveLock::HeldByCurrentThread() const {
    return owner.load(std::memory_order_relaxed) == OsCurrentThreadId();
}
