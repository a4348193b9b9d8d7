/*
 * Each Subsystem inserts itself into a priority-ordered registry while it is constructed, so the
 * order is fixed before InitSubsystems runs front to back and ShutdownSubsystems back to front.
 * SubsystemInitialised links the two passes: only a subsystem whose init returned true is shut
 * down, and one whose shutdown returns false stays marked.
 */
#include "frame/subsystem.h"

#include "frame/subsystem_registry.h"

namespace {
Subsystem* At(PtrArray& registry, uint32_t index) {
    return static_cast<Subsystem*>(registry[index]);
}

// Inserts in front of the first entry of higher priority: equal priorities keep construction order.
// A registry that cannot grow leaves the subsystem unregistered.
void Insert(PtrArray& registry, Subsystem* subsystem) {
    uint32_t index = 0;
    while (index < registry.count && At(registry, index)->priority <= subsystem->priority) index++;
    InsertAt(registry, index, subsystem);
}
}  // namespace

Subsystem::Subsystem(const char* subsystemName, uint8_t subsystemPriority)
    : Subsystem(subsystemName, subsystemPriority, SubsystemRegistry()) {}

Subsystem::Subsystem(const char* subsystemName, uint8_t subsystemPriority, PtrArray& registry)
    : priority(subsystemPriority), name(subsystemName) {
    Insert(registry, this);
}

Subsystem::~Subsystem() = default;

bool Subsystem::init() {
    return false;
}

bool Subsystem::shutdown() {
    return false;
}

void InitSubsystems(PtrArray& registry) {
    for (uint32_t i = 0; i < registry.count; i++) {
        Subsystem* subsystem = At(registry, i);
        if (subsystem->init()) subsystem->flags |= SubsystemInitialised;
    }
}

void InitSubsystems() {
    InitSubsystems(SubsystemRegistry());
}

void ShutdownSubsystems(PtrArray& registry) {
    // i-- > 0 tests before decrementing, so an empty registry runs no pass and index 0 is visited
    // without unsigned wrap.
    for (uint32_t i = registry.count; i-- > 0;) {
        Subsystem* subsystem = At(registry, i);
        if ((subsystem->flags & SubsystemInitialised) && subsystem->shutdown()) {
            subsystem->flags &= ~SubsystemInitialised;
        }
    }
}

void ShutdownSubsystems() {
    ShutdownSubsystems(SubsystemRegistry());
}
