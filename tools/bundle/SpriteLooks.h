// The looks an atlas sprite can be drawn with. Each one paints a sprite that
// arrives clear, of the size the screen lays out and named after its entry;
// the atlas tables (Atlases.cpp) pair every sprite with its look, so a new
// sprite is one row there.
#pragma once

#include "tools/bundle/AtlasPacker.h"

namespace bundle::looks
{

using Paint = void (*)(SpriteImage& s);

// Flat colours and stretched backgrounds.
void black(SpriteImage& s);
void red(SpriteImage& s);
void white(SpriteImage& s);
void backdrop(SpriteImage& s);      // a gradient in the entry's colour
void vignette(SpriteImage& s);      // clear at the top, dark at the bottom
void shadeGradient(SpriteImage& s); // multiplied under hint and end-screen words

// Panels.
void panelFace(SpriteImage& s);      // a nine-slice panel without words
void riderFrame(SpriteImage& s);     // a panel clear inside, around a rider
void textField(SpriteImage& s);      // a dark field for typed words
void checkpointFlag(SpriteImage& s); // a flag on the progress bar

// Buttons, plates and badges.
void button(SpriteImage& s);        // its words over the whole face
void tag(SpriteImage& s);           // its words nearly to the rim
void difficultyTab(SpriteImage& s); // its words in the top third
void recordPlate(SpriteImage& s);   // its words in the top half
void modeSelector(SpriteImage& s);  // the checkpoint-mode bar, by the entry's number
void menuCaptionStrip(SpriteImage& s);
void chooseRiderRibbon(SpriteImage& s);
void badge(SpriteImage& s); // round, with its icon or its words
void emptyMedalSlot(SpriteImage& s);
void riderPicture(SpriteImage& s); // a rider's portrait or marker, from its model

// Pictures.
void themePicture(SpriteImage& s);
void loadingPicture(SpriteImage& s); // a riding scene, by the entry's number
void card(SpriteImage& s);
void featuredCard(SpriteImage& s);
void moreGamesPicture(SpriteImage& s);
void tutorialPicture(SpriteImage& s);

// Bars.
void pill(SpriteImage& s); // a thin button
void bottomBar(SpriteImage& s);
void groove(SpriteImage& s); // sliders and meters

// Props, effects and model textures.
void material(SpriteImage& s);
void sign(SpriteImage& s); // a wooden board with its number
void cardShadow(SpriteImage& s);
void blob(SpriteImage& s);     // a soft blob in the entry's colour
void greyBlob(SpriteImage& s); // smoke and dust
void halo(SpriteImage& s);
void turningHalo(SpriteImage& s); // the halo with arrow heads round it
void sky(SpriteImage& s);
void palette(SpriteImage& s);

} // namespace bundle::looks
