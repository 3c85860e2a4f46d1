/*
 * Compares the listening totals before and after a try with two fixed thresholds.
 */
#include "services/ZKXListeningGoals.h"

namespace {

// The lower comparison is strict: 35990 to 36000 crosses 36000, but 36000 to 36100 does not.
bool crosses(double before, double after, double threshold) {
    return before < threshold && threshold <= after;
}

}  // namespace

std::optional<std::string> ZKXListeningGoals::goalReached(double before, double after) {
    if (crosses(before, after, k10HoursSeconds)) return kListenedTo10Hours;
    if (crosses(before, after, k100HoursSeconds)) return kListenedTo100Hours;
    return std::nullopt;
}
