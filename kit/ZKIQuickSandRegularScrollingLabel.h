#pragma once
// A scrolling label (a marquee when the text does not fit) in Quicksand Regular at the size its
// scene gave it.
// Main thread only.

#include "kit/QuicksandTypeface.h"

using ZKIQuickSandRegularScrollingLabel = QuicksandTypeface<ui::ScrollingLabel, kQuicksandRegular>;
