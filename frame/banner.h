#pragma once
#include <cstdint>

// The credits banner: three lines, each ended by a line feed, written without a terminator.
constexpr uint32_t CreditsBannerLength = 60;
extern const char CreditsBanner[CreditsBannerLength + 1];
