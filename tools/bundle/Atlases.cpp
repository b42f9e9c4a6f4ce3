// The sprite atlases under "20/": interface, elements, cards, tutorial and
// editor sprites at the point sizes the screens lay out, the model textures
// (palettes of flat cells) of riders, bikes, mascots, themes and the menu
// scene, and the Low atlases that hold the entries of the pairs they replace
// at half size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bundle/AtlasPacker.h"
#include "tools/bundle/Bundle.h"
#include "tools/bundle/InterfaceArt.h"
#include "tools/bundle/MenuScene.h"
#include "tools/bundle/PageFormat.h"
#include "tools/bundle/Portraits.h"
#include "tools/bundle/SpriteArt.h"
#include "tools/bundle/SpriteText.h"
#include "tools/bundle/ThemeArt.h"

namespace bundle
{
namespace
{

enum class Art
{
    Fill,     // one flat colour
    Backdrop, // a stretched background gradient
    Panel,    // a nine-slice panel without text
    Button,   // a panel with its caption; "-Pressed" ones darker
    Badge,    // a round icon with a short caption
    Picture,  // a framed picture with a caption (cards, tutorial, loading)
    Bar,      // a thin bar (sliders, meters)
    Material, // a tiling prop material
    Sign,     // a wooden board with its number
    Particle, // a soft blob fading out
    Halo,     // a ring
    Sky,      // a full-screen sky gradient
    Palette,  // flat colour cells for models
};

struct Sprite
{
    std::string name; // as the game names it, extension included
    int width;
    int height;
    Art art;
};

std::string entryName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// What a player reads on the sprites whose names say little to them: the
// action of a button, the word of a plate, the keys a tutorial picture
// teaches. Pressed faces share their button's words.
const char* playerCaption(const std::string& entry)
{
    const struct
    {
        const char* entry;
        const char* text;
    } kCaptions[] = {
        {"Plate-Crashed", "CRASHED!"},
        {"Plate-NewRecord", "NEW RECORD!"},
        {"button_accelerate", "GAS"},
        {"button_brake", "BRAKE"},
        {"Menu-Item-Back", "\u25C0 BACK"},
        {"Menu-Item-NextLevel", "NEXT \u25B6"},
        {"Menu-Item-UnlockNext", "UNLOCK"},
        {"Menu-Item-PlayAgain", "AGAIN"},
        {"Menu-Item-Resume", "RESUME"},
        {"Menu-Item-LevelList", "LEVELS"},
        {"Menu-Item-EditLevel", "EDIT"},
        {"Level-Editor-Item-SnapOff", "OFF"},
        {"Level-Editor-Item-SnapOn", "ON"},
        {"Level-Editor-Difficulty-Easy", "EASY"},
        {"Level-Editor-Difficulty-Medium", "MEDIUM"},
        {"Level-Editor-Difficulty-Hard", "HARD"},
        {"Level-Editor-Difficulty-Extreme", "EXTREME"},
        {"Level-Editor-No1", "1"},
        {"Level-Editor-No2", "2"},
        {"Menu-Item-Icon-Empty", ""},
        {"Menu-Item-NotificationBubble", ""},
        {"Menu-Item-Easy-Blue", "EASY"},
        {"Menu-Item-Easy", "EASY"},
        {"Menu-Item-Medium", "MEDIUM"},
        {"Menu-Item-Hard", "HARD"},
        {"Menu-Item-Extreme", "EXTREME"},
        {"Menu-Item-Editor", "EDITOR"},
        {"Menu-Item-Download", "DOWNLOAD"},
        {"Button-Twitter", "SHARE"},
        {"Button-Create", "CREATE"},
        {"Button-Download", "DOWNLOAD"},
        {"Card-00-Tutorial", "TUTORIAL"},
        {"Card-01-Easy", "EASY"},
        {"Card-02-Medium", "MEDIUM"},
        {"Card-03-Hard", "HARD"},
        {"Card-04-Extreme", "EXTREME"},
        {"Card-Locked-01-Easy", "LOCKED"},
        {"Card-Locked-02-Medium", "LOCKED"},
        {"Card-Locked-03-Hard", "LOCKED"},
        {"Card-Locked-04-Extreme", "LOCKED"},
        {"Card-05-User", "YOUR LEVELS"},
        {"Card-06-UserMenu", "USER LEVELS"},
        {"Card-07-Joker-Orvald", "BONUS"},
        {"Card-08-Joker-Kostrel", "BONUS"},
        {"Card-10-More", "MORE LEVELS"},
        {"Card-Tag-Downloaded", "DOWNLOADED"},
        {"Card-Tag-MyLevel", "MINE"},
        {"Card-Tag-NewLevel", "NEW"},
        {"Card-Tag-FeaturedUserLevel", "FEATURED"},
        {"Card-Tag-ContestWinner", "WINNER"},
        {"kostrel-more-games", "FEATURED"},
        {"More-Games-02", "MORE GAMES"},
        {"More-Games-03", "MORE GAMES"},
        {"More-Games-04", "MORE GAMES"},
        {"More-Games-05", "MORE GAMES"},
        {"watch-replay-button-example", "WATCH REPLAY"},
        {"watch-replays-button-example", "WATCH REPLAYS"},
        {"Store-Selector-Tag-Orange", ""},
        {"Menu-ChooseRider", "CHOOSE YOUR RIDER"},
        {"Settings-Twitter", "t"},
        {"Settings-Blogspot", "B"},
        {"Settings-Facebook", "f"},
    };
    std::string button = entry;
    for (const char* suffix : {"-Pressed", "_pressed"})
        if (const size_t at = button.find(suffix); at != std::string::npos)
            button.erase(at);
    for (const auto& c : kCaptions)
        if (button == c.entry)
            return c.text;
    return nullptr;
}

// The caption a sprite shows: its own words for a player, else its name
// without the usual prefixes.
std::string caption(const std::string& entry)
{
    if (const char* text = playerCaption(entry))
        return text;
    std::string text = entry;
    for (const char* prefix : {"Level-Editor-Item-", "Level-Editor-", "Menu-Item-", "Store-Selector-",
                               "button_", "Button-", "Settings-", "Minimap-", "Card-", "Tutorial-"})
        if (text.rfind(prefix, 0) == 0)
        {
            text = text.substr(std::string(prefix).size());
            break;
        }
    const size_t pressed = text.find("-Pressed");
    if (pressed != std::string::npos)
        text.erase(pressed);
    const size_t pressedLower = text.find("_pressed");
    if (pressedLower != std::string::npos)
        text.erase(pressedLower);
    for (char& c : text)
        if (c == '-' || c == '_')
            c = ' ';
    return text;
}

// Colours a name asks for by a word in it; the rest get one of their own.
Rgba baseColour(const std::string& entry)
{
    // Families of buttons share a colour, so that a screen reads as one set.
    const struct
    {
        const char* prefix;
        Rgba colour;
    } kFamilies[] = {
        {"button_accelerate", {60, 170, 70, 255}},
        {"button_brake", {205, 55, 45, 255}},
        {"button_", {55, 95, 150, 255}},
        {"Menu-Item-Options", {60, 120, 190, 255}},
        {"Menu-Item-MoreGames", {60, 120, 190, 255}},
        {"Menu-Item-Achievements", {215, 150, 30, 255}},
        {"Menu-Item-Leaderboards", {215, 150, 30, 255}},
        {"Menu-Item-NotificationBubble", {215, 35, 40, 255}},
        {"Menu-Item-Icon-Checkpoints-01", {60, 170, 70, 255}},
        {"Menu-Item-Icon-Checkpoints-02", {50, 120, 210, 255}},
        {"Menu-Item-Icon-Checkpoints-03", {200, 60, 45, 255}},
        {"Menu-Item-Icon-Golden", {225, 170, 30, 255}},
        {"Menu-Item-Back", {90, 100, 120, 255}},
        {"Menu-Item-Checkpoints", {60, 120, 190, 255}},
        {"Plate-NewRecord", {225, 165, 30, 255}},
        {"Level-Editor-Item-", {45, 130, 140, 255}},
        {"Level-Editor-OK", {60, 170, 70, 255}},
        {"le_icon_delete", {200, 60, 45, 255}},
        {"le_icon_", {235, 130, 35, 255}},
        {"Settings-Twitter", {40, 150, 220, 255}},
        {"Settings-Blogspot", {240, 120, 30, 255}},
        {"Settings-Facebook", {60, 90, 160, 255}},
        {"Menu-Captions", {150, 100, 55, 255}},
        {"Level-Editor-Pause-Background", {232, 228, 218, 255}},
        {"Settings-Slider-Button", {205, 210, 222, 255}},
        {"explosion", {255, 150, 50, 255}},
        {"Store-Selector-Title", {60, 105, 180, 255}},
        {"Store-Selector-Description", {40, 48, 75, 255}},
        {"Store-Selector-Frame", {230, 175, 45, 255}},
        {"Menu-Item-NextLevel", {60, 170, 70, 255}},
        {"Menu-Item-Resume", {60, 170, 70, 255}},
        {"Menu-Item-UnlockNext", {225, 165, 30, 255}},
        {"Menu-Item-PlayAgain", {235, 130, 35, 255}},
        {"Menu-Item-LevelList", {60, 120, 190, 255}},
        {"Menu-Item-EditLevel", {45, 130, 140, 255}},
        {"Menu-Item-Download", {60, 120, 190, 255}},
        {"Button-Twitter", {40, 150, 220, 255}},
        {"Button-Create", {45, 150, 120, 255}},
        {"Button-Download", {60, 120, 190, 255}},
        {"watch-replay", {235, 130, 35, 255}},
        {"Card-00", {125, 90, 200, 255}},
        {"Card-05", {40, 150, 160, 255}},
        {"Card-06", {40, 150, 160, 255}},
        {"Card-07", {225, 150, 40, 255}},
        {"Card-08", {225, 150, 40, 255}},
        {"Card-10", {90, 100, 180, 255}},
        {"Card-Tag-NewLevel", {215, 60, 50, 255}},
        {"Card-Tag-MyLevel", {45, 150, 120, 255}},
        {"Card-Tag-Downloaded", {60, 120, 190, 255}},
        {"Card-Tag-Featured", {225, 150, 40, 255}},
        {"Card-Tag-Contest", {225, 150, 40, 255}},
    };
    for (const auto& f : kFamilies)
        if (entry.rfind(f.prefix, 0) == 0)
            return f.colour;
    // A locked card keeps the colour of its difficulty, dimmed by the card.
    const struct
    {
        const char* word;
        Rgba colour;
    } kWords[] = {
        {"Crashed", {200, 50, 40, 255}},  {"Wood", {150, 100, 55, 255}},    {"Rock-01", {130, 130, 125, 255}},
        {"Rock-02", {110, 95, 80, 255}},  {"Ice", {170, 215, 240, 255}},    {"Dynamic", {220, 140, 40, 255}},
        {"destroyed", {60, 55, 50, 255}}, {"Red", {210, 40, 40, 255}},      {"Yellow", {235, 200, 40, 255}},
        {"Blue", {50, 110, 210, 255}},    {"Brown", {130, 85, 50, 255}},    {"Green", {60, 190, 80, 255}},
        {"Easy", {70, 170, 80, 255}},     {"Medium", {60, 120, 200, 255}},  {"Hard", {200, 110, 40, 255}},
        {"Extreme", {190, 40, 60, 255}},  {"Locked", {110, 110, 120, 255}},
    };
    for (const auto& w : kWords)
        if (entry.find(w.word) != std::string::npos)
            return w.colour;
    return nameColour(caption(entry));
}

bool isDifficultyTab(const std::string& entry)
{
    for (const char* tab : {"Menu-Item-Easy", "Menu-Item-Medium", "Menu-Item-Hard", "Menu-Item-Extreme"})
        if (entry.rfind(tab, 0) == 0)
            return true;
    return false;
}

SpriteImage draw(const Sprite& sprite)
{
    const std::string entry = entryName(sprite.name);
    const bool pressed = entry.find("ressed") != std::string::npos;
    const Rgba base = baseColour(entry);
    const Rgba white{255, 255, 255, 255};
    SpriteImage s = solidSprite(entry, sprite.width, sprite.height, Rgba{0, 0, 0, 0});
    if (drawRiderPicture(entry, s))
        return s;
    const int w = sprite.width, h = sprite.height;
    if (entry == "Menu-Captions")
        return menuCaptions(w, h);
    if (entry == "Menu-ChooseRider")
        return chooseRiderRibbon(w, h);
    switch (sprite.art)
    {
    case Art::Fill:
        s = solidSprite(entry, w, h,
                        entry == "black"   ? Rgba{0, 0, 0, 255}
                        : entry == "red01" ? Rgba{220, 30, 30, 255}
                                           : white);
        break;
    case Art::Backdrop:
        if (entry.find("vignette") != std::string::npos)
            verticalGradient(s, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 200});
        else if (entry.find("Gradient") != std::string::npos)
            // Multiplied over the scene behind the end screens and the first
            // levels' hints: dark enough under the text, a little lighter at the top.
            verticalGradient(s, Rgba{50, 50, 50, 190}, Rgba{0, 0, 0, 235});
        else
            verticalGradient(s, darker(base, -30), darker(base, 40));
        break;
    case Art::Panel:
        if (entry.rfind("Minimap-Checkpoint", 0) == 0)
        {
            // A flag on the progress bar, its pole as tall as the mark, bold
            // over a dark rim: the bar draws it at under half its size.
            const float x = -float(h - w) / 2 + 1.0f, y = 2.0f, side = float(h) - 4.0f;
            drawIcon(s, Icon::Flag, Rgba{20, 20, 25, 230}, x, y, side, 3.0f);
            drawIcon(s, Icon::Flag, base, x, y, side, 1.0f);
            break;
        }
        if (entry.find("InputArea") != std::string::npos)
        {
            // A text field for white words: dark, set into the panel under a light rim.
            buttonFace(s, Rgba{150, 155, 170, 255}, float(h) / 4.0f, true);
            fillDistance(
                s, 0, 0, float(w), float(h),
                [&](float x, float y)
                { return roundedBoxDistance(x, y, 3, 3, float(w) - 3, float(h) - 3, float(h) / 5.0f); },
                Rgba{38, 42, 58, 255});
            break;
        }
        buttonFace(s, base, float(std::min(w, h)) / 5.0f, false);
        if (entry.find("Frame") != std::string::npos)
        {
            // The chooser's frame goes around the rider standing in it: clear inside.
            const int border = std::min(w, h) / 12;
            for (int y = border; y < h - border; ++y)
                for (int x = border; x < w - border; ++x)
                    s.rgba[(size_t(y) * w + x) * 4 + 3] = 0;
        }
        break;
    case Art::Button:
        if (const std::string selector = "Menu-Item-Checkpoints-"; entry.rfind(selector, 0) == 0)
        {
            checkpointSelector(s, std::stoi(entry.substr(selector.size())) - 1);
            break;
        }
        buttonFace(s, pressed ? darker(base, 10) : base, float(std::min(w, h)) / 4.0f, pressed);
        if (isDifficultyTab(entry))
            // Words in the top third: on the main menu the row shows only
            // that much above the bar's strip, and the level select writes
            // its percentages under them.
            buttonWords(s, caption(entry), base, pressed, w / 10, h / 32, w - w / 5, h * 5 / 16);
        else if (entry == "Plate-NewRecord")
            // Words in the top half: the new time is written over the lower half.
            buttonWords(s, caption(entry), base, pressed, w / 10, h / 12, w - w / 5, h * 2 / 5);
        else
            buttonWords(s, caption(entry), base, pressed, w / 12, h / 6, w - w / 6, h - 2 * (h / 6));
        break;
    case Art::Badge:
        if (entry == "Menu-Item-Icon-Empty")
        {
            // An empty slot for a medal not earned yet.
            fillDistance(
                s, 0, 0, float(w), float(h),
                [&](float x, float y)
                { return discDistance(x, y, float(w) / 2, float(h) / 2, float(w) / 2 - 1); },
                Rgba{20, 20, 30, 110});
            ring(s, Rgba{230, 230, 235, 200}, float(w) / 2.0f - 2.5f, 2.5f);
            break;
        }
        if (const Icon icon = iconFor(entry); icon != Icon::None)
        {
            const char* own = playerCaption(entry);
            badgeFace(s, base, pressed, icon, own ? own : "");
        }
        else
            badgeFace(s, base, pressed, Icon::None, caption(entry));
        break;
    case Art::Picture:
        if (isThemePreview(entry))
        {
            s = themePreview(entry, w, h);
            break;
        }
        if (entry.rfind("Loading-", 0) == 0)
        {
            ridingPicture(s, std::stoi(entry.substr(8)) - 1);
            break;
        }
        if (entry.rfind("Card-", 0) == 0)
        {
            cardFace(s, entry, caption(entry), base);
            break;
        }
        if (entry == "kostrel-more-games")
        {
            featuredCard(s);
            break;
        }
        if (entry.rfind("More-Games-", 0) == 0)
        {
            captionedPicture(s, std::stoi(entry.substr(11)) - 1, caption(entry));
            break;
        }
        if (entry.rfind("Tutorial-Screen-", 0) == 0)
        {
            tutorialPicture(s, std::stoi(entry.substr(16)));
            break;
        }
        buttonFace(s, base, float(std::min(w, h)) / 10.0f, false);
        buttonWords(s, caption(entry), base, false, w / 10, h / 4, w - w / 5, h / 2);
        break;
    case Art::Bar:
        if (entry.rfind("Button-", 0) == 0)
            buttonFace(s, pressed ? darker(base, 10) : base, float(h) / 2.0f, pressed);
        else if (entry == "Menu-Item-Bottom-Bar")
            bottomBarStrip(s);
        else
            // A groove for sliders and meters.
            buttonFace(s, Rgba{95, 105, 125, 230}, float(std::min(w, h)) / 2.0f, true);
        break;
    case Art::Material:
        s = propMaterial(entry, w, h);
        break;
    case Art::Sign:
        s = solidSprite(entry, w, h, Rgba{150, 100, 55, 255});
        stripes(s, 24, 40);
        panel(s, Rgba{250, 240, 210, 255}, Rgba{90, 60, 30, 255}, w / 8);
        label(s, entry.substr(entry.size() - 2), Rgba{60, 40, 20, 255}, w / 5, h / 4, w - 2 * (w / 5), h / 2);
        break;
    case Art::Particle:
        if (entry == "Card-Shadow")
        {
            // Stretched a little beyond its card: dark under the card, fading out past its edges.
            const float fade = float(w) * 0.07f;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const float d = roundedBoxDistance(float(x) + 0.5f, float(y) + 0.5f, 0, 0, float(w),
                                                       float(h), fade * 1.5f);
                    const float t = std::clamp(-d / fade, 0.0f, 1.0f);
                    blendPixel(s, x, y, Rgba{0, 0, 0, 150}, t * t);
                }
            break;
        }
        softBlob(s, entry.find("smoke") != std::string::npos || entry.find("dust") != std::string::npos
                        ? Rgba{200, 200, 200, 255}
                        : darker(base, -40));
        break;
    case Art::Halo:
    {
        // The world draws a halo over 2 s by its size in points, s its scale
        // (1.2 to 1.35 times the camera's zoom); the editor takes a press as
        // a turn within 0.7 m of 2.25 s metres from the element, so that is
        // where the ring is painted: 225 of the 256 points out from the centre.
        const Rgba halo{120, 220, 255, 230};
        const float radius = float(w) / 2.0f * 225.0f / 256.0f;
        ring(s, halo, radius, 6.0f);
        if (entry.find("norotate") != std::string::npos)
            break;
        // The turning halo carries arrow heads running round it, clockwise.
        for (const float angle : {0.25f * 3.14159265f, 1.25f * 3.14159265f})
        {
            const float cx = float(w) / 2 + radius * std::cos(angle),
                        cy = float(h) / 2 + radius * std::sin(angle);
            const float tx = -std::sin(angle), ty = std::cos(angle); // along the ring
            const float nx = std::cos(angle), ny = std::sin(angle);  // out of the ring
            fillPolygon(s,
                        {{cx + tx * 12, cy + ty * 12},
                         {cx - tx * 6 + nx * 10, cy - ty * 6 + ny * 10},
                         {cx - tx * 6 - nx * 10, cy - ty * 6 - ny * 10}},
                        halo);
        }
        break;
    }
    case Art::Sky:
        s = themeSky(entry, w, h);
        break;
    case Art::Palette:
        s = paletteSprite(entry);
        break;
    }
    return s;
}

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
    std::vector<SpriteImage> out;
    for (const std::vector<Sprite>* set : sets)
        for (const Sprite& sprite : *set)
            out.push_back(halfSize(draw(sprite)));
    return out;
}

