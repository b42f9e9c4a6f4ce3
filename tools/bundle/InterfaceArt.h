// The faces of the interface sprites: glossy buttons and round badges with
// their words or icons, polaroid level cards, the key-cap pictures of the
// tutorial and the little riding scenes of the loading fades.
#pragma once

#include <string>

#include "tools/bundle/AtlasPacker.h"
#include "tools/bundle/SpriteArt.h"
#include "tools/bundle/SpriteIcons.h"

namespace bundle
{

// A rounded button over the whole sprite: a rim, a gradient from a lighter
// top, a gloss on the upper half; pressed ones darker and flatter.
void buttonFace(SpriteImage& s, Rgba base, float radius, bool pressed);
// The button's words in the house bold face, white over a dark rim.
void buttonWords(SpriteImage& s, const std::string& text, Rgba base, bool pressed, int x, int y, int w,
                 int h);

// The rail under the difficulty tabs: a groove along the sprite's lower
// third, clear above it, so the tabs' words read over the sprite's box.
void bottomBarStrip(SpriteImage& s);

// A round badge filling the sprite, with its icon, or its words when it has none.
void badgeFace(SpriteImage& s, Rgba base, bool pressed, Icon icon, const std::string& words);

// The checkpoint-mode selector: one bar of three segments (extra, some, no
// checkpoints), the chosen one (0-2) lit in its colour, the others dimmed.
void checkpointSelector(SpriteImage& s, int chosen);

// A level card: a white polaroid frame around a picture in the card's colour,
// the card's word at the top of the picture and an icon for the card's kind.
// The frame is opaque up to its rounded corners.
void cardFace(SpriteImage& s, const std::string& entry, const std::string& words, Rgba base);

// The featured user level's card: a level picture on paper lying on its
// side, a gold star in its corner and the word FEATURED on a gold tag.
void featuredCard(SpriteImage& s);

// The pictures of the first levels' hints (1, 2) and of the editor's help (3, 4).
void tutorialPicture(SpriteImage& s, int screen);

// A small picture of the game for the loading fades: a sky over hills of one
// of the themes, a ramp and a rider on the bike leaning into the jump.
void ridingPicture(SpriteImage& s, int variant);
// The same scene framed, with words on a band along its bottom.
void captionedPicture(SpriteImage& s, int variant, const std::string& words);

} // namespace bundle
