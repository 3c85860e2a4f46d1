#pragma once
// A label in Quicksand Bold at the size its scene gave it.
// Main thread only.

#include "kit/QuicksandTypeface.h"

using ZKIQuickSandBoldLabel = QuicksandTypeface<ui::Label, kQuicksandBold>;