const std::vector<Sprite> kUi = {
    {"black.png", 8, 8, Art::Fill},
    {"red01.png", 8, 8, Art::Fill},
    {"white01.png", 8, 8, Art::Fill},
    {"Leaderboards-Background.tga", 128, 128, Art::Backdrop},
    {"Level-Editor-Pause-Background.png", 128, 128, Art::Panel},
    {"LevelSelect-Background-01.png", 256, 192, Art::Backdrop},
    {"vignette01bottom.png", 256, 192, Art::Backdrop},
    {"Tutorial-Gradient-01.tga", 256, 192, Art::Backdrop},
    {"Tutorial-Gradient-02.tga", 256, 192, Art::Backdrop},
    {"Store-Selector-BackgroundBlue.tga", 64, 64, Art::Panel},
    {"Store-Selector-BackgroundBrown.tga", 64, 64, Art::Panel},
    {"Store-Selector-Description.tga", 64, 64, Art::Panel},
    {"Store-Selector-Title.tga", 64, 64, Art::Panel},
};

// The interface's two big pages are loaded together, so their entries may sit
// on either: the loading pictures go with the menu's here, which lets the
// race's page fit 2048 x 512.
const std::vector<Sprite> kUi2 = {
    {"Button-Blue-Thick.png", 192, 64, Art::Bar},
    {"Button-Blue-Thick-Pressed.png", 192, 64, Art::Bar},
    {"Button-Blue-Thin.png", 192, 48, Art::Bar},
    {"Button-Blue-Thin-Pressed.png", 192, 48, Art::Bar},
    {"Menu-Item-Back.tga", 120, 80, Art::Button},
    {"Menu-Item-Back-Pressed.tga", 120, 80, Art::Button},
    {"Menu-Item-Options.tga", 96, 96, Art::Badge},
    {"Menu-Item-Options-Pressed.tga", 96, 96, Art::Badge},
    {"Menu-Item-MoreGames.png", 96, 96, Art::Badge},
    {"Menu-Item-MoreGames-Pressed.png", 96, 96, Art::Badge},
    {"Menu-Item-Achievements.png", 96, 96, Art::Badge},
    {"Menu-Item-Achievements-Pressed.png", 96, 96, Art::Badge},
    {"Menu-Item-Leaderboards.png", 96, 96, Art::Badge},
    {"Menu-Item-Leaderboards-Pressed.png", 96, 96, Art::Badge},
    {"kostrel-more-games.png", 200, 150, Art::Picture},
    {"More-Games-02.png", 200, 150, Art::Picture},
    {"More-Games-03.png", 200, 150, Art::Picture},
    {"More-Games-04.png", 200, 150, Art::Picture},
    {"More-Games-05.png", 200, 150, Art::Picture},
    {"Menu-Item-Easy.tga", 180, 72, Art::Button},
    {"Menu-Item-Easy-Blue.tga", 180, 72, Art::Button},
    {"Menu-Item-Easy-Pressed.tga", 180, 72, Art::Button},
    {"Menu-Item-Medium.tga", 180, 72, Art::Button},
    {"Menu-Item-Medium-Pressed.tga", 180, 72, Art::Button},
    {"Menu-Item-Hard.tga", 180, 72, Art::Button},
    {"Menu-Item-Hard-Pressed.tga", 180, 72, Art::Button},
    {"Menu-Item-Extreme.tga", 180, 72, Art::Button},
    {"Menu-Item-Extreme-Pressed.tga", 180, 72, Art::Button},
    {"Menu-Item-Editor.tga", 180, 72, Art::Button},
    {"Menu-Item-Editor-Pressed.tga", 180, 72, Art::Button},
    {"Menu-Item-Bottom-Bar.tga", 920, 24, Art::Bar},
    {"Menu-Item-NotificationBubble.tga", 40, 40, Art::Badge},
    {"Menu-Item-Icon-Empty.tga", 44, 44, Art::Badge},
    {"Menu-Item-Icon-Checkpoints-01-Extra.tga", 44, 44, Art::Badge},
    {"Menu-Item-Icon-Checkpoints-02-Some.tga", 44, 44, Art::Badge},
    {"Menu-Item-Icon-Checkpoints-03-None.tga", 44, 44, Art::Badge},
    {"Menu-Item-Icon-Golden-Kostrel.tga", 44, 44, Art::Badge},
    {"Settings-Slider.tga", 400, 24, Art::Bar},
    {"Settings-Slider-Button.tga", 40, 48, Art::Panel},
    {"Menu-Item-Checkpoints-01-Extra.tga", 360, 72, Art::Button},
    {"Menu-Item-Checkpoints-02-Some.tga", 360, 72, Art::Button},
    {"Menu-Item-Checkpoints-03-None.tga", 360, 72, Art::Button},
    {"Store-Selector-Tag-Orange.tga", 128, 40, Art::Button},
    {"Store-Selector-Frame.tga", 240, 300, Art::Panel},
    {"Store-Selector-Character-YoungOrvald.tga", 320, 400, Art::Picture},
    {"Store-Selector-Character-Zandrel.tga", 320, 400, Art::Picture},
    {"Store-Selector-Character-Raruvur.tga", 320, 400, Art::Picture},
    {"Store-Selector-Character-ZuZuvu.tga", 320, 400, Art::Picture},
    {"Store-Selector-Character-Raved.tga", 320, 400, Art::Picture},
    {"Store-Selector-Character-Vuvedavi.tga", 320, 400, Art::Picture},
    {"Loading-01.tga", 360, 180, Art::Picture},
    {"Loading-02.tga", 360, 180, Art::Picture},
    {"Loading-03.tga", 360, 180, Art::Picture},
    {"Loading-04.tga", 360, 180, Art::Picture},
    {"Loading-05.tga", 360, 180, Art::Picture},
};

