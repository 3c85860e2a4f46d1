#pragma once
// The station an automatic start plays: the last station played while the catalogue still has it,
// else the first recommended station, else none. The launch and the watch link start alike.
//
// Main thread only. Throws what the catalogue and the favourites throw.

#include <memory>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"

std::shared_ptr<ENTStreamableObject> lastOrRecommendedRadio();
