#include "frame/main_sequence.h"

#include "frame/banner.h"
#include "platform/os_console.h"

void MainSequence() {
    OsConsoleHandle console = OsConsoleOpen();
    OsConsoleWrite(console, CreditsBanner, CreditsBannerLength);
}