const std::vector<Sprite> kUi3 = {
    {"Menu-Item-NextLevel.tga", 160, 100, Art::Button},
    {"Menu-Item-NextLevel-Pressed.tga", 160, 100, Art::Button},
    {"Menu-Item-UnlockNext.tga", 160, 100, Art::Button},
    {"Menu-Item-UnlockNext-Pressed.tga", 160, 100, Art::Button},
    {"Menu-Item-PlayAgain.tga", 160, 100, Art::Button},
    {"Menu-Item-PlayAgain-Pressed.tga", 160, 100, Art::Button},
    {"Menu-Item-LevelList.tga", 160, 100, Art::Button},
    {"Menu-Item-LevelList-Pressed.tga", 160, 100, Art::Button},
    {"Menu-Item-Resume.tga", 160, 100, Art::Button},
    {"Menu-Item-Resume-Pressed.tga", 160, 100, Art::Button},
    {"Menu-Item-EditLevel.tga", 160, 100, Art::Button},
    {"Menu-Item-EditLevel-Pressed.tga", 160, 100, Art::Button},
    {"Menu-Item-Download.tga", 200, 72, Art::Button},
    {"Menu-Item-Download-Pressed.tga", 200, 72, Art::Button},
    {"Button-Twitter.tga", 200, 72, Art::Button},
    {"Button-Twitter-Pressed.tga", 200, 72, Art::Button},
    {"button_accelerate.tga", 140, 140, Art::Badge},
    {"button_accelerate_pressed.tga", 140, 140, Art::Badge},
    {"button_brake.tga", 140, 140, Art::Badge},
    {"button_brake_pressed.tga", 140, 140, Art::Badge},
    {"button_lean_left.tga", 140, 140, Art::Badge},
    {"button_lean_left_pressed.tga", 140, 140, Art::Badge},
    {"button_lean_right.tga", 140, 140, Art::Badge},
    {"button_lean_right_pressed.tga", 140, 140, Art::Badge},
    {"button_meter.tga", 500, 24, Art::Bar},
    {"button_pause.tga", 96, 96, Art::Badge},
    {"button_pause_pressed.tga", 96, 96, Art::Badge},
    {"button_resume.tga", 96, 96, Art::Badge},
    {"button_restart.tga", 96, 96, Art::Badge},
    {"button_retry.tga", 96, 96, Art::Badge},
    {"button_retry_pressed.tga", 96, 96, Art::Badge},
    {"button_camera.tga", 96, 96, Art::Badge},
    {"button_camera_pressed.tga", 96, 96, Art::Badge},
    {"Level-Editor-Item-EditLevel.tga", 96, 96, Art::Badge},
    {"Level-Editor-Item-EditLevel-Pressed.tga", 96, 96, Art::Badge},
    {"Plate-NewRecord.tga", 300, 120, Art::Button},
    {"Plate-Crashed.tga", 400, 140, Art::Button},
    {"Settings-Twitter.tga", 64, 64, Art::Badge},
    {"Settings-Blogspot.tga", 64, 64, Art::Badge},
    {"Settings-Facebook.tga", 64, 64, Art::Badge},
    {"le_icon_edit.png", 64, 64, Art::Badge},
    {"le_icon_delete2.png", 64, 64, Art::Badge},
    {"watch-replay-button-example.png", 220, 110, Art::Button},
    {"watch-replays-button-example.png", 220, 110, Art::Button},
};

