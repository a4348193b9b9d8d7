/*
 * One ProcessInfo for the process, its console window null until set.
 */
#include "platform/process_info.h"

namespace {
ProcessInfo processInfo = {nullptr};
}

ProcessInfo& GetProcessInfo() {
    return processInfo;
}
