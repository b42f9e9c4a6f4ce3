// Pictures of the riders drawn from their own models: the chooser's
// portrait of each rider on the bike, and the helmet marker of the
// progress bar.
#pragma once

#include <string>

#include "tools/bundle/AtlasPacker.h"

namespace bundle
{

// Draws the picture when the entry (without extension) names a rider's
// portrait or marker and returns true; false leaves the sprite untouched.
bool drawRiderPicture(const std::string& entry, SpriteImage& sprite);

} // namespace bundle
