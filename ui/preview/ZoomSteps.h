#pragma once
// The percentages the preview zooms through with Ctrl++, Ctrl+- and Ctrl+wheel.

namespace vrm {

inline constexpr double kSmallestZoom = 25;
inline constexpr double kLargestZoom = 400;

// The percentage `steps` steps of the ladder up (positive) or down (negative) from `percent`,
// which need not be on the ladder (the fitted view's seldom is); `percent` itself where the
// ladder ends in that direction.
double zoomStepFrom(double percent, int steps);

}  // namespace vrm
