#pragma once
// A scrolling label (a marquee when the text does not fit) in Quicksand Bold at the size its scene
// gave it.
// Main thread only.

#include "kit/QuicksandTypeface.h"

using ZKIQuickSandBoldScrollingLabel = QuicksandTypeface<ui::ScrollingLabel, kQuicksandBold>;
