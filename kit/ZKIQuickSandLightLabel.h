#pragma once
// A label in Quicksand Light at the size its scene gave it.
// Main thread only.

#include "kit/QuicksandTypeface.h"

using ZKIQuickSandLightLabel = QuicksandTypeface<ui::Label, kQuicksandLight>;
