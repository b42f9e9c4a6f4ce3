#pragma once
// The picture a shared level is shown with: the frame just drawn, read back
// from GL, upright, scaled so its width fits a 360 x 240 canvas and anchored
// at the top left, black where the picture does not reach; a JPEG of quality 90.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kThumbnailWidth = 360;
inline constexpr int kThumbnailHeight = 240;
inline constexpr int kThumbnailQuality = 90;

// RGB rows, top row first.
struct ThumbnailImage
{
    int width = kThumbnailWidth;
    int height = kThumbnailHeight;
    std::vector<uint8_t> rgb;
};

// The colour of the bound framebuffer's rectangle (0, 0, width, height) as
// RGBA rows, bottom row first, as GL reads them. Empty for a size below 1.
std::vector<uint8_t> readFramePixels(int width, int height);

// The canvas for a width x height RGBA picture given bottom row first: a
// picture wider than 360 or taller than 240 is scaled by s = t / width, where
// t is 360 for a wide picture and 360 x width / height for a tall one; a
// smaller one is drawn as it is.
ThumbnailImage scaleImageToThumbnail(const uint8_t* rgbaBottomUp, int width, int height);

// The JPEG bytes, or nothing when encoding fails.
std::optional<std::string> encodeThumbnail(const ThumbnailImage& image, int quality = kThumbnailQuality);

// Reads back a frame of width x height, makes its thumbnail and writes it
// atomically to path. False when any step failed.
bool writeThumbnail(int width, int height, const std::string& path);
