/*
 * Fixes the number of every sprite slot through one ordered name table and divides it into
 * consecutive ranges by the loader that fills them. A name's position in kNames is its index in
 * EngineContext::uiSprites; loaders hand a range's first index and count to findSprites and
 * removeSprites, while slot and findSlot turn a single name into its number. Each range starts
 * where the one before it ends, so adding a name means raising its group's count, and the later
 * ranges move along by themselves. One nameless slot for the theme's sky follows the last range.
 */
#pragma once
// The slots of EngineContext::uiSprites: one per sprite the screens and the
// scene drawing look up, in the order their atlas loaders fill them. A slot
// is named by its sprite's file name: sprites::slot("white01.png") is checked
// when it compiles, so a misspelt name never reaches a screen.

#include <cstdint>
#include <string_view>

namespace sprites
{

// The order is the numbering: "black.png" is slot 0 and "red01.png" slot 1. A name has to stand
// inside the group whose loader brings in its atlas, because the ranges below are cut by position
// alone. Names are matched whole, with case and extension, and both searches return the first
// match, so a repeated name would leave its second slot out of their reach.
inline constexpr const char* kNames[] = {
    // interface atlases (loadUiAtlas)
    "black.png",
    "red01.png",
    "Leaderboards-Background.tga",
    "Button-Blue-Thick.png",
    "Button-Blue-Thick-Pressed.png",
    "Button-Blue-Thin.png",
    "Button-Blue-Thin-Pressed.png",
    "Menu-Item-Back.tga",
    "Menu-Item-Back-Pressed.tga",
    "Menu-Item-Options.tga",
    "Menu-Item-Options-Pressed.tga",
    "Menu-Item-MoreGames.png",
    "Menu-Item-MoreGames-Pressed.png",
    "kostrel-more-games.png",
    "More-Games-02.png",
    "More-Games-03.png",
    "More-Games-04.png",
    "More-Games-05.png",
    "Level-Editor-Pause-Background.png",
    "Menu-Item-Easy.tga",
    "Menu-Item-Easy-Blue.tga",
    "Menu-Item-Easy-Pressed.tga",
    "Menu-Item-Medium.tga",
    "Menu-Item-Medium-Pressed.tga",
    "Menu-Item-Hard.tga",
    "Menu-Item-Hard-Pressed.tga",
    "Menu-Item-Extreme.tga",
    "Menu-Item-Extreme-Pressed.tga",
    "Menu-Item-Editor.tga",
    "Menu-Item-Editor-Pressed.tga",
    "Menu-Item-Bottom-Bar.tga",
    "Menu-Item-NotificationBubble.tga",
    "LevelSelect-Background-01.png",
    "Menu-Item-Icon-Empty.tga",
    "Menu-Item-Icon-Checkpoints-01-Extra.tga",
    "Menu-Item-Icon-Checkpoints-02-Some.tga",
    "Menu-Item-Icon-Checkpoints-03-None.tga",
    "Menu-Item-Icon-Golden-Kostrel.tga",
    "Settings-Slider.tga",
    "Settings-Slider-Button.tga",
    "Menu-Item-Checkpoints-01-Extra.tga",
    "Menu-Item-Checkpoints-02-Some.tga",
    "Menu-Item-Checkpoints-03-None.tga",
    "Store-Selector-BackgroundBlue.tga",
    "Store-Selector-BackgroundBrown.tga",
    "Store-Selector-Description.tga",
    "Store-Selector-Title.tga",
    "Store-Selector-Tag-Orange.tga",
    "Store-Selector-Frame.tga",
    "vignette01bottom.png",
    "Menu-Item-Achievements.png",
    "Menu-Item-Achievements-Pressed.png",
    "Menu-Item-Leaderboards.png",
    "Menu-Item-Leaderboards-Pressed.png",
    "Menu-Item-NextLevel.tga",
    "Menu-Item-NextLevel-Pressed.tga",
    "Menu-Item-UnlockNext.tga",
    "Menu-Item-UnlockNext-Pressed.tga",
    "Menu-Item-PlayAgain.tga",
    "Menu-Item-PlayAgain-Pressed.tga",
    "Menu-Item-LevelList.tga",
    "Menu-Item-LevelList-Pressed.tga",
    "Menu-Item-Resume.tga",
    "Menu-Item-Resume-Pressed.tga",
    "Menu-Item-EditLevel.tga",
    "Menu-Item-EditLevel-Pressed.tga",
    "Menu-Item-Download.tga",
    "Menu-Item-Download-Pressed.tga",
    "Loading-01.tga",
    "Loading-02.tga",
    "Loading-03.tga",
    "Loading-04.tga",
    "Loading-05.tga",
    "Button-Twitter.tga",
    "Button-Twitter-Pressed.tga",
    "button_accelerate.tga",
    "button_accelerate_pressed.tga",
    "button_brake.tga",
    "button_brake_pressed.tga",
    "button_lean_left.tga",
    "button_lean_left_pressed.tga",
    "button_lean_right.tga",
    "button_lean_right_pressed.tga",
    "button_meter.tga",
    "Plate-NewRecord.tga",
    "Plate-Crashed.tga",
    "Level-Editor-Item-EditLevel.tga",
    "Level-Editor-Item-EditLevel-Pressed.tga",
    "Settings-Twitter.tga",
    "Settings-Blogspot.tga",
    "Settings-Facebook.tga",
    "Tutorial-Gradient-01.tga",
    "Tutorial-Gradient-02.tga",
    "le_icon_edit.png",
    "button_pause.tga",
    "button_pause_pressed.tga",
    "button_resume.tga",
    "button_restart.tga",
    "button_retry.tga",
    "button_retry_pressed.tga",
    "button_camera.tga",
    "button_camera_pressed.tga",
    "watch-replay-button-example.png",
    "watch-replays-button-example.png",
    "le_icon_delete2.png",
    "white01.png",
    "Store-Selector-Character-YoungOrvald.tga",
    "Store-Selector-Character-Zandrel.tga",
    "Store-Selector-Character-Raruvur.tga",
    "Store-Selector-Character-ZuZuvu.tga",
    "Store-Selector-Character-Raved.tga",
    "Store-Selector-Character-Vuvedavi.tga",
    // elements atlases (loadElementsAtlas), single sprites
    "smoke02.png",
    "dust01.png",
    "explosion03.png",
    "Green-Light.tga",
    "Effect-GlowYellow.tga",
    "le_barrel_01_destroyed.png",
    "le_bomb_01_destroyed.png",
    "le_checkpoint_beam.tga",
    "Minimap-Character-Zandrel.tga",
    "Minimap-Character-Raruvur.tga",
    "Minimap-Character-ZuZuvu.tga",
    "Minimap-Character-Raved.tga",
    "Minimap-Character-Vuvedavi.tga",
    "Minimap-Character-YoungOrvald.tga",
    "Minimap-Checkpoint-Red.tga",
    "Minimap-Checkpoint-Yellow.tga",
    // level cards (loadLevelCards)
    "Card-00-Tutorial.tga",
    "Card-01-Easy.tga",
    "Card-Locked-01-Easy.tga",
    "Card-02-Medium.tga",
    "Card-Locked-02-Medium.tga",
    "Card-03-Hard.tga",
    "Card-Locked-03-Hard.tga",
    "Card-04-Extreme.tga",
    "Card-Locked-04-Extreme.tga",
    "Card-Shadow.png",
    "Card-05-User.tga",
    "Card-06-UserMenu.tga",
    "Card-07-Joker-Orvald.tga",
    "Card-08-Joker-Kostrel.tga",
    "Card-10-More.png",
    "Card-Tag-Downloaded.png",
    "Card-Tag-MyLevel.png",
    "Card-Tag-NewLevel.png",
    "Card-Tag-FeaturedUserLevel.tga",
    "Card-Tag-ContestWinner.tga",
    "Button-Create.tga",
    "Button-Create-Pressed.tga",
    "Button-Download.tga",
    "Button-Download-Pressed.tga",
    // tutorial pages (loadTutorialScreens)
    "Tutorial-Screen-01.tga",
    "Tutorial-Screen-02.tga",
    // level editor (loadLevelEditorAssets); the six theme icons are consecutive
    "le_halo3.png",
    "le_halo3_norotate.png",
    "Level-Editor-Item-TestLevel.tga",
    "Level-Editor-Item-TestLevel-Pressed.tga",
    "Level-Editor-Item-Camera.tga",
    "Level-Editor-Item-Camera-Pressed.tga",
    "Level-Editor-Item-Delete.tga",
    "Level-Editor-Item-Delete-Pressed.tga",
    "Level-Editor-Item-Locations.tga",
    "Level-Editor-Item-Locations-Pressed.tga",
    "Level-Editor-Item-Texture.tga",
    "Level-Editor-Item-Texture-Pressed.tga",
    "Level-Editor-Item-SnapOff.tga",
    "Level-Editor-Item-SnapOff-Pressed.tga",
    "Level-Editor-Item-SnapOn.tga",
    "Level-Editor-Item-SnapOn-Pressed.tga",
    "Level-Editor-LevelName-InputArea.png",
    "Level-Editor-No1.png",
    "Level-Editor-No2.png",
    "Level-Editor-OK-Sign.png",
    "Level-Editor-Theme-GreenHills.tga",
    "Level-Editor-Theme-ColdMountains.tga",
    "Level-Editor-Theme-Desert.tga",
    "Level-Editor-Theme-BlueNight.tga",
    "Level-Editor-Theme-HardRocks.tga",
    "Level-Editor-Theme-Moon.tga",
    "Level-Editor-Difficulty-Easy.tga",
    "Level-Editor-Difficulty-Medium.tga",
    "Level-Editor-Difficulty-Hard.tga",
    "Level-Editor-Difficulty-Extreme.tga",
    "Level-Editor-Item-Light.tga",
    "Level-Editor-Item-Light-Pressed.tga",
    "Level-Editor-Item-LightDirection.tga",
    "Level-Editor-Item-LightHeight-Handle.tga",
    "Level-Editor-Item-LightHeight.tga",
    "Tutorial-Screen-03.tga",
    "Tutorial-Screen-04.tga",
};

// The ranges are chained from here, and each later start is computed from the one before.
constexpr int32_t kUiFirst = 0;
// Counted by hand from the table: slots 0 to 111, ending with the last store character.
constexpr int32_t kUiCount = 112;
// 0 + 112 = 112, the slot of "smoke02.png".
constexpr int32_t kElementsFirst = kUiFirst + kUiCount;
// Slots 112 to 127, up to "Minimap-Checkpoint-Yellow.tga".
constexpr int32_t kElementsCount = 16;
// 112 + 16 = 128, the slot of "Card-00-Tutorial.tga".
constexpr int32_t kCardsFirst = kElementsFirst + kElementsCount;
// Slots 128 to 151, filled by loadLevelCards from either the low or the full atlases and set back
// to the default entry by unloadLevelCards.
constexpr int32_t kCardsCount = 24;
// 128 + 24 = 152, the slot of "Tutorial-Screen-01.tga".
constexpr int32_t kTutorialFirst = kCardsFirst + kCardsCount;
// Only the first two pages, slots 152 and 153. Pages 03 and 04 stand at the end of the editor
// group, so loadTutorialScreens does not fill their slots; loadLevelEditorAssets does.
constexpr int32_t kTutorialCount = 2;
// 152 + 2 = 154, the slot of "le_halo3.png".
constexpr int32_t kEditorFirst = kTutorialFirst + kTutorialCount;
// Slots 154 to 190. The six theme icons take 174 to 179 in the order of kThemes, so theme 2, the
// desert, has its icon at 176; a name inserted among them would break that step from theme to
// icon.
constexpr int32_t kEditorCount = 37;
// 154 + 37 = 191, the number of names and the limit of both searches. It is also the first index
// without a name, so a range given to findSprites must end before it.
constexpr int32_t kNamedCount = kEditorFirst + kEditorCount;
// The sky of the theme scene loaded now (its name depends on the theme).
constexpr int32_t kThemeSky = kNamedCount;
// 192, one more than the sky's index 191. uiSprites needs at least this many elements, which
// SpriteSlots.cpp checks when it compiles.
constexpr int32_t kSlotCount = kThemeSky + 1;

// Stops the build when a name is added or dropped without its count being changed. It compares
// totals only: a name moved from one group to another passes, although every slot between the two
// places shifts.
static_assert(sizeof kNames / sizeof kNames[0] == kNamedCount);

// The slot of a named sprite; a name that is not in the table does not compile.
consteval int32_t slot(std::string_view name)
{
    // Compares whole strings, so "red01.png" gives 1 while "red01" matches nothing. The search
    // runs in the compiler, so its length costs nothing while the game runs.
    for (int32_t i = 0; i < kNamedCount; ++i)
        if (name == kNames[i])
            return i;
    // Nothing is thrown at run time: a consteval call that reaches a throw is not a constant
    // expression, so the compiler rejects it at the place of the call.
    throw "not a sprite of the screens";
}

// The same at run time: -1 for a name that is not in the table.
int32_t findSlot(const char* name);

} // namespace sprites
