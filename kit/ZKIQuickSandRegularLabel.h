#pragma once
// A label in Quicksand Regular at the size its scene gave it.
// Main thread only.

#include "kit/QuicksandTypeface.h"

using ZKIQuickSandRegularLabel = QuicksandTypeface<ui::Label, kQuicksandRegular>;
