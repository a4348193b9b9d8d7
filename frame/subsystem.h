#pragma once
// Named start-up units, initialised in ascending priority and shut down in reverse.
#include <cstdint>

#include "memory/object.h"
#include "memory/ptr_array.h"

constexpr uint8_t SubsystemInitialised = 0x1;

class Subsystem {
public:
    // Clears flags, stores priority and name and inserts the subsystem into SubsystemRegistry
    // (or into registry) behind every entry of lower or equal priority.
    Subsystem(const char* name, uint8_t priority);
    Subsystem(const char* name, uint8_t priority, PtrArray& registry);

    virtual bool init();      // the base does nothing and returns false
    virtual bool shutdown();  // the base does nothing and returns false
    virtual ~Subsystem();
    void destroy(uint32_t how) { DestroyObject(this, how); }
    static void operator delete(void* block) { MemFree(block); }

    uint8_t flags = 0;  // SubsystemInitialised
    uint8_t priority;   // lower values start first and stop last
    const char* name;

protected:
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;
};

// Inits every subsystem in registry order, marking those whose init succeeds.
void InitSubsystems(PtrArray& registry);
void InitSubsystems();
// Shuts down the initialised subsystems in reverse registry order.
void ShutdownSubsystems(PtrArray& registry);
void ShutdownSubsystems();
