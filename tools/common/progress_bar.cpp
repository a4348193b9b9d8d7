/*
 * Draws a one-line progress display on a stream and redraws it in place by starting each draw with
 * a carriage return. Nothing appears until delay_ has passed since construction. After that,
 * output is written only when the shown percent or second count changes, so callers can update as
 * often as they like. finish() ends the drawn line so later output starts on a fresh one.
 */
#include "tools/common/progress_bar.h"

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, std::chrono::milliseconds delay)
    : stream_(stream), enabled_(enabled), start_(std::chrono::steady_clock::now()), delay_(delay) {}

void ProgressBar::update(uint64_t done, uint64_t total, uint32_t unitsPerSecond) {
    if (!enabled_) return;
    // Once the bar is shown, the delay no longer holds it back.
    if (!shown_ && std::chrono::steady_clock::now() - start_ < delay_) return;
    if (total == 0) {
        int64_t seconds = unitsPerSecond == 0 ? 0 : static_cast<int64_t>(done / unitsPerSecond);
        if (shown_ && seconds == lastShown_) return;
        std::fprintf(stream_, "\r%lld s rendered", static_cast<long long>(seconds));
        lastShown_ = seconds;
    } else {
        // A done count past the total shows 100. Example: done 3 of total 8 gives 300 / 8 = 37
        // percent, and 37 * 40 / 100 = 14 filled cells.
        int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
        if (shown_ && percent == lastShown_) return;
        constexpr int Width = 40;
        char bar[Width + 1];
        int filled = percent * Width / 100;
        for (int i = 0; i < Width; ++i) bar[i] = i < filled ? '#' : '.';
        bar[Width] = 0;
        std::fprintf(stream_, "\r[%s] %3d%%", bar, percent);
        lastShown_ = percent;
    }
    std::fflush(stream_);
    shown_ = true;
}

void ProgressBar::finish() {
    if (!shown_) return;
    std::fputc('\n', stream_);
    std::fflush(stream_);
    shown_ = false;
}
