// The looks of the atlas sprites: what a player reads on them, the colours
// their families share, and one painter for each kind of face.
#include "tools/bundle/SpriteLooks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/bundle/InterfaceArt.h"
#include "tools/bundle/MenuScene.h"
#include "tools/bundle/Portraits.h"
#include "tools/bundle/SpriteArt.h"
#include "tools/bundle/SpriteText.h"
#include "tools/bundle/ThemeArt.h"

namespace bundle::looks
{
namespace
{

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
        {"Card-Tag-Downloaded", "DOWN-\nLOADED"},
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

bool pressed(const SpriteImage& s)
{
    return s.name.find("ressed") != std::string::npos;
}

// The entry's number after a prefix, as in "Loading-03".
int numberAfter(const SpriteImage& s, size_t prefixLength)
{
    return std::stoi(s.name.substr(prefixLength));
}

void fill(SpriteImage& s, Rgba colour)
{
    s = solidSprite(s.name, s.width, s.height, colour);
}

// The words of a button in the box (x, y, w, h) over its face.
void wordedButton(SpriteImage& s, int x, int y, int w, int h)
{
    const Rgba base = baseColour(s.name);
    const bool down = pressed(s);
    buttonFace(s, down ? darker(base, 10) : base, float(std::min(s.width, s.height)) / 4.0f, down);
    buttonWords(s, caption(s.name), base, down, x, y, w, h);
}

} // namespace

void black(SpriteImage& s)
{
    fill(s, Rgba{0, 0, 0, 255});
}

void red(SpriteImage& s)
{
    fill(s, Rgba{220, 30, 30, 255});
}

void white(SpriteImage& s)
{
    fill(s, Rgba{255, 255, 255, 255});
}

void backdrop(SpriteImage& s)
{
    const Rgba base = baseColour(s.name);
    verticalGradient(s, darker(base, -30), darker(base, 40));
}

void vignette(SpriteImage& s)
{
    verticalGradient(s, Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 200});
}

void shadeGradient(SpriteImage& s)
{
    // Multiplied over the scene behind the end screens and the first
    // levels' hints: dark enough under the text, a little lighter at the top.
    verticalGradient(s, Rgba{50, 50, 50, 190}, Rgba{0, 0, 0, 235});
}

void panelFace(SpriteImage& s)
{
    buttonFace(s, baseColour(s.name), float(std::min(s.width, s.height)) / 5.0f, false);
}

void riderFrame(SpriteImage& s)
{
    panelFace(s);
    // The chooser's frame goes around the rider standing in it: clear inside.
    const int w = s.width, h = s.height;
    const int border = std::min(w, h) / 12;
    for (int y = border; y < h - border; ++y)
        for (int x = border; x < w - border; ++x)
            s.rgba[(size_t(y) * w + x) * 4 + 3] = 0;
}

void textField(SpriteImage& s)
{
    // A text field for white words: dark, set into the panel under a light rim.
    const int w = s.width, h = s.height;
    buttonFace(s, Rgba{150, 155, 170, 255}, float(h) / 4.0f, true);
    fillDistance(
        s, 0, 0, float(w), float(h),
        [&](float x, float y)
        { return roundedBoxDistance(x, y, 3, 3, float(w) - 3, float(h) - 3, float(h) / 5.0f); },
        Rgba{38, 42, 58, 255});
}

void checkpointFlag(SpriteImage& s)
{
    // A flag on the progress bar, its pole as tall as the mark, bold over a
    // dark rim: the bar draws it at under half its size.
    const int w = s.width, h = s.height;
    const float x = -float(h - w) / 2 + 1.0f, y = 2.0f, side = float(h) - 4.0f;
    drawIcon(s, Icon::Flag, Rgba{20, 20, 25, 230}, x, y, side, 3.0f);
    drawIcon(s, Icon::Flag, baseColour(s.name), x, y, side, 1.0f);
}

void button(SpriteImage& s)
{
    const int w = s.width, h = s.height;
    wordedButton(s, w / 12, h / 6, w - w / 6, h - 2 * (h / 6));
}

void tag(SpriteImage& s)
{
    // Drawn small between a card's icons: the words run nearly to the rim.
    const int w = s.width, h = s.height;
    wordedButton(s, w / 20, h / 12, w - w / 10, h - 2 * (h / 12));
}

void difficultyTab(SpriteImage& s)
{
    // Words in the top third: on the main menu the row shows only that much
    // above the bar's strip, and the level select writes its percentages under them.
    const int w = s.width, h = s.height;
    wordedButton(s, w / 10, h / 32, w - w / 5, h * 5 / 16);
}

void recordPlate(SpriteImage& s)
{
    // Words in the top half: the new time is written over the lower half.
    const int w = s.width, h = s.height;
    wordedButton(s, w / 10, h / 12, w - w / 5, h * 2 / 5);
}

void modeSelector(SpriteImage& s)
{
    checkpointSelector(s, numberAfter(s, std::string("Menu-Item-Checkpoints-").size()) - 1);
}

void menuCaptionStrip(SpriteImage& s)
{
    s = menuCaptions(s.width, s.height);
}

void chooseRiderRibbon(SpriteImage& s)
{
    s = bundle::chooseRiderRibbon(s.width, s.height);
}