std::vector<Sprite> signs()
{
    std::vector<Sprite> out;
    for (int i = 1; i <= 25; ++i)
        out.push_back({(i < 10 ? "Sign-0" : "Sign-") + std::to_string(i) + ".tga", 128, 128, Art::Sign});
    out.push_back({"Elements-Palette.png", 256, 256, Art::Palette});
    return out;
}

const std::vector<Sprite> kElements = {
    {"Material-Wood-01.png", 128, 128, Art::Material},
    {"Material-Rock-01.png", 128, 128, Art::Material},
    {"Material-Rock-02.png", 128, 128, Art::Material},
    {"Material-Ice-01.png", 128, 128, Art::Material},
    {"Material-Dynamic-01.png", 128, 128, Art::Material},
    {"smoke02.png", 64, 64, Art::Particle},
    {"dust01.png", 64, 64, Art::Particle},
    {"explosion03.png", 64, 64, Art::Particle},
    {"Green-Light.tga", 64, 64, Art::Particle},
    {"Effect-GlowYellow.tga", 64, 64, Art::Particle},
    {"le_barrel_01_destroyed.png", 128, 128, Art::Material},
    {"le_bomb_01_destroyed.png", 128, 128, Art::Material},
    {"le_checkpoint_beam.tga", 32, 128, Art::Backdrop},
    {"Minimap-Character-Zandrel.tga", 64, 64, Art::Badge},
    {"Minimap-Character-Raruvur.tga", 64, 64, Art::Badge},
    {"Minimap-Character-ZuZuvu.tga", 64, 64, Art::Badge},
    {"Minimap-Character-Raved.tga", 64, 64, Art::Badge},
    {"Minimap-Character-Vuvedavi.tga", 64, 64, Art::Badge},
    {"Minimap-Character-YoungOrvald.tga", 64, 64, Art::Badge},
    {"Minimap-Checkpoint-Red.tga", 32, 48, Art::Panel},
    {"Minimap-Checkpoint-Yellow.tga", 32, 48, Art::Panel},
};

