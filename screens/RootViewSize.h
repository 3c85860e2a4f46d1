#pragma once
// The size of the key window's root screen (the window's, when it has none; 320 x 480 without a key
// window): what the sheets that take a share of the screen are measured against.
//
// Main thread only. Nothing here throws.

#include "platform/ui/views/Geometry.h"

namespace screens {

ui::Size rootViewSize();

}  // namespace screens
