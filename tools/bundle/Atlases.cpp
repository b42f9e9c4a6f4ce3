// The sprite atlases under "20/": interface, elements, cards, tutorial and
// editor sprites at the point sizes the screens lay out, the model textures
// (palettes of flat cells) of riders, bikes, mascots, themes and the menu
// scene, and the Low atlases that hold the entries of the pairs they replace
// at half size. Every sprite names the look it is painted with (SpriteLooks.h).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bundle/AtlasPacker.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/PageFormat.h"
#include "tools/bundle/SpriteArt.h"
#include "tools/bundle/SpriteLooks.h"
#include "tools/bundle/SpriteText.h"

namespace bundle
{
namespace
{

using namespace looks;

// One row of the tables below: a description only, with no pixels until draw() runs. That lets the
// same row serve the full-size atlas, the Low atlas and the contact sheet.
struct Sprite
{
    // The extension is cut off before packing, so two names in one atlas may not differ by
    // extension alone: "a.png" and "a.tga" would both become "a", and packAtlas refuses a name
    // given twice.
    std::string name; // as the game names it, extension included
    int width;
    int height;
    // Is handed nothing but the image, with its entry name, size and transparent pixels. One paint
    // serves many sizes: riderPicture fills 320 x 400 in kUi2 and 64 x 64 in kElements.
    Paint paint;
};

// Cuts at the last dot only, so "Menu-Item-Back.tga" gives "Menu-Item-Back" and a name without a
// dot passes unchanged. A second dot would survive the cut and make packAtlas throw.
std::string entryName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

SpriteImage draw(const Sprite& sprite)
{
    // The ground is fully transparent, so whatever the paint leaves alone stays see-through in the
    // atlas.
    SpriteImage s = solidSprite(entryName(sprite.name), sprite.width, sprite.height, Rgba{0, 0, 0, 0});
    // The paint must keep the image's size and byte count in step, because packAtlas refuses a
    // sprite whose bytes are not width * height * 4.
    sprite.paint(s);
    return s;
}

// Keeps the order of the table, which is also the order of the entries in the ".atlas" text.
// Nothing is cached: a table is painted afresh for each atlas and sheet that uses it.
std::vector<SpriteImage> drawAll(const std::vector<Sprite>& sprites)
{
    std::vector<SpriteImage> out;
    for (const Sprite& sprite : sprites)
        out.push_back(draw(sprite));
    return out;
}

// Every entry of the given sets at half the size, for the Low atlases.
std::vector<SpriteImage> halved(std::initializer_list<const std::vector<Sprite>*> sets)
{
    // Each sprite is painted at full size and then shrunk, so its details shrink with it instead
    // of being laid out anew for the smaller size. The sets end up in one atlas, so a name may
    // occur only once across all of them.
    std::vector<SpriteImage> out;
    for (const std::vector<Sprite>* set : sets)
        for (const Sprite& sprite : *set)
            out.push_back(halfSize(draw(sprite)));
    return out;
}

// Backdrops, shades and plain faces, which writeAtlases stores without a dither because its grain
// would show where a small picture is stretched. A sprite that needs the dither to get to 16 bits
// belongs in another table.
const std::vector<Sprite> kUi = {
    {"black.png", 8, 8, black},
    {"red01.png", 8, 8, red},
    {"white01.png", 8, 8, white},
    {"Leaderboards-Background.tga", 128, 128, backdrop},
    {"Level-Editor-Pause-Background.png", 128, 128, panelFace},
    {"LevelSelect-Background-01.png", 256, 192, backdrop},
    {"vignette01bottom.png", 256, 192, vignette},
    {"Tutorial-Gradient-01.tga", 256, 192, shadeGradient},
    {"Tutorial-Gradient-02.tga", 256, 192, shadeGradient},
    {"Store-Selector-BackgroundBlue.tga", 64, 64, panelFace},
    {"Store-Selector-BackgroundBrown.tga", 64, 64, panelFace},
    {"Store-Selector-Description.tga", 64, 64, panelFace},
    {"Store-Selector-Title.tga", 64, 64, panelFace},
};

// The interface's two big pages are loaded together, so their entries may sit
// on either: the loading pictures go with the menu's here, which lets the
// race's page fit 2048 x 512.
const std::vector<Sprite> kUi2 = {
    {"Button-Blue-Thick.png", 192, 64, pill},
    {"Button-Blue-Thick-Pressed.png", 192, 64, pill},
    {"Button-Blue-Thin.png", 192, 48, pill},
    {"Button-Blue-Thin-Pressed.png", 192, 48, pill},
    {"Menu-Item-Back.tga", 120, 80, button},
    {"Menu-Item-Back-Pressed.tga", 120, 80, button},
    {"Menu-Item-Options.tga", 96, 96, badge},
    {"Menu-Item-Options-Pressed.tga", 96, 96, badge},
    {"Menu-Item-MoreGames.png", 96, 96, badge},
    {"Menu-Item-MoreGames-Pressed.png", 96, 96, badge},
    {"Menu-Item-Achievements.png", 96, 96, badge},
    {"Menu-Item-Achievements-Pressed.png", 96, 96, badge},
    {"Menu-Item-Leaderboards.png", 96, 96, badge},
    {"Menu-Item-Leaderboards-Pressed.png", 96, 96, badge},
    {"kostrel-more-games.png", 200, 150, featuredCard},
    {"More-Games-02.png", 200, 150, moreGamesPicture},
    {"More-Games-03.png", 200, 150, moreGamesPicture},
    {"More-Games-04.png", 200, 150, moreGamesPicture},
    {"More-Games-05.png", 200, 150, moreGamesPicture},
    {"Menu-Item-Easy.tga", 180, 72, difficultyTab},
    {"Menu-Item-Easy-Blue.tga", 180, 72, difficultyTab},
    {"Menu-Item-Easy-Pressed.tga", 180, 72, difficultyTab},
    {"Menu-Item-Medium.tga", 180, 72, difficultyTab},
    {"Menu-Item-Medium-Pressed.tga", 180, 72, difficultyTab},
    {"Menu-Item-Hard.tga", 180, 72, difficultyTab},
    {"Menu-Item-Hard-Pressed.tga", 180, 72, difficultyTab},
    {"Menu-Item-Extreme.tga", 180, 72, difficultyTab},
    {"Menu-Item-Extreme-Pressed.tga", 180, 72, difficultyTab},
    {"Menu-Item-Editor.tga", 180, 72, button},
    {"Menu-Item-Editor-Pressed.tga", 180, 72, button},
    {"Menu-Item-Bottom-Bar.tga", 920, 24, bottomBar},
    {"Menu-Item-NotificationBubble.tga", 40, 40, badge},
    {"Menu-Item-Icon-Empty.tga", 44, 44, emptyMedalSlot},
    {"Menu-Item-Icon-Checkpoints-01-Extra.tga", 44, 44, badge},
    {"Menu-Item-Icon-Checkpoints-02-Some.tga", 44, 44, badge},
    {"Menu-Item-Icon-Checkpoints-03-None.tga", 44, 44, badge},
    {"Menu-Item-Icon-Golden-Kostrel.tga", 44, 44, badge},
    {"Settings-Slider.tga", 400, 24, groove},
    {"Settings-Slider-Button.tga", 40, 48, panelFace},
    {"Menu-Item-Checkpoints-01-Extra.tga", 360, 72, modeSelector},
    {"Menu-Item-Checkpoints-02-Some.tga", 360, 72, modeSelector},
    {"Menu-Item-Checkpoints-03-None.tga", 360, 72, modeSelector},
    {"Store-Selector-Tag-Orange.tga", 128, 40, button},
    {"Store-Selector-Frame.tga", 240, 300, riderFrame},
    {"Store-Selector-Character-YoungOrvald.tga", 320, 400, riderPicture},
    {"Store-Selector-Character-Zandrel.tga", 320, 400, riderPicture},
    {"Store-Selector-Character-Raruvur.tga", 320, 400, riderPicture},
    {"Store-Selector-Character-ZuZuvu.tga", 320, 400, riderPicture},
    {"Store-Selector-Character-Raved.tga", 320, 400, riderPicture},
    {"Store-Selector-Character-Vuvedavi.tga", 320, 400, riderPicture},
    {"Loading-01.tga", 360, 180, loadingPicture},
    {"Loading-02.tga", 360, 180, loadingPicture},
    {"Loading-03.tga", 360, 180, loadingPicture},
    {"Loading-04.tga", 360, 180, loadingPicture},
    {"Loading-05.tga", 360, 180, loadingPicture},
};

// With padding these sprites cover 716752 texels. That is too much for a page of 524288, so the
// first candidate is 2048 x 512 with 1048576. About 330000 texels are left for new entries before
// the area alone forces a page twice as big.
const std::vector<Sprite> kUi3 = {
    {"Menu-Item-NextLevel.tga", 160, 100, button},
    {"Menu-Item-NextLevel-Pressed.tga", 160, 100, button},
    {"Menu-Item-UnlockNext.tga", 160, 100, button},
    {"Menu-Item-UnlockNext-Pressed.tga", 160, 100, button},
    {"Menu-Item-PlayAgain.tga", 160, 100, button},
    {"Menu-Item-PlayAgain-Pressed.tga", 160, 100, button},
    {"Menu-Item-LevelList.tga", 160, 100, button},
    {"Menu-Item-LevelList-Pressed.tga", 160, 100, button},
    {"Menu-Item-Resume.tga", 160, 100, button},
    {"Menu-Item-Resume-Pressed.tga", 160, 100, button},
    {"Menu-Item-EditLevel.tga", 160, 100, button},
    {"Menu-Item-EditLevel-Pressed.tga", 160, 100, button},
    {"Menu-Item-Download.tga", 200, 72, button},
    {"Menu-Item-Download-Pressed.tga", 200, 72, button},
    {"Button-Twitter.tga", 200, 72, button},
    {"Button-Twitter-Pressed.tga", 200, 72, button},
    {"button_accelerate.tga", 140, 140, badge},
    {"button_accelerate_pressed.tga", 140, 140, badge},
    {"button_brake.tga", 140, 140, badge},
    {"button_brake_pressed.tga", 140, 140, badge},
    {"button_lean_left.tga", 140, 140, badge},
    {"button_lean_left_pressed.tga", 140, 140, badge},
    {"button_lean_right.tga", 140, 140, badge},
    {"button_lean_right_pressed.tga", 140, 140, badge},
    {"button_meter.tga", 500, 24, groove},
    {"button_pause.tga", 96, 96, badge},
    {"button_pause_pressed.tga", 96, 96, badge},
    {"button_resume.tga", 96, 96, badge},
    {"button_restart.tga", 96, 96, badge},
    {"button_retry.tga", 96, 96, badge},
    {"button_retry_pressed.tga", 96, 96, badge},
    {"button_camera.tga", 96, 96, badge},
    {"button_camera_pressed.tga", 96, 96, badge},
    {"Level-Editor-Item-EditLevel.tga", 96, 96, badge},
    {"Level-Editor-Item-EditLevel-Pressed.tga", 96, 96, badge},
    {"Plate-NewRecord.tga", 300, 120, recordPlate},
    {"Plate-Crashed.tga", 400, 140, button},
    {"Settings-Twitter.tga", 64, 64, badge},
    {"Settings-Blogspot.tga", 64, 64, badge},
    {"Settings-Facebook.tga", 64, 64, badge},
    {"le_icon_edit.png", 64, 64, badge},
    {"le_icon_delete2.png", 64, 64, badge},
    {"watch-replay-button-example.png", 220, 110, button},
    {"watch-replays-button-example.png", 220, 110, button},
};

// The numbered names are built in a loop, so this set is a function, and writeAtlases calls it
// once and keeps the result for all its uses.
std::vector<Sprite> signs()
{
    std::vector<Sprite> out;
    // Numbers below 10 get a leading zero: 9 gives "Sign-09.tga", 10 gives "Sign-10.tga".
    for (int i = 1; i <= 25; ++i)
        out.push_back({(i < 10 ? "Sign-0" : "Sign-") + std::to_string(i) + ".tga", 128, 128, sign});
    out.push_back({"Elements-Palette.png", 256, 256, palette});
    return out;
}

// Shares the Low atlas with the signs, so no name here may equal one that signs() makes.
const std::vector<Sprite> kElements = {
    {"Material-Wood-01.png", 128, 128, material},
    {"Material-Rock-01.png", 128, 128, material},
    {"Material-Rock-02.png", 128, 128, material},
    {"Material-Ice-01.png", 128, 128, material},
    {"Material-Dynamic-01.png", 128, 128, material},
    {"smoke02.png", 64, 64, greyBlob},
    {"dust01.png", 64, 64, greyBlob},
    {"explosion03.png", 64, 64, blob},
    {"Green-Light.tga", 64, 64, blob},
    {"Effect-GlowYellow.tga", 64, 64, blob},
    {"le_barrel_01_destroyed.png", 128, 128, material},
    {"le_bomb_01_destroyed.png", 128, 128, material},
    {"le_checkpoint_beam.tga", 32, 128, backdrop},
    {"Minimap-Character-Zandrel.tga", 64, 64, riderPicture},
    {"Minimap-Character-Raruvur.tga", 64, 64, riderPicture},
    {"Minimap-Character-ZuZuvu.tga", 64, 64, riderPicture},
    {"Minimap-Character-Raved.tga", 64, 64, riderPicture},
    {"Minimap-Character-Vuvedavi.tga", 64, 64, riderPicture},
    {"Minimap-Character-YoungOrvald.tga", 64, 64, riderPicture},
    {"Minimap-Checkpoint-Red.tga", 32, 48, checkpointFlag},
    {"Minimap-Checkpoint-Yellow.tga", 32, 48, checkpointFlag},
};

// The 14 cards cover 1603712 texels with their padding, more than the 1048576 of a 2048 x 512 or
// 1024 x 1024 page. The next candidate, 2048 x 1024, holds them as two rows of seven. An eighth
// card of this width would not fit in a row, as 8 * 280 is 2240.
const std::vector<Sprite> kCards = {
    {"Card-00-Tutorial.tga", 276, 400, card},       {"Card-01-Easy.tga", 276, 400, card},
    {"Card-Locked-01-Easy.tga", 276, 400, card},    {"Card-02-Medium.tga", 276, 400, card},
    {"Card-Locked-02-Medium.tga", 276, 400, card},  {"Card-03-Hard.tga", 276, 400, card},
    {"Card-Locked-03-Hard.tga", 276, 400, card},    {"Card-04-Extreme.tga", 276, 400, card},
    {"Card-Locked-04-Extreme.tga", 276, 400, card}, {"Card-05-User.tga", 276, 400, card},
    {"Card-07-Joker-Orvald.tga", 276, 400, card},   {"Card-08-Joker-Kostrel.tga", 276, 400, card},
    {"Card-10-More.png", 276, 400, card},           {"Card-06-UserMenu.tga", 300, 434, card},
};

// Goes into the Low atlas together with kCards, so the names of the two tables must stay distinct.
const std::vector<Sprite> kCards2 = {
    {"Card-Shadow.png", 128, 128, cardShadow},
    {"Card-Tag-Downloaded.png", 64, 48, tag}, // fits between a card's edit and delete icons
    {"Card-Tag-MyLevel.png", 120, 48, button},
    {"Card-Tag-NewLevel.png", 120, 48, button},
    {"Card-Tag-FeaturedUserLevel.tga", 120, 48, button},
    {"Card-Tag-ContestWinner.tga", 120, 48, button},
    {"Button-Create.tga", 220, 90, button},
    {"Button-Create-Pressed.tga", 220, 90, button},
    {"Button-Download.tga", 220, 90, button},
    {"Button-Download-Pressed.tga", 220, 90, button},
};

// An example of area not being enough: the two pictures need 364 x 274 each, 199472 texels
// together, yet 512 x 512 can hold them neither side by side (728) nor stacked (548). The page
// becomes 1024 x 512.
const std::vector<Sprite> kTutorial = {
    {"Tutorial-Screen-01.tga", 360, 270, tutorialPicture},
    {"Tutorial-Screen-02.tga", 360, 270, tutorialPicture},
};

// Also holds the tutorial pictures 03 and 04, at 340 x 260 instead of the 360 x 270 of kTutorial.
// This table has no half-size copy, so its entries exist at one size only.
const std::vector<Sprite> kEditor = {
    {"le_halo3.png", 256, 256, turningHalo},
    {"le_halo3_norotate.png", 256, 256, halo},
    {"Level-Editor-Item-TestLevel.tga", 90, 90, badge},
    {"Level-Editor-Item-TestLevel-Pressed.tga", 90, 90, badge},
    {"Level-Editor-Item-Camera.tga", 90, 90, badge},
    {"Level-Editor-Item-Camera-Pressed.tga", 90, 90, badge},
    {"Level-Editor-Item-Delete.tga", 90, 90, badge},
    {"Level-Editor-Item-Delete-Pressed.tga", 90, 90, badge},
    {"Level-Editor-Item-Locations.tga", 90, 90, badge},
    {"Level-Editor-Item-Locations-Pressed.tga", 90, 90, badge},
    {"Level-Editor-Item-Texture.tga", 90, 90, badge},
    {"Level-Editor-Item-Texture-Pressed.tga", 90, 90, badge},
    {"Level-Editor-Item-SnapOff.tga", 90, 90, badge},
    {"Level-Editor-Item-SnapOff-Pressed.tga", 90, 90, badge},
    {"Level-Editor-Item-SnapOn.tga", 90, 90, badge},
    {"Level-Editor-Item-SnapOn-Pressed.tga", 90, 90, badge},
    {"Level-Editor-Item-Light.tga", 90, 90, badge},
    {"Level-Editor-Item-Light-Pressed.tga", 90, 90, badge},
    {"Level-Editor-Item-LightDirection.tga", 90, 90, badge},
    {"Level-Editor-Item-LightHeight.tga", 40, 200, groove},
    {"Level-Editor-Item-LightHeight-Handle.tga", 40, 40, panelFace},
    {"Level-Editor-LevelName-InputArea.png", 480, 64, textField},
    {"Level-Editor-No1.png", 80, 80, badge},
    {"Level-Editor-No2.png", 80, 80, badge},
    {"Level-Editor-OK-Sign.png", 96, 96, badge},
    {"Level-Editor-Theme-GreenHills.tga", 140, 100, themePicture},
    {"Level-Editor-Theme-ColdMountains.tga", 140, 100, themePicture},
    {"Level-Editor-Theme-Desert.tga", 140, 100, themePicture},
    {"Level-Editor-Theme-BlueNight.tga", 140, 100, themePicture},
    {"Level-Editor-Theme-HardRocks.tga", 140, 100, themePicture},
    {"Level-Editor-Theme-Moon.tga", 140, 100, themePicture},
    {"Level-Editor-Difficulty-Easy.tga", 160, 60, button},
    {"Level-Editor-Difficulty-Medium.tga", 160, 60, button},
    {"Level-Editor-Difficulty-Hard.tga", 160, 60, button},
    {"Level-Editor-Difficulty-Extreme.tga", 160, 60, button},
    {"Tutorial-Screen-03.tga", 340, 260, tutorialPicture},
    {"Tutorial-Screen-04.tga", 340, 260, tutorialPicture},
};

// Stored without a dither at both sizes, full and half.
const std::vector<Sprite> kMenuScene = {
    {"Menu-Scene-Palette.png", 256, 256, palette},
    {"Menu-Captions.png", 512, 128, menuCaptionStrip},
    {"Menu-ChooseRider.png", 384, 64, chooseRiderRibbon},
};

// An atlas together with its own sprites, for the many small atlases that writeAtlases can handle
// in one loop.
struct ModelAtlas
{
    // Path below the output directory, without extension. writeAtlas creates the directory part,
    // and only the last part appears as the name inside the ".atlas" text.
    const char* atlas;
    std::vector<Sprite> sprites;
};

// The padding matters for the page size here: one 256 x 256 palette needs 260 x 260, which fits no
// page with a side of 256, so it gets 512 x 512. A theme's 512 x 512 sky needs 516 in both
// directions, which leads to 1024 x 1024, with clouds and palette in the space beside it.
const std::vector<ModelAtlas> kModelAtlases = {
    {"20/Kostrel", {{"Kostrel-Skin.png", 256, 256, palette}}},
    {"20/YoungKostrel", {{"YoungKostrel-Skin.png", 256, 256, palette}}},
    {"20/Skull", {{"Skull-Skin.png", 256, 256, palette}}},
    {"20/BikeWheelAtlas", {{"Bike-Wheel.png", 256, 256, palette}}},
    {"20/YoungOrvaldAndBikeAtlas", {{"Rider-YoungOrvald.png", 256, 256, palette}}},
    {"20/ZandrelAndBikeAtlas", {{"Rider-Zandrel.png", 256, 256, palette}}},
    {"20/RaruvurAndBikeAtlas", {{"Rider-Raruvur.png", 256, 256, palette}}},
    {"20/RavedAndBikeAtlas", {{"Rider-Raved.png", 256, 256, palette}}},
    {"20/VuvedaviAndBikeAtlas", {{"Rider-Vuvedavi.png", 256, 256, palette}}},
    {"20/ZuZuvuAndBikeAtlas", {{"Rider-ZuZuvu.png", 256, 256, palette}}},
    {"20/MainMenuCharactersAndBikesAtlas", {{"Menu-Characters-Palette.png", 256, 256, palette}}},
    {"20/ThemeGreenHillsAtlas",
     {{"Theme-GreenHills-Sky.png", 512, 512, sky},
      {"Theme-GreenHills-Clouds.png", 256, 256, sky},
      {"Theme-GreenHills-Palette.png", 256, 256, palette}}},
    {"20/ThemeColdMountainsAtlas",
     {{"ColdMountains-Sky.png", 512, 512, sky},
      {"Theme-ColdMountains-Clouds.png", 256, 256, sky},
      {"Theme-ColdMountains-Palette.png", 256, 256, palette}}},
    {"20/ThemeDesertAtlas",
     {{"Desert-Sky.png", 512, 512, sky},
      {"Theme-Desert-Clouds.png", 256, 256, sky},
      {"Theme-Desert-Palette.png", 256, 256, palette}}},
    {"20/ThemeBlueNightAtlas",
     {{"BlueNight-Sky.png", 512, 512, sky},
      {"Theme-BlueNight-Clouds.png", 256, 256, sky},
      {"Theme-BlueNight-Palette.png", 256, 256, palette}}},
    {"20/ThemeHardRocksAtlas",
     {{"HardRocks-Sky.png", 512, 512, sky},
      {"Theme-HardRocks-Clouds.png", 256, 256, sky},
      {"Theme-HardRocks-Palette.png", 256, 256, palette}}},
    {"20/ThemeMoonAtlas",
     {{"Moon-Sky.png", 512, 512, sky},
      {"Theme-Moon-Clouds.png", 256, 256, sky},
      {"Theme-Moon-Palette.png", 256, 256, palette}}},
};

} // namespace

// A contact sheet for people judging the art: every sprite of the sets,
// shrunk to fit its cell over a checker that shows its transparency, with
// its entry name beneath.
void writeSheet(const std::filesystem::path& file, std::initializer_list<const std::vector<Sprite>*> sets)
{
    // Each cell of 220 x 190 has a margin of 6, the picture box of 160 and then the name, which
    // starts at 168 and ends at 188. A change to one of these numbers has to keep that sum within
    // kCellH.
    constexpr int kCellW = 220, kCellH = 190, kPicture = 160, kColumns = 8;
    std::vector<SpriteImage> sprites;
    for (const std::vector<Sprite>* set : sets)
        for (const Sprite& sprite : *set)
            sprites.push_back(draw(sprite));
    // Rounds up, so a last row that is only partly filled still gets its space: 29 sprites give 36
    // / 8 = 4 rows.
    const int rows = (int(sprites.size()) + kColumns - 1) / kColumns;
    // The sheet is a SpriteImage itself, which lets fillRect and drawText work on it as they do on
    // sprites. It is never packed, so the rules for names and page sizes do not apply to it.
    SpriteImage sheet = solidSprite("sheet", kColumns * kCellW, rows * kCellH, Rgba{40, 40, 44, 255});
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        const SpriteImage& sp = sprites[i];
        // Cells fill row by row: sprite 10 stands in column 2 of row 1, at 440, 190.
        const int cx = int(i % kColumns) * kCellW, cy = int(i / kColumns) * kCellH;
        // Shrinks the longer side to 160 and never enlarges: 320 x 400 gets the scale 0.4 and
        // becomes 128 x 160, while 8 x 8 stays as it is. The lower bound of 1 below keeps a very
        // thin sprite from vanishing.
        const float scale = std::min(1.0f, float(kPicture) / float(std::max(sp.width, sp.height)));
        const int w = std::max(1, int(float(sp.width) * scale)),
                  h = std::max(1, int(float(sp.height) * scale));
        // Centres the picture in the width of the cell and in the picture box: 128 x 160 starts 46
        // pixels from the left and 6 from the top.
        const int ox = cx + (kCellW - w) / 2, oy = cy + 6 + (kPicture - h) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Squares of 8 pixels, counted from the picture's own corner, so each picture
                // starts with a light one.
                const bool light = ((x / 8) + (y / 8)) % 2 == 0;
                // The checker has to be drawn before the sprite's pixel, which goes on top with
                // its own alpha.
                fillRect(sheet, ox + x, oy + y, 1, 1,
                         light ? Rgba{150, 150, 150, 255} : Rgba{110, 110, 110, 255});
                // Goes back from the sheet to the nearest source pixel on the upper left: at scale
                // 0.4, column 10 takes source column 25. The min() catches a division that rounds
                // past the last column or row.
                const int sx = std::min(sp.width - 1, int(float(x) / scale));
                const int sy = std::min(sp.height - 1, int(float(y) / scale));
                const std::uint8_t* q = &sp.rgba[(size_t(sy) * sp.width + sx) * 4];
                fillRect(sheet, ox + x, oy + y, 1, 1, Rgba{q[0], q[1], q[2], q[3]});
            }
        TextStyle name;
        name.colour = Rgba{235, 235, 235, 255};
        name.weight = TextWeight::CondensedBold;
        name.maxLineHeight = 16.0f;
        // The name gets a box of 216 x 20, two pixels in from either side of the cell, so that
        // neighbouring names stay apart. It is already without its extension, since draw() removed
        // it.
        drawText(sheet, sp.name, name, cx + 2, cy + kPicture + 8, kCellW - 4, 20);
    }
    std::filesystem::create_directories(file.parent_path());
    // The path goes in without its extension, as in writeAtlas. RGBA8 is fixed here so that the
    // sheet shows the colours as painted, whatever storage the atlases choose.
    writePage(file.parent_path() / file.stem(), sheet.width, sheet.height, sheet.rgba, PageFormat::Rgba8);
}