const std::vector<Sprite> kCards = {
    {"Card-00-Tutorial.tga", 276, 400, Art::Picture},
    {"Card-01-Easy.tga", 276, 400, Art::Picture},
    {"Card-Locked-01-Easy.tga", 276, 400, Art::Picture},
    {"Card-02-Medium.tga", 276, 400, Art::Picture},
    {"Card-Locked-02-Medium.tga", 276, 400, Art::Picture},
    {"Card-03-Hard.tga", 276, 400, Art::Picture},
    {"Card-Locked-03-Hard.tga", 276, 400, Art::Picture},
    {"Card-04-Extreme.tga", 276, 400, Art::Picture},
    {"Card-Locked-04-Extreme.tga", 276, 400, Art::Picture},
    {"Card-05-User.tga", 276, 400, Art::Picture},
    {"Card-07-Joker-Orvald.tga", 276, 400, Art::Picture},
    {"Card-08-Joker-Kostrel.tga", 276, 400, Art::Picture},
    {"Card-10-More.png", 276, 400, Art::Picture},
    {"Card-06-UserMenu.tga", 300, 434, Art::Picture},
};

const std::vector<Sprite> kCards2 = {
    {"Card-Shadow.png", 128, 128, Art::Particle},
    {"Card-Tag-Downloaded.png", 120, 48, Art::Button},
    {"Card-Tag-MyLevel.png", 120, 48, Art::Button},
    {"Card-Tag-NewLevel.png", 120, 48, Art::Button},
    {"Card-Tag-FeaturedUserLevel.tga", 120, 48, Art::Button},
    {"Card-Tag-ContestWinner.tga", 120, 48, Art::Button},
    {"Button-Create.tga", 220, 90, Art::Button},
    {"Button-Create-Pressed.tga", 220, 90, Art::Button},
    {"Button-Download.tga", 220, 90, Art::Button},
    {"Button-Download-Pressed.tga", 220, 90, Art::Button},
};

