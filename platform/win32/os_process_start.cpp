#include <windows.h>

int main();

// The process's first code when the program is linked without the C runtime's start-up
// (-nostartfiles): nothing of the runtime is used that needs it (no stdio, arguments, static
// constructors or thread-local data), so main runs at once. Windows enters with the stack aligned
// to 4 bytes only; SSE code needs 16.
extern "C" __attribute__((force_align_arg_pointer)) void __stdcall OsProcessStart() {
    ExitProcess(static_cast<UINT>(main()));
}
