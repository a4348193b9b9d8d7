/*
 * Lays a pthread mutex in the opaque storage of OsCriticalSection and maps each operation onto it;
 * the asserts stop the build where the mutex would not fit that size or alignment.
 */
#include "platform/os_critical_section.h"

#include <pthread.h>

static_assert(sizeof(pthread_mutex_t) <= sizeof(OsCriticalSection::storage),
              "mutex fits the storage");
static_assert(alignof(pthread_mutex_t) <= alignof(OsCriticalSection),
              "mutex alignment fits the storage");

namespace {
pthread_mutex_t* Mutex(OsCriticalSection& section) {
    return reinterpret_cast<pthread_mutex_t*>(section.storage);
}
}  // namespace

// Recursive, like a Win32 critical section.
void OsCriticalSectionInit(OsCriticalSection& section) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(Mutex(section), &attributes);
    // The attributes are no longer needed once the mutex is made from them.
    pthread_mutexattr_destroy(&attributes);
}

void OsCriticalSectionDelete(OsCriticalSection& section) {
    pthread_mutex_destroy(Mutex(section));
}

void OsCriticalSectionEnter(OsCriticalSection& section) {
    pthread_mutex_lock(Mutex(section));
}

bool OsCriticalSectionTryEnter(OsCriticalSection& section) {
    // Zero only when the lock was taken, which includes a holder entering again.
    return pthread_mutex_trylock(Mutex(section)) == 0;
}

void OsCriticalSectionLeave(OsCriticalSection& section) {
    pthread_mutex_unlock(Mutex(section));
}