const std::vector<Sprite> kTutorial = {
    {"Tutorial-Screen-01.tga", 360, 270, Art::Picture},
    {"Tutorial-Screen-02.tga", 360, 270, Art::Picture},
};

const std::vector<Sprite> kEditor = {
    {"le_halo3.png", 256, 256, Art::Halo},
    {"le_halo3_norotate.png", 256, 256, Art::Halo},
    {"Level-Editor-Item-TestLevel.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-TestLevel-Pressed.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Camera.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Camera-Pressed.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Delete.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Delete-Pressed.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Locations.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Locations-Pressed.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Texture.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Texture-Pressed.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-SnapOff.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-SnapOff-Pressed.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-SnapOn.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-SnapOn-Pressed.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Light.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-Light-Pressed.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-LightDirection.tga", 90, 90, Art::Badge},
    {"Level-Editor-Item-LightHeight.tga", 40, 200, Art::Bar},
    {"Level-Editor-Item-LightHeight-Handle.tga", 40, 40, Art::Panel},
    {"Level-Editor-LevelName-InputArea.png", 480, 64, Art::Panel},
    {"Level-Editor-No1.png", 80, 80, Art::Badge},
    {"Level-Editor-No2.png", 80, 80, Art::Badge},
    {"Level-Editor-OK-Sign.png", 96, 96, Art::Badge},
    {"Level-Editor-Theme-GreenHills.tga", 140, 100, Art::Picture},
    {"Level-Editor-Theme-ColdMountains.tga", 140, 100, Art::Picture},
    {"Level-Editor-Theme-Desert.tga", 140, 100, Art::Picture},
    {"Level-Editor-Theme-BlueNight.tga", 140, 100, Art::Picture},
    {"Level-Editor-Theme-HardRocks.tga", 140, 100, Art::Picture},
    {"Level-Editor-Theme-Moon.tga", 140, 100, Art::Picture},
    {"Level-Editor-Difficulty-Easy.tga", 160, 60, Art::Button},
    {"Level-Editor-Difficulty-Medium.tga", 160, 60, Art::Button},
    {"Level-Editor-Difficulty-Hard.tga", 160, 60, Art::Button},
    {"Level-Editor-Difficulty-Extreme.tga", 160, 60, Art::Button},
    {"Tutorial-Screen-03.tga", 340, 260, Art::Picture},
    {"Tutorial-Screen-04.tga", 340, 260, Art::Picture},
};

