#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

// A one-line progress bar for long runs on a terminal. It stays invisible unless it is enabled
// and the run has taken more than delay; finish() ends the line it drew, if any.
class ProgressBar {
public:
    ProgressBar(std::FILE* stream, bool enabled,
                std::chrono::milliseconds delay = std::chrono::milliseconds(1000));
    // A total of 0 means unknown: the bar then shows only how much is done, in seconds of audio.
    void update(uint64_t done, uint64_t total, uint32_t unitsPerSecond);
    void finish();
    bool shown() const { return shown_; }

private:
    std::FILE* stream_;
    bool enabled_;
    bool shown_ = false;
    int64_t lastShown_ = -1;
    std::chrono::steady_clock::time_point start_;
    std::chrono::milliseconds delay_;
};
