#include "platform/recursive_lock.h"

#include "platform/os_thread.h"

void RecursiveLock::Init() {
    owner.store(0, std::memory_order_relaxed);
    count.store(0, std::memory_order_relaxed);
    OsCriticalSectionInit(section);
}

void RecursiveLock::Destroy() { OsCriticalSectionDelete(section); }

bool RecursiveLock::Lock(bool wait) {
    uint32_t tid = OsCurrentThreadId();
    // Taken again by its holder (every voice operation of a player tick inside the render loop):
    // the section is already held, so only the depth grows. Only the holder stores its own id.
    if (owner.load(std::memory_order_relaxed) == tid) {
        count.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if (wait) {
        OsCriticalSectionEnter(section);
    } else if (!OsCriticalSectionTryEnter(section)) {
        return false;
    }
    owner.store(tid, std::memory_order_relaxed);
    count.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void RecursiveLock::Unlock() {
    if (count.load(std::memory_order_relaxed) == 0 || owner.load(std::memory_order_relaxed) != OsCurrentThreadId()) {
        return;
    }
    // The section is entered once per holding, however deep: it is left with the outermost level.
    // The bookkeeping is done while the section is still held, so the next holder finds it consistent.
    if (count.fetch_sub(1, std::memory_order_relaxed) == 1) {
        owner.store(0, std::memory_order_relaxed);
        OsCriticalSectionLeave(section);
    }
}

bool RecursiveLock::HeldByCurrentThread() const {
    return owner.load(std::memory_order_relaxed) == OsCurrentThreadId();
}