// Writes the contact sheets first and the atlases after them. A sprite added to one of the tables
// reaches both without a change here, while a new table has to be named in a sheet and in an
// atlas.
void writeAtlases(const BundlePaths& paths)
{
    const std::vector<Sprite> kSigns = signs();
    // The sheets go beside the output directory, not into it: "build/bundle" gives "build/art".
    // paths.out must come without a trailing slash, because parent_path() would then remove only
    // the slash and put "art" inside.
    const std::filesystem::path art = paths.out.parent_path() / "art";
    writeSheet(art / "sheet-interface.png", {&kUi, &kUi2, &kUi3});
    writeSheet(art / "sheet-elements.png", {&kElements, &kSigns});
    writeSheet(art / "sheet-cards.png", {&kCards, &kCards2, &kTutorial});
    writeSheet(art / "sheet-editor.png", {&kEditor, &kMenuScene});
    // writeSheet takes sets of sprites, while the model sprites are spread over their atlases, so
    // they are copied into one list. The sheet shows them in table order, a theme's sky, clouds
    // and palette next to each other.
    std::vector<Sprite> modelTextures;
    for (const ModelAtlas& m : kModelAtlases)
        modelTextures.insert(modelTextures.end(), m.sprites.begin(), m.sprites.end());
    writeSheet(art / "sheet-models.png", {&modelTextures});
    // Without a storage argument the page is tried at 16 bits undithered and stays RGBA8 if that
    // loses too much, in which case writeAtlas prints the reason.
    writeAtlas(paths.out, "20/ButtonsAndUIAtlas", drawAll(kUi));
    writeAtlas(paths.out, "20/ButtonsAndUIAtlas2", drawAll(kUi2), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/ButtonsAndUIAtlas3", drawAll(kUi3), PageStorage::SmallestDithered);
    // One Low page stands in for two full ones, so it must carry the entries of both tables. A
    // sprite moved between kUi2 and kUi3 therefore stays available here.
    writeAtlas(paths.out, "20/ButtonsAndUIAtlas3Low", halved({&kUi2, &kUi3}), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/ElementsAndSpritesAtlas", drawAll(kElements), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/ElementsAndSpritesAtlas2", drawAll(kSigns));
    // Storage is chosen for a whole page, so the signs, undithered on their own page above, may
    // get a dither here along with the elements.
    writeAtlas(paths.out, "20/ElementsAndSpritesAtlasLow", halved({&kElements, &kSigns}),
               PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/CardsAtlas", drawAll(kCards), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/CardsAtlas2", drawAll(kCards2), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/CardsAtlasLow", halved({&kCards, &kCards2}), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/TutorialAtlas", drawAll(kTutorial), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/LevelEditorAtlas", drawAll(kEditor), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/MainMenuSceneAtlas", drawAll(kMenuScene));
    writeAtlas(paths.out, "20/MainMenuSceneAtlasLow", halved({&kMenuScene}));
    // The skies share a page with their palettes and must not be dithered, so all the model
    // atlases keep the default storage.
    for (const ModelAtlas& m : kModelAtlases)
        writeAtlas(paths.out, m.atlas, drawAll(m.sprites));
}

} // namespace bundle
