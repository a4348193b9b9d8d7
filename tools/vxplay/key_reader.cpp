/*
 * Turns raw keyboard input into Key values, with one implementation using Windows console calls
 * and one for POSIX terminals. The POSIX constructor saves the terminal settings and switches off
 * line buffering and echo. The destructor writes back what was saved, and only when that switch
 * worked. read waits at most its timeout. When the reader is not active it simply sleeps that
 * long, so a caller's polling loop keeps its pace either way.
 */
#include "tools/vxplay/key_reader.h"

#include <chrono>
#include <thread>

namespace {

Key FromChar(int c) {
    switch (c) {
        case ' ':
            return Key::Space;
        case 'n':
        case 'N':
            return Key::Next;
        case 'p':
        case 'P':
            return Key::Previous;
        case '+':
        case '=':
            return Key::Louder;
        case '-':
        case '_':
            return Key::Softer;
        case 'q':
        case 'Q':
            return Key::Quit;
        default:
            return Key::Other;
    }
}

}  // namespace

#ifdef _WIN32
#include <conio.h>
#include <io.h>

#include <cstdio>

KeyReader::KeyReader() : active_(_isatty(_fileno(stdin)) != 0) {}
KeyReader::~KeyReader() = default;

Key KeyReader::read(int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Without a console the loop is skipped and the call sleeps out the whole timeout. Otherwise
    // the keyboard is checked every 5 ms until the deadline.
    while (active_) {
        if (_kbhit()) {
            int c = _getch();
            // Arrow keys come as a prefix (0 or 224) and a scan code.
            if (c == 0 || c == 224) {
                int code = _getch();
                return code == 75 ? Key::Left : code == 77 ? Key::Right : Key::Other;
            }
            return FromChar(c);
        }
        if (std::chrono::steady_clock::now() >= until) return Key::None;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return Key::None;
}
#else
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

// The settings are kept as raw bytes in the 64-byte saved_ field, so termios must fit in it.
static_assert(sizeof(termios) <= 64, "the saved settings fit");

KeyReader::KeyReader() {
    termios settings;
    if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &settings) != 0) return;
    std::memcpy(saved_, &settings, sizeof(settings));
    settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // VMIN 1 and VTIME 0 make each read return as soon as a single byte is there.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    // active_ stays false unless the new settings took, which also keeps the destructor from
    // writing back settings that were never saved.
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0;
}

KeyReader::~KeyReader() {
    if (!active_) return;
    termios settings;
    std::memcpy(&settings, saved_, sizeof(settings));
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

namespace {

// The next byte, if one comes within timeoutMs; -1 otherwise.
int ReadByte(int timeoutMs) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, timeoutMs) <= 0 || (input.revents & POLLIN) == 0) return -1;
    unsigned char c;
    return ::read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}

}  // namespace

Key KeyReader::read(int timeoutMs) {
    if (!active_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return Key::None;
    }
    int c = ReadByte(timeoutMs);
    if (c < 0) return Key::None;
    if (c != 0x1B) return FromChar(c);
    // Arrow keys: ESC [ C (right) and ESC [ D (left), or ESC O C / ESC O D.
    int bracket = ReadByte(50);
    // A lone ESC press brings no further byte within 50 ms and comes back as Other. So do escape
    // sequences other than the two arrows, such as ESC [ A.
    if (bracket != '[' && bracket != 'O') return Key::Other;
    int code = ReadByte(50);
    return code == 'C' ? Key::Right : code == 'D' ? Key::Left : Key::Other;
}
#endif
