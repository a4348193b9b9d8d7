#include "tools/common/progress_bar.h"

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, std::chrono::milliseconds delay)
    : stream_(stream), enabled_(enabled), start_(std::chrono::steady_clock::now()), delay_(delay) {}

void ProgressBar::update(uint64_t done, uint64_t total) {
    if (!enabled_ || total == 0) return;
    if (!shown_ && std::chrono::steady_clock::now() - start_ < delay_) return;
    int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    if (shown_ && percent == lastPercent_) return;
    constexpr int Width = 40;
    char bar[Width + 1];
    int filled = percent * Width / 100;
    for (int i = 0; i < Width; ++i) bar[i] = i < filled ? '#' : '.';
    bar[Width] = 0;
    std::fprintf(stream_, "\r[%s] %3d%%", bar, percent);
    std::fflush(stream_);
    shown_ = true;
    lastPercent_ = percent;
}

void ProgressBar::finish() {
    if (!shown_) return;
    std::fputc('\n', stream_);
    std::fflush(stream_);
    shown_ = false;
}
