// The art of the six themes: each theme's sky, the prop materials that tile
// over ramps, boxes and planks, and the editor's small theme previews.
#pragma once

#include <string>

#include "tools/bundle/SpriteArt.h"

namespace bundle
{

// The pictures of a theme's atlas besides its palette: the sky behind the
// scene ("Desert-Sky", ...) with its sun, moon or earth, and the soft clouds
// ("Theme-Desert-Clouds"), two of them one above the other.
SpriteImage themeSky(const std::string& entry, int width, int height);
// A tiling prop material ("Material-Wood-01", "le_barrel_01_destroyed", ...).
SpriteImage propMaterial(const std::string& entry, int width, int height);
// The editor's picture of a theme ("Level-Editor-Theme-Desert", ...).
SpriteImage themePreview(const std::string& entry, int width, int height);

} // namespace bundle
