#include "ui/preview/ZoomSteps.h"

#include <array>

namespace vrm {
namespace {

// 80 is the percentage view every report opens with; the others are the usual viewer steps.
constexpr std::array<double, 11> kLadder{kSmallestZoom, 33, 50, 67, 80, 100, 125, 150, 200, 300, kLargestZoom};
// A percentage within this of a step counts as on it (the fitted view is rounded for showing).
constexpr double kOnStep = 0.5;

double oneStepFrom(double percent, bool up) {
    if (up) {
        for (double step : kLadder)
            if (step > percent + kOnStep) return step;
    } else {
        for (auto it = kLadder.rbegin(); it != kLadder.rend(); ++it)
            if (*it < percent - kOnStep) return *it;
    }
    return percent;
}

}  // namespace

double zoomStepFrom(double percent, int steps) {
    for (; steps > 0; --steps) percent = oneStepFrom(percent, true);
    for (; steps < 0; ++steps) percent = oneStepFrom(percent, false);
    return percent;
}

}  // namespace vrm