const std::vector<Sprite> kMenuScene = {
    {"Menu-Scene-Palette.png", 256, 256, Art::Palette},
    {"Menu-Captions.png", 512, 128, Art::Button},
    {"Menu-ChooseRider.png", 384, 64, Art::Button},
};

struct ModelAtlas
{
    const char* atlas;
    std::vector<Sprite> sprites;
};

const std::vector<ModelAtlas> kModelAtlases = {
    {"20/Kostrel", {{"Kostrel-Skin.png", 256, 256, Art::Palette}}},
    {"20/YoungKostrel", {{"YoungKostrel-Skin.png", 256, 256, Art::Palette}}},
    {"20/Skull", {{"Skull-Skin.png", 256, 256, Art::Palette}}},
    {"20/BikeWheelAtlas", {{"Bike-Wheel.png", 256, 256, Art::Palette}}},
    {"20/YoungOrvaldAndBikeAtlas", {{"Rider-YoungOrvald.png", 256, 256, Art::Palette}}},
    {"20/ZandrelAndBikeAtlas", {{"Rider-Zandrel.png", 256, 256, Art::Palette}}},
    {"20/RaruvurAndBikeAtlas", {{"Rider-Raruvur.png", 256, 256, Art::Palette}}},
    {"20/RavedAndBikeAtlas", {{"Rider-Raved.png", 256, 256, Art::Palette}}},
    {"20/VuvedaviAndBikeAtlas", {{"Rider-Vuvedavi.png", 256, 256, Art::Palette}}},
    {"20/ZuZuvuAndBikeAtlas", {{"Rider-ZuZuvu.png", 256, 256, Art::Palette}}},
    {"20/MainMenuCharactersAndBikesAtlas", {{"Menu-Characters-Palette.png", 256, 256, Art::Palette}}},
    {"20/ThemeGreenHillsAtlas",
     {{"Theme-GreenHills-Sky.png", 512, 512, Art::Sky},
      {"Theme-GreenHills-Clouds.png", 256, 256, Art::Sky},
      {"Theme-GreenHills-Palette.png", 256, 256, Art::Palette}}},
    {"20/ThemeColdMountainsAtlas",
     {{"ColdMountains-Sky.png", 512, 512, Art::Sky},
      {"Theme-ColdMountains-Clouds.png", 256, 256, Art::Sky},
      {"Theme-ColdMountains-Palette.png", 256, 256, Art::Palette}}},
    {"20/ThemeDesertAtlas",
     {{"Desert-Sky.png", 512, 512, Art::Sky},
      {"Theme-Desert-Clouds.png", 256, 256, Art::Sky},
      {"Theme-Desert-Palette.png", 256, 256, Art::Palette}}},
    {"20/ThemeBlueNightAtlas",
     {{"BlueNight-Sky.png", 512, 512, Art::Sky},
      {"Theme-BlueNight-Clouds.png", 256, 256, Art::Sky},
      {"Theme-BlueNight-Palette.png", 256, 256, Art::Palette}}},
    {"20/ThemeHardRocksAtlas",
     {{"HardRocks-Sky.png", 512, 512, Art::Sky},
      {"Theme-HardRocks-Clouds.png", 256, 256, Art::Sky},
      {"Theme-HardRocks-Palette.png", 256, 256, Art::Palette}}},
    {"20/ThemeMoonAtlas",
     {{"Moon-Sky.png", 512, 512, Art::Sky},
      {"Theme-Moon-Clouds.png", 256, 256, Art::Sky},
      {"Theme-Moon-Palette.png", 256, 256, Art::Palette}}},
};

} // namespace

