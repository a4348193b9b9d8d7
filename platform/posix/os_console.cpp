/*
 * Console output on POSIX: the handle points at the standard output descriptor, and each write
 * loops until every byte is out.
 */
#include "platform/os_console.h"

#include <errno.h>
#include <unistd.h>

namespace {
int standardOutput = STDOUT_FILENO;
}

OsConsoleHandle OsConsoleOpen() {
    return &standardOutput;
}

void OsConsoleWrite(OsConsoleHandle console, const char* text, uint32_t length) {
    if (console == nullptr) return;
    int fd = *static_cast<int*>(console);
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        // A signal interrupted the write before any byte went out: try again.
        if (written < 0 && errno == EINTR) continue;
        // An error or no progress ends the write silently.
        if (written <= 0) return;
        text += written;
        length -= static_cast<uint32_t>(written);
    }
}

void* OsConsoleWindow() {
    return nullptr;
}