void badge(SpriteImage& s)
{
    const Rgba base = baseColour(s.name);
    if (const Icon icon = iconFor(s.name); icon != Icon::None)
    {
        const char* own = playerCaption(s.name);
        badgeFace(s, base, pressed(s), icon, own ? own : "");
    }
    else
        badgeFace(s, base, pressed(s), Icon::None, caption(s.name));
}

void emptyMedalSlot(SpriteImage& s)
{
    // An empty slot for a medal not earned yet.
    const int w = s.width, h = s.height;
    fillDistance(
        s, 0, 0, float(w), float(h),
        [&](float x, float y) { return discDistance(x, y, float(w) / 2, float(h) / 2, float(w) / 2 - 1); },
        Rgba{20, 20, 30, 110});
    ring(s, Rgba{230, 230, 235, 200}, float(w) / 2.0f - 2.5f, 2.5f);
}

void riderPicture(SpriteImage& s)
{
    if (!drawRiderPicture(s.name, s))
        throw std::runtime_error("no rider has the picture " + s.name);
}

void themePicture(SpriteImage& s)
{
    s = themePreview(s.name, s.width, s.height);
}

void loadingPicture(SpriteImage& s)
{
    ridingPicture(s, numberAfter(s, std::string("Loading-").size()) - 1);
}

void card(SpriteImage& s)
{
    cardFace(s, s.name, caption(s.name), baseColour(s.name));
}

void featuredCard(SpriteImage& s)
{
    bundle::featuredCard(s);
}

void moreGamesPicture(SpriteImage& s)
{
    captionedPicture(s, numberAfter(s, std::string("More-Games-").size()) - 1, caption(s.name));
}

void tutorialPicture(SpriteImage& s)
{
    bundle::tutorialPicture(s, numberAfter(s, std::string("Tutorial-Screen-").size()));
}

void pill(SpriteImage& s)
{
    const Rgba base = baseColour(s.name);
    buttonFace(s, pressed(s) ? darker(base, 10) : base, float(s.height) / 2.0f, pressed(s));
}

void bottomBar(SpriteImage& s)
{
    bottomBarStrip(s);
}

void groove(SpriteImage& s)
{
    buttonFace(s, Rgba{95, 105, 125, 230}, float(std::min(s.width, s.height)) / 2.0f, true);
}

void material(SpriteImage& s)
{
    s = propMaterial(s.name, s.width, s.height);
}

void sign(SpriteImage& s)
{
    const int w = s.width, h = s.height;
    fill(s, Rgba{150, 100, 55, 255});
    stripes(s, 24, 40);
    panel(s, Rgba{250, 240, 210, 255}, Rgba{90, 60, 30, 255}, w / 8);
    label(s, s.name.substr(s.name.size() - 2), Rgba{60, 40, 20, 255}, w / 5, h / 4, w - 2 * (w / 5), h / 2);
}

void cardShadow(SpriteImage& s)
{
    // Stretched a little beyond its card: dark under the card, fading out past its edges.
    const int w = s.width, h = s.height;
    const float fade = float(w) * 0.07f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float d =
                roundedBoxDistance(float(x) + 0.5f, float(y) + 0.5f, 0, 0, float(w), float(h), fade * 1.5f);
            const float t = std::clamp(-d / fade, 0.0f, 1.0f);
            blendPixel(s, x, y, Rgba{0, 0, 0, 150}, t * t);
        }
}

void blob(SpriteImage& s)
{
    softBlob(s, darker(baseColour(s.name), -40));
}

void greyBlob(SpriteImage& s)
{
    softBlob(s, Rgba{200, 200, 200, 255});
}

namespace
{

constexpr Rgba kHalo{120, 220, 255, 230};

// The world draws a halo over 2 s by its size in points, s its scale (1.2 to
// 1.35 times the camera's zoom); the editor takes a press as a turn within
// 0.7 m of 2.25 s metres from the element, so that is where the ring is
// painted: 225 of the 256 points out from the centre.
float haloRing(SpriteImage& s)
{
    const float radius = float(s.width) / 2.0f * 225.0f / 256.0f;
    ring(s, kHalo, radius, 6.0f);
    return radius;
}

} // namespace

void halo(SpriteImage& s)
{
    haloRing(s);
}

void turningHalo(SpriteImage& s)
{
    const float radius = haloRing(s);
    // Arrow heads running round the ring, clockwise.
    for (const float angle : {0.25f * 3.14159265f, 1.25f * 3.14159265f})
    {
        const float cx = float(s.width) / 2 + radius * std::cos(angle),
                    cy = float(s.height) / 2 + radius * std::sin(angle);
        const float tx = -std::sin(angle), ty = std::cos(angle); // along the ring
        const float nx = std::cos(angle), ny = std::sin(angle);  // out of the ring
        fillPolygon(s,
                    {{cx + tx * 12, cy + ty * 12},
                     {cx - tx * 6 + nx * 10, cy - ty * 6 + ny * 10},
                     {cx - tx * 6 - nx * 10, cy - ty * 6 - ny * 10}},
                    kHalo);
    }
}

void sky(SpriteImage& s)
{
    s = themeSky(s.name, s.width, s.height);
}

void palette(SpriteImage& s)
{
    s = paletteSprite(s.name);
}

} // namespace bundle::looks
