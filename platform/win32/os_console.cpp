#include "platform/os_console.h"

#include <windows.h>

// A screen buffer of the program's own when the standard output is a console; when the output is
// redirected (a pipe or a file), the text goes there instead so it can be captured.
OsConsoleHandle OsConsoleOpen() {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    if (output != nullptr && output != INVALID_HANDLE_VALUE && !GetConsoleMode(output, &mode))
        return output;
    HANDLE screen =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return output;
    SetConsoleActiveScreenBuffer(screen);
    return screen;
}

void OsConsoleWrite(OsConsoleHandle console, const char* text, uint32_t length) {
    if (console == nullptr || console == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    DWORD mode;
    if (GetConsoleMode(console, &mode)) {
        WriteConsoleA(console, text, length, &written, nullptr);
        return;
    }
    while (length > 0 && WriteFile(console, text, length, &written, nullptr) && written > 0) {
        text += written;
        length -= written;
    }
}

void* OsConsoleWindow() {
    return GetConsoleWindow();
}
