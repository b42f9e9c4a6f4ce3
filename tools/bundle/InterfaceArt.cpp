/*
 * Paints buttons, badges, cards and illustrated panels into sprites, taking nearly all positions
 * and sizes as shares of the sprite's width and height. Shapes are distance functions, negative
 * inside and positive outside, and a pixel's cover is 0.5 minus the distance at its centre, which
 * gives edges one pixel of smoothing. The public functions paint from back to front: a face or
 * paper first, then a scene or icon, then words, so the order of calls decides what stays visible.
 * The cards and the captioned pictures share one riding scene, recoloured and sometimes drawn
 * without its rider. No state survives a call; all results lie in the sprite's pixels, with y
 * growing downwards.
 */
#include "tools/bundle/InterfaceArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/bundle/SpriteText.h"

namespace bundle
{
namespace
{

// Blends all four channels, alpha included. The clamp lets callers pass a raw distance as t: below
// 0 gives a, above 1 gives b. Channels of 100 and 200 at t 0.25 give 125.
Rgba mix(Rgba a, Rgba b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    auto m = [t](std::uint8_t x, std::uint8_t y) { return std::uint8_t(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Rgba withAlpha(Rgba c, std::uint8_t a)
{
    c.a = a;
    return c;
}

const Rgba kWhite{255, 255, 255, 255};
const Rgba kInk{35, 35, 45, 255};

// A rounded shape over the whole sprite whose colour depends on how far
// inside the edge a pixel lies (0 at the edge) and on its height (0-1).
template <typename Distance, typename Colour> void shade(SpriteImage& s, Distance distance, Colour colour)
{
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            // Sampled at the pixel's centre. A centre exactly on the edge gets cover 0.5, one 0.2
            // outside gets 0.3, and from half a pixel outside the sprite's old content stays. The
            // depth handed to colour can therefore be slightly negative, down to -0.5.
            const float d = distance(float(x) + 0.5f, float(y) + 0.5f);
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover > 0.0f)
                blendPixel(s, x, y, colour(-d, (float(y) + 0.5f) / float(s.height)), cover);
        }
}

// Face colour of a button or badge: a rim, a gradient lighter at the top and
// a soft gloss over the upper part.
Rgba faceColour(Rgba base, bool pressed, float inside, float height, float rim)
{
    // Two ramps: a raised face runs from -28 to 22 around the base colour, a pressed one from 25
    // to 45, so it is darker throughout and has less contrast.
    const Rgba top = pressed ? darker(base, 25) : darker(base, -28);
    const Rgba bottom = pressed ? darker(base, 45) : darker(base, 22);
    Rgba c = mix(top, bottom, height);
    // The gloss fades from 22% white at the top to nothing at half height, so a quarter of the way
    // down it is 11%. It starts a pixel inside the rim to keep the rim dark.
    if (!pressed && height < 0.5f && inside > rim + 1.0f)
        c = mix(c, kWhite, 0.22f * (1.0f - height / 0.5f));
    // Rim and face cross over within one pixel: all rim at a depth of rim - 0.5, all face at rim +
    // 0.5.
    return mix(darker(base, 62), c, inside - rim + 0.5f);
}

// A sprite of the size of the rectangle, drawn by the callback, blended over s.
template <typename Draw> void inset(SpriteImage& s, int x, int y, int w, int h, Draw draw)
{
    // The callback sees a transparent sprite with its own origin at 0, 0 and reads its size from
    // it, so scenes that fill a whole sprite can be used for a window. Sizes of zero or less
    // become one pixel.
    SpriteImage part = solidSprite("", std::max(1, w), std::max(1, h), Rgba{0, 0, 0, 0});
    draw(part);
    for (int py = 0; py < part.height; ++py)
        for (int px = 0; px < part.width; ++px)
        {
            // The stored alpha becomes the blend strength and the colour is passed as opaque;
            // passing the alpha in both places would count it twice.
            const std::uint8_t* p = &part.rgba[(size_t(py) * part.width + px) * 4];
            if (p[3] > 0)
                blendPixel(s, x + px, y + py, Rgba{p[0], p[1], p[2], 255}, float(p[3]) / 255.0f);
        }
}

void iconWithShadow(SpriteImage& s, Icon icon, Rgba colour, Rgba shadow, float x, float y, float size)
{
    // The shadow falls down and to the right by 1/28 of the icon's size, at least one pixel: 2
    // pixels for an icon of 56. It is drawn first so that the icon covers it.
    const float drop = std::max(1.0f, size / 28.0f);
    drawIcon(s, icon, withAlpha(shadow, 150), x + drop, y + drop, size);
    drawIcon(s, icon, colour, x, y, size);
}

TextStyle boldOnDark(Rgba colour, Rgba rim, float height)
{
    // Outline and shadow grow with the given height within limits. A height of 44 gives an outline
    // of 2, and from 66 it stays at 3; the shadow reaches its limit of 2 at 60.
    TextStyle style;
    style.colour = colour;
    style.outline = std::clamp(height / 22.0f, 1.0f, 3.0f);
    style.outlineColour = withAlpha(rim, 230);
    style.shadow = std::clamp(height / 30.0f, 0.0f, 2.0f);
    return style;
}

struct SceneLook
{
    Rgba skyTop, skyLow, hills, ground;
};

// Where the rider rides, as parts of the picture: the middle of the bike and
// the wheels' radius (by the picture's height).
struct RiderPlace
{
    // x is a share of the width, but y and wheel are shares of the height. On a picture of 200 by
    // 100 the defaults put the bike's middle at 72, 55 with wheels of radius 9.
    float x = 0.36f, y = 0.55f, wheel = 0.09f;
    bool clouds = true; // or stars, over a dark sky
};

// Hills, a ramp and a rider on the bike over a sky, filling the sprite.
void ridingScene(SpriteImage& s, const SceneLook& look, bool rider, RiderPlace place = {})
{
    const float w = float(s.width), h = float(s.height);
    verticalGradient(s, look.skyTop, look.skyLow);
    // Stars over a dark sky, a few soft clouds over a light one.
    const bool darkSky = int(look.skyTop.r) + look.skyTop.g + look.skyTop.b < 150;
    // The star pattern's number comes from the sprite's size alone, so pictures of equal size pass
    // the same one. With clouds off, neither stars nor clouds are drawn, whatever the sky.
    if (place.clouds && darkSky)
        stars(s, std::uint32_t(s.width * 7 + s.height));
    else if (place.clouds)
        for (const float at : {0.18f, 0.62f})
        {
            // Each cloud is three overlapping discs. dx places a disc and also marks the middle
            // one, which is raised by 0.4 puff; its top is then 1.4 puff above cy, which is why
            // the box reaches up 1.5.
            const float cx = w * at, cy = h * (0.12f + at * 0.1f), puff = h * 0.07f;
            for (const float dx : {-1.2f, 0.0f, 1.1f})
                fillDistance(
                    s, cx + dx * puff - puff * 1.5f, cy - puff * 1.5f, cx + dx * puff + puff * 1.5f,
                    cy + puff,
                    [&](float px, float py) {
                        return discDistance(px, py, cx + dx * puff, cy - (dx == 0.0f ? puff * 0.4f : 0.0f),
                                            puff);
                    },
                    Rgba{255, 255, 255, 255});
        }
    // The hills run down to the bottom edge and the ground is painted over them from 80% of the
    // height, so no gap can show between the two.
    fillPolygon(s,
                {{0, h * 0.62f},
                 {w * 0.2f, h * 0.42f},
                 {w * 0.45f, h * 0.58f},
                 {w * 0.7f, h * 0.36f},
                 {w, h * 0.55f},
                 {w, h},
                 {0, h}},
                look.hills);
    fillPolygon(s, {{0, h * 0.8f}, {w, h * 0.8f}, {w, h}, {0, h}}, look.ground);
    fillRect(s, 0, int(h * 0.8f), s.width, std::max(1, int(h / 60.0f)), darker(look.ground, -25));
    fillPolygon(s, {{w * 0.55f, h * 0.8f}, {w * 0.78f, h * 0.8f}, {w * 0.78f, h * 0.6f}},
                Rgba{150, 100, 55, 255});
    // A lighter plank along the ramp's slope. Its lower edge runs parallel to the upper one, 3% of
    // the height below it.
    fillPolygon(
        s, {{w * 0.55f, h * 0.8f}, {w * 0.78f, h * 0.6f}, {w * 0.78f, h * 0.63f}, {w * 0.585f, h * 0.8f}},
        Rgba{185, 135, 80, 255});
    // Cards with a sign stop here and keep the landscape, leaving room for the icon.
    if (!rider)
        return;
    const Rgba dark{25, 25, 30, 255}, body{210, 50, 40, 255}, suit{40, 60, 150, 255},
        helmet{245, 200, 40, 255};
    // From here the bike and rider are measured in wheel radii around cx, cy, so changing the
    // place moves and scales them as one figure.
    const float r = h * place.wheel, cx = w * place.x, cy = h * place.y;
    auto wheel = [&](float x, float y)
    {
        // Taking the absolute distance from a circle and subtracting a half width makes a ring:
        // the tyre covers 0.6 to 1.0 of r and the pale ring below covers 0.25 to 0.45. The box
        // needs its extra pixel for the smoothed outer edge.
        fillDistance(
            s, x - r - 1, y - r - 1, x + r + 1, y + r + 1,
            [&](float px, float py) { return std::fabs(std::hypot(px - x, py - y) - r * 0.8f) - r * 0.2f; },
            dark);
        fillDistance(
            s, x - r, y - r, x + r, y + r,
            [&](float px, float py) { return std::fabs(std::hypot(px - x, py - y) - r * 0.35f) - r * 0.1f; },
            Rgba{200, 200, 210, 255});
    };
    // The left wheel sits 0.8 r lower than the right one over a span of 3.2 r, which tilts the
    // bike nose up by about 14 degrees. The body's corners follow these two centres, so move them
    // together.
    wheel(cx - r * 1.6f, cy + r * 0.5f);
    wheel(cx + r * 1.6f, cy - r * 0.3f);
    fillPolygon(s,
                {{cx - r * 1.6f, cy + r * 0.4f},
                 {cx - r * 0.2f, cy - r * 0.6f},
                 {cx + r * 1.2f, cy - r * 1.1f},
                 {cx + r * 1.6f, cy - r * 0.4f},
                 {cx + r * 0.3f, cy + r * 0.2f}},
                body);
    fillPolygon(s,
                {{cx - r * 0.4f, cy - r * 0.7f},
                 {cx + r * 0.1f, cy - r * 2.2f},
                 {cx + r * 0.5f, cy - r * 2.0f},
                 {cx + r * 0.1f, cy - r * 0.6f}},
                suit);
    // A leg down to the foot peg, and the arms to the bars.
    fillDistance(
        s, cx - r, cy - r * 1.2f, cx + r * 1.2f, cy + r * 0.5f,
        [&](float px, float py)
        {
            // The smaller of two distances joins the thigh and the shin into one shape, which is
            // blended once, so the knee has no seam. Both segments share the knee point at 0.55 r,
            // -0.45 r.
            return std::min(segmentDistance(px, py, cx - r * 0.15f, cy - r * 0.75f, cx + r * 0.55f,
                                            cy - r * 0.45f, r * 0.17f),
                            segmentDistance(px, py, cx + r * 0.55f, cy - r * 0.45f, cx + r * 0.2f,
                                            cy + r * 0.15f, r * 0.15f));
        },
        suit);
    fillDistance(
        s, cx, cy - r * 2.2f, cx + r * 1.4f, cy - r * 0.8f,
        [&](float px, float py) {
            return segmentDistance(px, py, cx + r * 0.3f, cy - r * 1.8f, cx + r * 1.1f, cy - r * 1.1f,
                                   r * 0.16f);
        },
        suit);
    fillDistance(
        s, cx - r, cy - r * 3.4f, cx + r * 1.4f, cy - r * 1.6f,
        [&](float px, float py) { return discDistance(px, py, cx + r * 0.4f, cy - r * 2.55f, r * 0.42f); },
        helmet);
    // The visor comes last, over the helmet. It reaches 0.9 r while the helmet ends at 0.82 r, so
    // it juts out a little and shows that the rider faces right.
    fillDistance(
        s, cx, cy - r * 3.0f, cx + r * 1.2f, cy - r * 2.0f,
        [&](float px, float py)
        {
            return roundedBoxDistance(px, py, cx + r * 0.55f, cy - r * 2.75f, cx + r * 0.9f, cy - r * 2.45f,
                                      r * 0.08f);
        },
        dark);
}

SceneLook lookFor(Rgba base)
{
    // Four shades of one colour, so a card's whole landscape takes on its base colour. The lower
    // sky has the lowest darkening value and the ground the highest.
    return {darker(base, 10), darker(base, -60), darker(base, 30), darker(base, 55)};
}

// A rounded rectangle filled with a gradient from its top to its bottom.
void gradientBox(SpriteImage& s, float left, float top, float right, float bottom, float radius, Rgba upper,
                 Rgba lower)
{
    // The loops are cut to the sprite, but the gradient is still measured from the box's real top
    // to its bottom, so a box partly outside keeps the right colours. With top 10 and bottom 30,
    // row 19 is 9.5 / 20 of the way. The bottom must lie below the top, since the height is a
    // divisor.
    for (int y = std::max(0, int(top)); y < std::min(s.height, int(std::ceil(bottom))); ++y)
        for (int x = std::max(0, int(left)); x < std::min(s.width, int(std::ceil(right))); ++x)
        {
            const float d =
                roundedBoxDistance(float(x) + 0.5f, float(y) + 0.5f, left, top, right, bottom, radius);
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (cover > 0.0f)
                blendPixel(s, x, y, mix(upper, lower, (float(y) + 0.5f - top) / (bottom - top)), cover);
        }
}

// A key of the keyboard: a light cap over a darker lip, its letters or arrow on top.
void keyCap(SpriteImage& s, float x, float y, float w, float h, const std::string& letters, Icon icon)
{
    // The lip is 12% of the key's height, at least 2 pixels: 6 on a key of 50. The lip's colour
    // fills the whole key first, and the cap then leaves it bare along the bottom and for one
    // pixel on the other sides.
    const float lip = std::max(2.0f, h * 0.12f), radius = std::min(w, h) * 0.16f;
    fillDistance(
        s, x, y, x + w, y + h,
        [&](float px, float py) { return roundedBoxDistance(px, py, x, y, x + w, y + h, radius); },
        Rgba{120, 122, 135, 255});
    const float capBottom = y + h - lip;
    gradientBox(s, x + 1, y + 1, x + w - 1, capBottom, radius * 0.9f, Rgba{250, 250, 252, 255},
                Rgba{208, 210, 220, 255});
    const float ix = x + w * 0.12f, iy = y + h * 0.08f, iw = w * 0.76f, ih = capBottom - y - h * 0.14f;
    // An icon wins over letters. It takes the largest square that fits the cap's inner area and is
    // centred there.
    if (icon != Icon::None)
    {
        const float side = std::min(iw, ih);
        drawIcon(s, icon, kInk, ix + (iw - side) / 2, iy + (ih - side) / 2, side);
        return;
    }
    TextStyle style;
    style.colour = kInk;
    style.maxLineHeight = h * 0.5f;
    drawText(s, letters, style, int(ix), int(iy), int(iw), int(ih));
}

TextStyle captionStyle(float maxLine)
{
    // maxLine does two jobs: it sets the strength of the outline and shadow, and it caps the size
    // of the text.
    TextStyle style = boldOnDark(kWhite, Rgba{10, 12, 25, 255}, maxLine);
    style.maxLineHeight = maxLine;
    return style;
}

struct Caption
{
    // The text is a borrowed pointer, so it must live until the captions are drawn; the callers
    // use string literals. The box is in the sprite's pixels.
    const char* text;
    float x, y, w, h;
};

// Words of one picture at one size: the largest at which all of them fit.
void captionsAtOneSize(SpriteImage& s, const std::vector<Caption>& captions, float maxLine)
{
    TextStyle style = captionStyle(maxLine);
    style.weight = TextWeight::CondensedBold;
    // On the pictures' calm dark panels a slight shadow is enough.
    style.outline = 0.0f;
    style.shadow = 1.0f;
    // This pass measures and draws nothing, because the last caption can still lower the size of
    // the first. Fits of 40, 31 and 36 under a cap of 40 leave 31 for all of them.
    for (const Caption& c : captions)
        style.maxLineHeight =
            std::min(style.maxLineHeight, layoutText(c.text, style, c.x, c.y, c.w, c.h).lineHeight);
    for (const Caption& c : captions)
        drawText(s, c.text, style, int(c.x), int(c.y), int(c.w), int(c.h));
}

} // namespace

void buttonFace(SpriteImage& s, Rgba base, float radius, bool pressed)
{
    const float w = float(s.width), h = float(s.height);
    // The rim is 1/24 of the shorter side, at least 1.5 pixels: 4 on a button 96 high. The face
    // covers the whole sprite, so a smaller button needs a sprite of its own, as in
    // bottomBarStrip.
    const float rim = std::max(1.5f, std::min(w, h) / 24.0f);
    shade(
        s, [&](float x, float y) { return roundedBoxDistance(x, y, 0.0f, 0.0f, w, h, radius); },
        [&](float inside, float height) { return faceColour(base, pressed, inside, height, rim); });
}

void buttonWords(SpriteImage& s, const std::string& text, Rgba base, bool pressed, int x, int y, int w, int h)
{
    // The text is first measured in the normal face. If its lines come out under 60% of the box
    // height, such as below 30 in a box of 50, the narrow face is used. The outline follows the
    // box height, not the size the text ends up with.
    TextStyle style = boldOnDark(pressed ? darker(kWhite, 15) : kWhite, darker(base, 65), float(h));
    // Long words in short boxes read bigger in the narrow face.
    if (layoutText(text, style, float(x), float(y), float(w), float(h)).lineHeight < float(h) * 0.6f)
        style.weight = TextWeight::CondensedBold;
    // A pressed button's words move down one pixel, together with the darker face and ink, so the
    // button seems to sink.
    drawText(s, text, style, x, y + (pressed ? 1 : 0), w, h);
}

void bottomBarStrip(SpriteImage& s)
{
    // A sprite 90 high gets a strip of 30 that starts at row 60, and the rows above are left
    // transparent. Half the strip's height as the radius makes its ends fully round.
    const int stripHeight = std::max(1, s.height / 3);
    SpriteImage strip{s.name, s.width, stripHeight,
                      std::vector<std::uint8_t>(size_t(s.width) * stripHeight * 4, 0)};
    buttonFace(strip, Rgba{70, 78, 98, 240}, float(stripHeight) / 2.0f, false);
    std::fill(s.rgba.begin(), s.rgba.end(), std::uint8_t(0));
    // Strip and sprite have the same width, so the rows lie alike in memory and one copy moves
    // them all. The clearing above must come first, or it would wipe the strip.
    std::copy(strip.rgba.begin(), strip.rgba.end(),
              s.rgba.begin() + std::ptrdiff_t(size_t(s.height - stripHeight) * s.width * 4));
}

void badgeFace(SpriteImage& s, Rgba base, bool pressed, Icon icon, const std::string& words)
{
    const float w = float(s.width), h = float(s.height);
    // The half pixel taken off the radius leaves room for the smoothed edge, which would otherwise
    // be cut flat where the disc touches the sprite's sides.
    const float cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 0.5f;
    const float rim = std::max(1.5f, r / 12.0f);
    shade(
        s, [&](float x, float y) { return discDistance(x, y, cx, cy, r); },
        [&](float inside, float height) { return faceColour(base, pressed, inside, height, rim); });
    const Rgba ink = pressed ? darker(kWhite, 15) : kWhite;
    // Alone, the icon is 1.25 r wide and centred. With words it shrinks to r and moves up, ending
    // at 0.15 r below the centre, just above the words at 0.18 r.
    const float side = r * (words.empty() ? 1.25f : 1.0f);
    const float iconTop = words.empty() ? cy - side / 2 : cy - r * 0.85f;
    if (icon != Icon::None)
        iconWithShadow(s, icon, ink, darker(base, 70), cx - side / 2, iconTop, side);
    if (words.empty())
        return;
    // The width is chosen to stay inside the disc: under an icon the box's lower corners are at
    // 0.72 r across and 0.68 r down, about 0.99 r from the centre. A wider or lower box would push
    // words over the rim.
    const float boxW = r * 1.44f;
    const float boxTop = icon != Icon::None ? cy + r * 0.18f : cy - r * 0.5f;
    const float boxH = icon != Icon::None ? r * 0.5f : r;
    buttonWords(s, words, base, pressed, int(cx - boxW / 2), int(boxTop), int(boxW), int(boxH));
}

void checkpointSelector(SpriteImage& s, int chosen)
{
    // chosen counts the parts from the left, 0 to 2. A value outside that range lights none of
    // them, and both dividers are drawn.
    const float w = float(s.width), h = float(s.height), third = w / 3.0f, radius = h * 0.3f;
    // The same colours as the medals of the three modes on the level cards.
    const Rgba kModes[3] = {{60, 170, 70, 255}, {50, 120, 210, 255}, {200, 60, 45, 255}};
    const char* kWords[3] = {"EXTRA", "SOME", "NONE"};
    const Rgba dim{85, 92, 108, 255};
    const float rim = std::max(1.5f, h / 24.0f);
    // The whole bar is first painted as a pressed face in the dim colour. The chosen part is then
    // laid over it as a raised one, and the other two stay as they are.
    shade(
        s, [&](float x, float y) { return roundedBoxDistance(x, y, 0.0f, 0.0f, w, h, radius); },
        [&](float inside, float height) { return faceColour(dim, true, inside, height, rim); });
    for (int i = 0; i < 3; ++i)
    {
        const float left = third * float(i) + (i == 0 ? rim : 1.0f),
                    right = third * float(i + 1) - (i == 2 ? rim : 1.0f);
        // The chosen part gets its colour; the others get a divider at their left edge unless the
        // neighbour there is chosen. With 0 chosen, the single divider stands between the second
        // and third parts.
        if (i == chosen)
        {
            // The end parts use the bar's radius less its rim, so that their curve runs along the
            // inside of the rim.
            const float r = i == 1 ? 2.0f : radius - rim;
            for (int y = int(rim); y < int(h - rim); ++y)
                for (int x = int(left); x < int(std::ceil(right)); ++x)
                {
                    // Round only the bar's own ends.
                    const float d =
                        roundedBoxDistance(float(x) + 0.5f, float(y) + 0.5f, i == 0 ? left : left - r, rim,
                                           i == 2 ? right : right + r, h - rim, r);
                    // On an inner side the box is widened by r, which moves its round corners
                    // beyond the columns the loop visits and leaves a straight edge there. The
                    // middle part is widened on both sides.
                    const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                    // A fixed depth of 10 with a rim of 0 asks faceColour for the plain face,
                    // gloss included, with no rim around the part.
                    if (cover > 0.0f)
                        blendPixel(s, x, y, faceColour(kModes[i], false, 10.0f, (float(y) + 0.5f) / h, 0.0f),
                                   cover);
                }
        }
        else if (i > 0 && i - 1 != chosen)
            fillRect(s, int(third * float(i)) - 1, int(h * 0.2f), 2, int(h * 0.6f), Rgba{40, 44, 55, 200});
        const Rgba ink = i == chosen ? kWhite : Rgba{200, 205, 215, 255};
        const Rgba edge = i == chosen ? darker(kModes[i], 65) : Rgba{40, 44, 55, 255};
        TextStyle big = boldOnDark(ink, edge, h * 0.4f);
        big.maxLineHeight = h * 0.4f;
        drawText(s, kWords[i], big, int(left + 4), int(h * 0.1f), int(right - left - 8), int(h * 0.48f));
        // The lower line has a box of its own from 56% to 88% of the height, below the mode's
        // word, which ends at 58%. Its narrow face and wider side margins make the long word fit
        // its third.
        TextStyle small = boldOnDark(ink, edge, h * 0.2f);
        small.weight = TextWeight::CondensedBold;
        small.maxLineHeight = h * 0.22f;
        drawText(s, "CHECKPOINTS", small, int(left + 6), int(h * 0.56f), int(right - left - 12),
                 int(h * 0.32f));
    }
}

namespace
{

// The cards' paper over the whole sprite, with a thin rim; opaque but for
// the anti-aliased corners.
void cardPaper(SpriteImage& s, float radius)
{
    // The rim colour is pure to a depth of 1.5 pixels and gone at 2.5, whatever the card's size.
    const float w = float(s.width), h = float(s.height);
    shade(
        s, [&](float x, float y) { return roundedBoxDistance(x, y, 0.0f, 0.0f, w, h, radius); },
        [&](float inside, float height)
        {
            return mix(Rgba{150, 146, 138, 255},
                       mix(Rgba{252, 250, 245, 255}, Rgba{226, 222, 212, 255}, height), inside - 1.5f);
        });
}

} // namespace

void cardFace(SpriteImage& s, const std::string& entry, const std::string& words, Rgba base)
{
    const float w = float(s.width), h = float(s.height);
    // The entry's name decides the card's kind by substring, so renaming an entry can change its
    // picture.
    const bool locked = entry.find("Locked") != std::string::npos;
    cardPaper(s, w * 0.035f);
    const int margin = int(w * 0.065f);
    if (entry.find("UserMenu") != std::string::npos)
    {
        // The user levels' card holds its own buttons: a coloured head with the
        // card's word over plain paper.
        const float headBottom = h * 0.17f;
        // This branch returns early, so a user menu card never gets a scene, a sign or the locked
        // look, even if its name also says it is locked.
        gradientBox(s, float(margin), float(margin), w - float(margin), headBottom, w * 0.02f,
                    darker(base, -20), darker(base, 25));
        TextStyle style = boldOnDark(kWhite, darker(base, 70), headBottom * 0.4f);
        drawText(s, words, style, margin * 2, margin + 2, s.width - margin * 4, int(headBottom) - margin - 4);
        return;
    }
    // The picture's window ends at 74% of the height; the paper below it stays empty here.
    const int left = margin, top = margin, right = s.width - margin, bottom = int(h * 0.74f);
    const int pw = right - left, ph = bottom - top;
    inset(s, left, top, pw, ph,
          [&](SpriteImage& picture)
          {
              // Locked: the difficulty's own picture, greyed but still its colour.
              const Rgba tint = locked ? mix(Rgba{118, 122, 138, 255}, base, 0.5f) : base;
              // Cards of a kind of their own show its sign where the rider would ride.
              struct
              {
                  const char* word;
                  Icon icon;
                  Rgba colour;
              } const kSigns[] = {{"Joker", Icon::Star, {255, 210, 40, 255}},
                                  {"More", Icon::Plus, kWhite},
                                  {"-05-User", Icon::Pencil, kWhite}};
              // A match in the table replaces the lock, and a later match replaces an earlier one,
              // since the loop doesn't stop. A locked card with a sign of its own therefore shows
              // that sign but keeps the greyed tint and the dark veil. The rider appears just when
              // no sign is left.
              Icon sign = locked ? Icon::Lock : Icon::None;
              Rgba signColour{235, 235, 240, 255};
              for (const auto& k : kSigns)
                  if (entry.find(k.word) != std::string::npos)
                      sign = k.icon, signColour = k.colour;
              // The rider rides between the level's number and its stars.
              ridingScene(picture, lookFor(tint), sign == Icon::None, RiderPlace{0.4f, 0.575f, 0.08f, false});
              // A little shade inside the window's top and left edges, as if set into the paper.
              fillRect(picture, 0, 0, picture.width, 3, Rgba{0, 0, 0, 70});
              // Starts at row 3, below the top strip, so the corner isn't shaded twice.
              fillRect(picture, 0, 3, 3, picture.height - 3, Rgba{0, 0, 0, 50});
              // The veil goes over the scene before the sign is drawn, which keeps the sign at
              // full brightness.
              if (locked)
                  fillRect(picture, 0, 0, picture.width, picture.height, Rgba{30, 32, 45, 110});
              const float side = float(pw) * (locked ? 0.42f : 0.4f);
              if (sign != Icon::None)
                  iconWithShadow(picture, sign, signColour, darker(tint, 75), (float(pw) - side) / 2,
                                 float(ph) * (locked ? 0.1f : 0.26f), side);
          });
    // The card's word at the top of the picture (under the lock on locked ones).
    // The level's number is written over the top left corner, so the word keeps below it.
    const int wordTop = locked ? top + int(float(ph) * 0.52f) : int(h * 0.14f);
    TextStyle style = boldOnDark(kWhite, darker(base, 70), float(ph) * 0.12f);
    // The line is capped at 13% of the picture's height, just under the 14% of its box, so short
    // words don't grow to fill the width.
    style.maxLineHeight = float(ph) * 0.13f;
    drawText(s, words, style, left + pw / 14, wordTop, pw - pw / 7, int(float(ph) * 0.14f));
}

void featuredCard(SpriteImage& s)
{
    const float w = float(s.width), h = float(s.height);
    const Rgba gold{225, 150, 40, 255};
    // Paper like the level cards', lying on its side.
    cardPaper(s, h * 0.05f);
    // The card is wider than it is tall, so its margin comes from the height.
    const int margin = int(h * 0.06f);
    const int left = margin, top = margin, right = s.width - margin, bottom = int(h * 0.75f);
    inset(s, left, top, right - left, bottom - top,
          [&](SpriteImage& picture)
          {
              ridingScene(
                  picture,
                  SceneLook{{40, 110, 200, 255}, {185, 225, 250, 255}, {70, 150, 70, 255}, {95, 70, 45, 255}},
                  true, RiderPlace{0.42f, 0.56f, 0.1f, true});
              fillRect(picture, 0, 0, picture.width, 3, Rgba{0, 0, 0, 70});
              fillRect(picture, 0, 3, 3, picture.height - 3, Rgba{0, 0, 0, 50});
              // A gold star in the corner, as on a featured level's tag.
              const float side = float(picture.height) * 0.42f;
              // The star keeps 8% of its own size from the top and right edges of the picture: on
              // one 200 high it is 84 wide with a gap of about 7.
              iconWithShadow(picture, Icon::Star, Rgba{255, 210, 40, 255}, darker(gold, 60),
                             float(picture.width) - side * 1.08f, side * 0.08f, side);
          });
    // The word on a gold tag across the paper under the picture.
    const float tagTop = float(bottom) + h * 0.035f, tagBottom = h - float(margin) * 0.8f;
    // The tag fills the paper left under the picture. On a card 400 high the picture ends at 300
    // and the tag runs from 314 to about 381.
    gradientBox(s, w * 0.16f, tagTop, w * 0.84f, tagBottom, (tagBottom - tagTop) * 0.3f, darker(gold, -25),
                darker(gold, 20));
    TextStyle style = boldOnDark(kWhite, darker(gold, 70), (tagBottom - tagTop) * 0.7f);
    drawText(s, "FEATURED", style, int(w * 0.19f), int(tagTop) + 1, int(w * 0.62f),
             int(tagBottom - tagTop) - 2);
}

void tutorialPicture(SpriteImage& s, int screen)
{
    const float w = float(s.width), h = float(s.height);
    const Rgba deep{28, 36, 62, 255};
    // The panel is painted before the switch, since the keys, icons and words of all the screens
    // lie on top of it.
    shade(
        s,
        [&](float x, float y) { return roundedBoxDistance(x, y, 0.0f, 0.0f, w, h, std::min(w, h) * 0.06f); },
        [&](float inside, float height) {
            return mix(Rgba{120, 130, 160, 255}, mix(darker(deep, -25), deep, height), inside - 2.0f);
        });
    auto words = [&](const std::string& text, float x, float y, float bw, float bh,
                     TextAlign align = TextAlign::Centre)
    {
        // Capping a line at half the box leaves room for two. Text that fits only below 80% of
        // that cap switches to the narrow face: in a box of 60 the cap is 30 and the switch comes
        // below 24.
        TextStyle style = captionStyle(bh * 0.5f);
        style.align = align;
        if (layoutText(text, style, x, y, bw, bh).lineHeight < style.maxLineHeight * 0.8f)
            style.weight = TextWeight::CondensedBold;
        drawText(s, text, style, int(x), int(y), int(bw), int(bh));
    };
    switch (screen)
    {
    case 1:
    {
        // The arrow keys in their inverted T, what each does and its letter twin,
        // all the words at one size.
        const float key = h * 0.17f, gap = h * 0.02f, cx = w / 2, row1 = h * 0.29f, row2 = row1 + key + gap;
        // left and right are the outer edges of the side keys, and the side captions are placed
        // from them. At a height of 400 the keys are 68 with gaps of 8, so the edges are 110 from
        // the middle.
        const float left = cx - key * 1.5f - gap, right = cx + key * 1.5f + gap;
        keyCap(s, cx - key / 2, row1, key, key, "", Icon::ArrowUp);
        keyCap(s, left, row2, key, key, "", Icon::ArrowLeft);
        keyCap(s, cx - key / 2, row2, key, key, "", Icon::ArrowDown);
        keyCap(s, cx + key / 2 + gap, row2, key, key, "", Icon::ArrowRight);
        captionsAtOneSize(
            s,
            {{"GAS  \u00B7  W", cx - w * 0.3f, h * 0.1f, w * 0.6f, h * 0.15f},
             // The side words keep clear of the panel's rim and of the keys.
             {"LEAN\nBACK\n\u00B7 A", w * 0.04f, row2 - key * 0.4f, left - w * 0.065f, key * 1.8f},
             {"LEAN\nFORWARD\n\u00B7 D", right + w * 0.025f, row2 - key * 0.4f, w * 0.935f - right,
              key * 1.8f},
             {"BRAKE  \u00B7  S", cx - w * 0.3f, row2 + key + gap * 2, w * 0.6f, h * 0.15f}},
            h * 0.075f);
        break;
    }
    case 2:
    {
        const float key = h * 0.17f, x0 = w * 0.05f, text = w * 0.46f, rowH = h * 0.225f;
        // Rows start 22.5% of the height apart, so the last begins at 72.5% and its key ends at
        // 89.5%.
        const float rows[4] = {h * 0.05f, h * 0.05f + rowH, h * 0.05f + 2 * rowH, h * 0.05f + 3 * rowH};
        keyCap(s, x0, rows[0], key * 1.1f, key, "R", Icon::None);
        words("RETRY FROM THE\nLAST CHECKPOINT", text, rows[0], w * 0.52f, key, TextAlign::Left);
        keyCap(s, x0, rows[1], key * 1.5f, key, "ESC", Icon::None);
        keyCap(s, x0 + key * 1.6f, rows[1], key * 1.1f, key, "P", Icon::None);
        words("PAUSE", text, rows[1], w * 0.52f, key, TextAlign::Left);
        // The widest key sets the limit for the text column: it ends before the words as long as
        // the picture is at least about 1.12 times as wide as it is tall.
        keyCap(s, x0, rows[2], key * 2.7f, key, "BACKSPACE", Icon::None);
        words("START AGAIN", text, rows[2], w * 0.52f, key, TextAlign::Left);
        drawIcon(s, Icon::Mouse, Rgba{235, 235, 240, 255}, x0 + key * 0.2f, rows[3] - key * 0.1f,
                 key * 1.25f);
        // The pointer overlaps the mouse by a tenth of a key and is drawn after it, so the two
        // read as one sign.
        drawIcon(s, Icon::Pointer, Rgba{255, 210, 60, 255}, x0 + key * 1.35f, rows[3] - key * 0.05f,
                 key * 1.1f);
        words("CLICK THE BUTTONS\nON THE SCREEN", text, rows[3], w * 0.52f, key, TextAlign::Left);
        break;
    }
    default:
    {
        // The editor's help: three steps, each a little drawing over its words.
        const bool first = screen == 3;
        // Screen 3 shows the first set of steps, and any number other than 1, 2 or 3 shows the
        // second. The icon is limited by both its column and the height: at 600 by 400 it is 124
        // wide, not 152.
        const float cell = w / 3, side = std::min(cell * 0.62f, h * 0.38f), top = h * 0.1f;
        const Icon icons[2][3] = {{Icon::Pointer, Icon::Move, Icon::Retry},
                                  {Icon::Flag, Icon::Flag, Icon::Play}};
        // Start and finish share the flag icon, so their colours alone tell the drawings apart.
        const Rgba colours[2][3] = {{{255, 210, 60, 255}, {235, 235, 240, 255}, {120, 220, 255, 255}},
                                    {{90, 210, 100, 255}, {235, 235, 240, 255}, {255, 210, 60, 255}}};
        const char* texts[2][3] = {{"DRAG IN\nA PIECE", "DRAG\nTO MOVE", "RING\nTO TURN"},
                                   {"SET THE\nSTART", "SET THE\nFINISH", "PLAY\nTO TEST"}};
        std::vector<Caption> captions;
        for (int i = 0; i < 3; ++i)
        {
            drawIcon(s, icons[first ? 0 : 1][i], colours[first ? 0 : 1][i],
                     cell * float(i) + (cell - side) / 2, top, side);
            const float wordsTop = top + side + h * 0.04f;
            captions.push_back({texts[first ? 0 : 1][i], cell * float(i) + cell * 0.02f, wordsTop,
                                cell * 0.96f, h * 0.94f - wordsTop});
        }
        // The captions are gathered first and drawn together, because their common size depends on
        // all three.
        captionsAtOneSize(s, captions, h * 0.12f);
        break;
    }
    }
}

void ridingPicture(SpriteImage& s, int variant)
{
    // The modulo must match the number of looks here. Variant 7 gives the third; a negative
    // variant isn't allowed, since % would keep its sign. The last two skies are dark enough for
    // ridingScene to draw stars.
    const SceneLook kLooks[] = {
        {{40, 110, 200, 255}, {185, 225, 250, 255}, {70, 150, 70, 255}, {95, 70, 45, 255}},
        {{70, 105, 150, 255}, {215, 230, 240, 255}, {230, 238, 245, 255}, {110, 115, 125, 255}},
        {{60, 130, 200, 255}, {250, 215, 160, 255}, {215, 170, 100, 255}, {170, 120, 70, 255}},
        {{5, 10, 40, 255}, {40, 60, 120, 255}, {30, 45, 80, 255}, {50, 50, 70, 255}},
        {{0, 0, 0, 255}, {30, 30, 45, 255}, {150, 150, 155, 255}, {110, 110, 115, 255}},
    };
    ridingScene(s, kLooks[variant % 5], true);
}

void captionedPicture(SpriteImage& s, int variant, const std::string& words)
{
    const float w = float(s.width), h = float(s.height), radius = std::min(w, h) * 0.08f;
    const float rim = std::max(2.0f, std::min(w, h) / 40.0f);
    ridingPicture(s, variant);
    // Taking the band's height from what remains avoids a gap at the bottom from rounding.
    const int bandTop = int(h * 0.76f), bandHeight = s.height - bandTop;
    fillRect(s, 0, bandTop, s.width, bandHeight, Rgba{20, 24, 40, 200});
    drawText(s, words, boldOnDark(kWhite, Rgba{0, 0, 0, 255}, float(bandHeight)), int(rim * 2), bandTop,
             s.width - int(rim * 4), bandHeight - int(rim));
    // A light rim, and corners rounded off.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
        {
            // With a rim of 5, a pixel 3 inside the edge is fully rim, one at 5 is half, and from
            // 5.5 inwards the picture is untouched.
            const float d = roundedBoxDistance(float(x) + 0.5f, float(y) + 0.5f, 0.0f, 0.0f, w, h, radius);
            blendPixel(s, x, y, Rgba{245, 245, 240, 255}, std::clamp(rim + d + 0.5f, 0.0f, 1.0f));
            std::uint8_t& alpha = s.rgba[(size_t(y) * s.width + x) * 4 + 3];
            // Cutting the corners has to follow the rim blend, which also paints the pixels
            // outside the curve. Multiplying by the cover halves the alpha on the edge and clears
            // it from half a pixel outside.
            alpha = std::uint8_t(std::lround(float(alpha) * std::clamp(0.5f - d, 0.0f, 1.0f)));
        }
}

} // namespace bundle
