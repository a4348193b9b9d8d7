/*
 * Defines the credits banner text; a compile-time check ties its length to CreditsBannerLength.
 */
#include "frame/banner.h"

const char CreditsBanner[CreditsBannerLength + 1] =
    "\"glass garden\" / lanternfly\nmusic: orvane\ncode:  tessellate\n";

static_assert(sizeof(CreditsBanner) - 1 == CreditsBannerLength, "the banner is 60 bytes");
