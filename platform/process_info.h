#pragma once
// What the program frame learned about the process at start-up.

struct ProcessInfo {
    void* consoleWindow;  // the console's window; DirectSound's cooperative window
};

ProcessInfo& GetProcessInfo();
