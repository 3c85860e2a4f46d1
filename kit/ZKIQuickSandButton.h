#pragma once
// A button whose title is in Quicksand Regular at the size its scene gave it, with corners rounded by
// 4 points.
// Main thread only.

#include "kit/QuicksandTypeface.h"

using ZKIQuickSandButton = QuicksandTypeface<ui::Button, kQuicksandRegular>;
