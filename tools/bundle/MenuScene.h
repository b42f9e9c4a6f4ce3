// The main menu's bar: the room, its bartender and fire, the six riders on
// their bikes for the chooser, and the captions picture they read from.
#pragma once

#include <string>

#include "tools/bundle/ModelFile.h"

namespace bundle
{

// Where the pictures of "Menu-Captions.png" sit, in unit texture
// coordinates (v = 0 at the top). The scene maps its speech bubbles, flames,
// rays and the soft shadow onto these rectangles.
struct CaptionArea
{
    float u0, v0, u1, v1;
};
constexpr int kCaptionsWidth = 512;
constexpr int kCaptionsHeight = 128;
constexpr CaptionArea captionArea(int x0, int y0, int x1, int y1)
{
    return {float(x0) / kCaptionsWidth, float(y0) / kCaptionsHeight, float(x1) / kCaptionsWidth,
            float(y1) / kCaptionsHeight};
}
constexpr CaptionArea kSpeechAreas[2] = {captionArea(0, 52, 192, 124), captionArea(192, 52, 384, 124)};
constexpr CaptionArea kShadowArea = captionArea(384, 52, 448, 76);
constexpr CaptionArea kRayArea = captionArea(384, 76, 448, 124);
constexpr CaptionArea kFlameArea = captionArea(448, 0, 512, 128);

// What the two riders who speak say in the chooser (Raruvur, Vuvedavi).
extern const char* const kSpeechLines[2];

// The captions picture at the given size (the atlas and its half-size twin).
SpriteImage menuCaptions(int width, int height);
// The main menu's invitation to choose a rider: its words on a ribbon
// filling the sprite. The menu draws it over the scene, where it holds still
// while the scene sweeps past.
SpriteImage chooseRiderRibbon(int width, int height);

// The six riders on their bikes, one "-Driver", "-Bike" and "-Wheels" node
// each under the chooser's marker of that rider.
void addMenuRiders(ModelFile& model, const std::string& characters, const std::string& wheels);

} // namespace bundle