// A contact sheet for people judging the art: every sprite of the sets,
// shrunk to fit its cell over a checker that shows its transparency, with
// its entry name beneath.
void writeSheet(const std::filesystem::path& file, std::initializer_list<const std::vector<Sprite>*> sets)
{
    constexpr int kCellW = 220, kCellH = 190, kPicture = 160, kColumns = 8;
    std::vector<SpriteImage> sprites;
    for (const std::vector<Sprite>* set : sets)
        for (const Sprite& sprite : *set)
            sprites.push_back(draw(sprite));
    const int rows = (int(sprites.size()) + kColumns - 1) / kColumns;
    SpriteImage sheet = solidSprite("sheet", kColumns * kCellW, rows * kCellH, Rgba{40, 40, 44, 255});
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        const SpriteImage& sp = sprites[i];
        const int cx = int(i % kColumns) * kCellW, cy = int(i / kColumns) * kCellH;
        const float scale = std::min(1.0f, float(kPicture) / float(std::max(sp.width, sp.height)));
        const int w = std::max(1, int(float(sp.width) * scale)),
                  h = std::max(1, int(float(sp.height) * scale));
        const int ox = cx + (kCellW - w) / 2, oy = cy + 6 + (kPicture - h) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const bool light = ((x / 8) + (y / 8)) % 2 == 0;
                fillRect(sheet, ox + x, oy + y, 1, 1,
                         light ? Rgba{150, 150, 150, 255} : Rgba{110, 110, 110, 255});
                const int sx = std::min(sp.width - 1, int(float(x) / scale));
                const int sy = std::min(sp.height - 1, int(float(y) / scale));
                const std::uint8_t* q = &sp.rgba[(size_t(sy) * sp.width + sx) * 4];
                fillRect(sheet, ox + x, oy + y, 1, 1, Rgba{q[0], q[1], q[2], q[3]});
            }
        TextStyle name;
        name.colour = Rgba{235, 235, 235, 255};
        name.weight = TextWeight::CondensedBold;
        name.maxLineHeight = 16.0f;
        drawText(sheet, sp.name, name, cx + 2, cy + kPicture + 8, kCellW - 4, 20);
    }
    std::filesystem::create_directories(file.parent_path());
    writePage(file.parent_path() / file.stem(), sheet.width, sheet.height, sheet.rgba, PageFormat::Rgba8);
}

void writeAtlases(const BundlePaths& paths)
{
    const std::vector<Sprite> kSigns = signs();
    const std::filesystem::path art = paths.out.parent_path() / "art";
    writeSheet(art / "sheet-interface.png", {&kUi, &kUi2, &kUi3});
    writeSheet(art / "sheet-elements.png", {&kElements, &kSigns});
    writeSheet(art / "sheet-cards.png", {&kCards, &kCards2, &kTutorial});
    writeSheet(art / "sheet-editor.png", {&kEditor, &kMenuScene});
    std::vector<Sprite> modelTextures;
    for (const ModelAtlas& m : kModelAtlases)
        modelTextures.insert(modelTextures.end(), m.sprites.begin(), m.sprites.end());
    writeSheet(art / "sheet-models.png", {&modelTextures});
    writeAtlas(paths.out, "20/ButtonsAndUIAtlas", drawAll(kUi));
    writeAtlas(paths.out, "20/ButtonsAndUIAtlas2", drawAll(kUi2), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/ButtonsAndUIAtlas3", drawAll(kUi3), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/ButtonsAndUIAtlas3Low", halved({&kUi2, &kUi3}));
    writeAtlas(paths.out, "20/ElementsAndSpritesAtlas", drawAll(kElements));
    writeAtlas(paths.out, "20/ElementsAndSpritesAtlas2", drawAll(kSigns));
    writeAtlas(paths.out, "20/ElementsAndSpritesAtlasLow", halved({&kElements, &kSigns}));
    writeAtlas(paths.out, "20/CardsAtlas", drawAll(kCards));
    writeAtlas(paths.out, "20/CardsAtlas2", drawAll(kCards2));
    writeAtlas(paths.out, "20/CardsAtlasLow", halved({&kCards, &kCards2}));
    writeAtlas(paths.out, "20/TutorialAtlas", drawAll(kTutorial), PageStorage::SmallestDithered);
    writeAtlas(paths.out, "20/LevelEditorAtlas", drawAll(kEditor));
    writeAtlas(paths.out, "20/MainMenuSceneAtlas", drawAll(kMenuScene));
    writeAtlas(paths.out, "20/MainMenuSceneAtlasLow", halved({&kMenuScene}));
    for (const ModelAtlas& m : kModelAtlases)
        writeAtlas(paths.out, m.atlas, drawAll(m.sprites));
}

} // namespace bundle
