#pragma once
// Layout positions and sizes are in twips (1/1440 inch); the screen has 15 twips per pixel.

namespace vrm {

inline constexpr int kTwipsPerPixel = 15;

// Pixels for a length in twips (rounded to the nearest pixel).
constexpr int twipsToPixels(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// Twips for a length in pixels.
constexpr int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

}  // namespace vrm
