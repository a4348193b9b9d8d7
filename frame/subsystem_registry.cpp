#include "frame/subsystem_registry.h"

#include <new>

#include "frame/exit_list.h"

namespace {
alignas(PtrArray) unsigned char registryStorage[sizeof(PtrArray)];
PtrArray* registry = nullptr;

// Releases the storage; a later use sets the registry up afresh.
void ReleaseSubsystemRegistry() {
    MemFree(registry->data);
    registry->data = nullptr;
    registry->count = 0;
    registry = nullptr;
}
}  // namespace

PtrArray& SubsystemRegistry() {
    if (registry == nullptr) {
        registry = new (registryStorage) PtrArray;
        RegisterExitFunction(ReleaseSubsystemRegistry);
    }
    return *registry;
}
