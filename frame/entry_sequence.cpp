#include "frame/entry_sequence.h"

#include <new>

#include "frame/exit_list.h"
#include "frame/main_sequence.h"
#include "frame/music_subsystem.h"
#include "frame/os_subsystem.h"
#include "frame/subsystem.h"
#include "memory/allocator.h"
#include "platform/os_console.h"
#include "platform/os_process.h"
#include "platform/process_info.h"

namespace {
// The program's static objects, constructed explicitly so that they come after the memory
// manager and in a fixed order.
alignas(MusicSubsystem) unsigned char musicStorage[sizeof(MusicSubsystem)];
alignas(OsSubsystem) unsigned char osStorage[sizeof(OsSubsystem)];

void DestroyMusicSubsystem() {
    reinterpret_cast<MusicSubsystem*>(musicStorage)->~MusicSubsystem();
}
void DestroyOsSubsystem() {
    reinterpret_cast<OsSubsystem*>(osStorage)->~OsSubsystem();
}

void ConstructStaticObjects() {
    ClearExitList();
    // The first construction creates SubsystemRegistry, whose release is registered first of all.
    new (musicStorage) MusicSubsystem;
    RegisterExitFunction(DestroyMusicSubsystem);
    new (osStorage) OsSubsystem;
    RegisterExitFunction(DestroyOsSubsystem);
}
}  // namespace

void RunProgramFrame(void (*mainSequence)()) {
    MemoryStartup();
    ConstructStaticObjects();
    GetProcessInfo().consoleWindow = OsConsoleWindow();
    InitSubsystems();
    mainSequence();
    ShutdownSubsystems();
    RunExitFunctions();
    MemoryShutdown();
}

void ProcessEntry() {
    OsProcessStartup();
    RunProgramFrame(MainSequence);
    OsExitProcess(0);
}
