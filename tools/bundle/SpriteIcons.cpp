/*
 * Turns an icon into a function that gives the signed distance to its outline in a unit square
 * with y down, then samples it at pixel centres to blend smooth-edged colour into a sprite.
 * drawIcon gets the function from shapeOf, converts between pixels and the unit square, and leaves
 * the pixel loop to fillDistance. Shapes are composed from a few distance functions: the minimum
 * of two joins them, the maximum with a negated one cuts it out, and subtracting a constant grows
 * the outline and rounds its corners. iconFor stands apart, choosing an icon from a sprite's name.
 * No state is kept between calls.
 */
#include "tools/bundle/SpriteIcons.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace bundle
{
namespace
{

constexpr float kPi = 3.14159265f;

using Points = std::vector<std::pair<float, float>>;
using Shape = std::function<float(float, float)>; // unit square, distance in units

// Signed distance to a closed polygon of either winding: the nearest edge gives the size, a
// crossing test gives the sign. Neighbouring points must differ, because the projection divides by
// the squared edge length. In arrowRight the point (0.4, 0.5) lies 0.09 from both long sides of
// the shaft and inside, so the result is -0.09.
float polygonDistance(float x, float y, const Points& p)
{
    float best = 1e9f;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge is measured too and
    // point lists need not repeat their first point.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        const float ex = xj - xi, ey = yj - yi;
        // Where the sample projects onto the edge, 0 at point i and 1 at point j. The clamp makes
        // the nearer corner count when the projection falls beyond either end.
        const float t = std::clamp(((x - xi) * ex + (y - yi) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - xi - ex * t, y - yi - ey * t));
        // Even-odd test with a ray to the right. An edge counts only if its ends lie on different
        // sides of y, which also keeps horizontal edges away from the division by ey. The strict
        // comparison counts a corner at exactly y once: at y = 0.5 the tip of arrowRight toggles
        // through its lower edge alone.
        if ((yi > y) != (yj > y) && x < ex * (y - yi) / ey + xi)
            inside = !inside;
    }
    return inside ? -best : best;
}

float boxDistance(float x, float y, float l, float t, float r, float b)
{
    return roundedBoxDistance(x, y, l, t, r, b, 0.0f);
}

// A ring of radius r and half width hw, kept between two angles (radians,
// y down, measured clockwise from the right), with round ends.
float arcDistance(float x, float y, float cx, float cy, float r, float hw, float from, float to)
{
    // atan2 answers between -pi and pi, while an arc may run past pi, so the angle is raised by
    // whole turns until it reaches from. For the lock's shackle, pi to 2 pi, a sample straight
    // above the centre has -pi/2 and becomes 3 pi/2, inside the range. The angle is only raised
    // and not lowered, so from should not be below -pi.
    float a = std::atan2(y - cy, x - cx);
    while (a < from)
        a += 2 * kPi;
    // Within the angles the nearest point of the arc lies on the same ray from the centre, so the
    // radial difference is enough.
    if (a <= to)
        return std::fabs(std::hypot(x - cx, y - cy) - r) - hw;
    // Beyond the angles the nearer end point decides, and taking hw off its distance gives the
    // round cap.
    const float ends = std::min(std::hypot(x - cx - r * std::cos(from), y - cy - r * std::sin(from)),
                                std::hypot(x - cx - r * std::cos(to), y - cy - r * std::sin(to)));
    return ends - hw;
}

// Ten corners alternating between the two radii, 36 degrees apart. The first is at -pi/2, which is
// up because y runs down, so star(0.5, 0.53, 0.42, 0.18) has its top point at y = 0.11.
Points star(float cx, float cy, float outer, float inner)
{
    Points p;
    for (int i = 0; i < 10; ++i)
    {
        const float a = -kPi / 2 + float(i) * kPi / 5;
        const float r = i % 2 == 0 ? outer : inner;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// The other three arrows reuse these points by mirroring or swapping the sample's coordinates.
// That works while the outline stays symmetric about y = 0.5.
Points arrowRight()
{
    return {{0.2f, 0.41f},  {0.52f, 0.41f}, {0.52f, 0.24f}, {0.82f, 0.5f},
            {0.52f, 0.76f}, {0.52f, 0.59f}, {0.2f, 0.59f}};
}

// The polygon points inside these functions are built again for each sample, so the cost of an
// icon grows with its pixel area. Outlines should stay within 0 to 1, because drawIcon visits only
// the square and its grow margin.
Shape shapeOf(Icon icon)
{
    switch (icon)
    {
    case Icon::None:
        break;
    case Icon::Pause:
        return [](float x, float y)
        {
            return std::min(roundedBoxDistance(x, y, 0.27f, 0.24f, 0.43f, 0.76f, 0.04f),
                            roundedBoxDistance(x, y, 0.57f, 0.24f, 0.73f, 0.76f, 0.04f));
        };
    case Icon::Play:
        return [](float x, float y) {
            return polygonDistance(x, y, {{0.34f, 0.22f}, {0.8f, 0.5f}, {0.34f, 0.78f}}) - 0.02f;
        };
    case Icon::ArrowRight:
        return [](float x, float y) { return polygonDistance(x, y, arrowRight()) - 0.015f; };
    case Icon::ArrowLeft:
        // The sample is mirrored, not the points: the tip at 0.82 shows where 1 - x = 0.82, at x =
        // 0.18.
        return [](float x, float y) { return polygonDistance(1.0f - x, y, arrowRight()) - 0.015f; };
    case Icon::ArrowUp:
        // Here 1 - y takes the place of x, so the tip at 0.82 lands at y = 0.18, near the top.
        return [](float x, float y) { return polygonDistance(1.0f - y, x, arrowRight()) - 0.015f; };
    case Icon::ArrowDown:
        return [](float x, float y) { return polygonDistance(y, x, arrowRight()) - 0.015f; };
    case Icon::Retry:
        return [](float x, float y)
        {
            // Round from the top, clockwise, to the head pointing back up at the left.
            const float arc = arcDistance(x, y, 0.5f, 0.52f, 0.24f, 0.065f, -0.45f * kPi, 0.95f * kPi);
            const float head = polygonDistance(x, y, {{0.14f, 0.46f}, {0.38f, 0.46f}, {0.26f, 0.28f}});
            return std::min(arc, head - 0.01f);
        };
    case Icon::Restart:
        return [](float x, float y)
        {
            const float bar = roundedBoxDistance(x, y, 0.2f, 0.24f, 0.3f, 0.76f, 0.02f);
            const float near = polygonDistance(x, y, {{0.54f, 0.24f}, {0.54f, 0.76f}, {0.3f, 0.5f}});
            const float far = polygonDistance(x, y, {{0.8f, 0.24f}, {0.8f, 0.76f}, {0.56f, 0.5f}});
            return std::min({bar, near - 0.01f, far - 0.01f});
        };
    case Icon::Camera:
        return [](float x, float y)
        {
            const float body = std::min(roundedBoxDistance(x, y, 0.14f, 0.33f, 0.86f, 0.78f, 0.07f),
                                        roundedBoxDistance(x, y, 0.36f, 0.23f, 0.62f, 0.38f, 0.04f));
            const float lens = discDistance(x, y, 0.5f, 0.555f, 0.17f);
            const float glass = discDistance(x, y, 0.5f, 0.555f, 0.1f);
            // The order matters: the lens is cut out of the body first and the smaller glass disc
            // is added afterwards, leaving a clear ring between radius 0.1 and 0.17. Cutting last
            // would remove the glass as well.
            return std::min(std::max(body, -lens), glass);
        };
    case Icon::Pencil:
        return [](float x, float y)
        {
            const float body = segmentDistance(x, y, 0.36f, 0.64f, 0.72f, 0.28f, 0.1f);
            const float tip = polygonDistance(x, y, {{0.2f, 0.8f}, {0.29f, 0.57f}, {0.43f, 0.71f}});
            // A gap between the wood and the metal band near the top end.
            const float gap = std::fabs((x + y) - 1.17f) * 0.7071f - 0.018f;
            return std::max(std::min(body, tip), -gap);
        };
    case Icon::Bin:
        return [](float x, float y)
        {
            const float lid = std::min(roundedBoxDistance(x, y, 0.2f, 0.2f, 0.8f, 0.28f, 0.02f),
                                       roundedBoxDistance(x, y, 0.41f, 0.13f, 0.59f, 0.22f, 0.02f));
            const float body =
                polygonDistance(x, y, {{0.27f, 0.33f}, {0.73f, 0.33f}, {0.68f, 0.84f}, {0.32f, 0.84f}});
            const float slots = std::min(boxDistance(x, y, 0.4f, 0.42f, 0.45f, 0.76f),
                                         boxDistance(x, y, 0.55f, 0.42f, 0.6f, 0.76f));
            return std::min(lid, std::max(body, -slots));
        };
    case Icon::Gear:
        return [](float x, float y)
        {
            const float dx = x - 0.5f, dy = y - 0.5f;
            const float a = std::atan2(dy, dx);
            // Eight periods in a turn make eight teeth, one of them pointing right. Multiplying by
            // 2.5 before the clamp flattens the tops and valleys and steepens the flanks, and the
            // radius then runs between 0.26 and 0.38.
            const float teeth = std::clamp(std::cos(8.0f * a) * 2.5f, -1.0f, 1.0f);
            const float outer = std::hypot(dx, dy) - (0.32f + 0.06f * teeth);
            // The radius changes with the angle, so outer is not a true distance and rises too
            // fast across the flanks. The factor 0.8 eases that slope without moving the outline,
            // since zero stays zero.
            return std::max(outer * 0.8f, -discDistance(x, y, 0.5f, 0.5f, 0.12f));
        };
    case Icon::Trophy:
        return [](float x, float y)
        {
            // The second term is negative only below y = 0.2, so the maximum keeps the lower half
            // of the disc.
            const float bowl = std::max(discDistance(x, y, 0.5f, 0.2f, 0.28f), 0.2f - y);
            const float handles =
                std::min(arcDistance(x, y, 0.24f, 0.33f, 0.1f, 0.035f, 0.5f * kPi, 1.5f * kPi),
                         arcDistance(x, y, 0.76f, 0.33f, 0.1f, 0.035f, -0.5f * kPi, 0.5f * kPi));
            const float stem = boxDistance(x, y, 0.45f, 0.46f, 0.55f, 0.66f);
            const float base = std::min(roundedBoxDistance(x, y, 0.33f, 0.65f, 0.67f, 0.73f, 0.02f),
                                        roundedBoxDistance(x, y, 0.27f, 0.75f, 0.73f, 0.84f, 0.02f));
            return std::min({bowl, handles, stem, base});
        };
    case Icon::Podium:
        return [](float x, float y)
        {
            // The middle step is the tallest, then the left, then the right, with gaps of 0.02
            // between them.
            const float steps = std::min({boxDistance(x, y, 0.385f, 0.42f, 0.615f, 0.84f),
                                          boxDistance(x, y, 0.14f, 0.56f, 0.365f, 0.84f),
                                          boxDistance(x, y, 0.635f, 0.64f, 0.86f, 0.84f)});
            return std::min(steps, polygonDistance(x, y, star(0.5f, 0.27f, 0.13f, 0.055f)));
        };
    case Icon::Grid:
        return [](float x, float y)
        {
            float d = 1e9f;
            for (float at : {0.22f, 0.5f, 0.78f})
            {
                d = std::min(d, segmentDistance(x, y, at, 0.22f, at, 0.78f, 0.03f));
                d = std::min(d, segmentDistance(x, y, 0.22f, at, 0.78f, at, 0.03f));
            }
            return d;
        };
    case Icon::Lock:
        return [](float x, float y)
        {
            // The legs run down to 0.5 while the body starts at 0.46, and this overlap joins the
            // shackle to the body without a seam.
            const float shackle = std::min({arcDistance(x, y, 0.5f, 0.38f, 0.17f, 0.06f, kPi, 2 * kPi),
                                            segmentDistance(x, y, 0.33f, 0.38f, 0.33f, 0.5f, 0.06f),
                                            segmentDistance(x, y, 0.67f, 0.38f, 0.67f, 0.5f, 0.06f)});
            const float body = roundedBoxDistance(x, y, 0.22f, 0.46f, 0.78f, 0.86f, 0.06f);
            const float hole = std::min(
                discDistance(x, y, 0.5f, 0.62f, 0.06f),
                polygonDistance(x, y, {{0.47f, 0.63f}, {0.53f, 0.63f}, {0.55f, 0.76f}, {0.45f, 0.76f}}));
            return std::min(shackle, std::max(body, -hole));
        };
    case Icon::Check:
        return [](float x, float y)
        {
            return std::min(segmentDistance(x, y, 0.22f, 0.52f, 0.42f, 0.72f, 0.08f),
                            segmentDistance(x, y, 0.42f, 0.72f, 0.8f, 0.3f, 0.08f));
        };
    case Icon::Star:
        return [](float x, float y)
        { return polygonDistance(x, y, star(0.5f, 0.53f, 0.42f, 0.18f)) - 0.02f; };
    case Icon::StarEmpty:
        // The absolute value makes both sides of the outline positive, so subtracting 0.045 leaves
        // a band 0.09 wide along the edge and a hollow middle. The star is smaller than the full
        // one because the band also reaches outward.
        return [](float x, float y)
        { return std::fabs(polygonDistance(x, y, star(0.5f, 0.53f, 0.38f, 0.16f))) - 0.045f; };
    case Icon::Pin:
        return [](float x, float y)
        {
            const float head = discDistance(x, y, 0.5f, 0.37f, 0.23f);
            const float point = polygonDistance(x, y, {{0.3f, 0.47f}, {0.7f, 0.47f}, {0.5f, 0.88f}});
            return std::max(std::min(head, point), -discDistance(x, y, 0.5f, 0.37f, 0.09f));
        };
    case Icon::Flag:
        return [](float x, float y)
        {
            const float pole = roundedBoxDistance(x, y, 0.24f, 0.12f, 0.31f, 0.88f, 0.02f);
            const float cloth = polygonDistance(x, y, {{0.31f, 0.14f}, {0.8f, 0.3f}, {0.31f, 0.5f}});
            return std::min(pole, cloth);
        };
    case Icon::Sun:
        return [](float x, float y)
        {
            // The rays start at 0.26 and their round ends reach in to 0.225, which leaves a gap
            // around the disc of radius 0.17.
            float d = discDistance(x, y, 0.5f, 0.5f, 0.17f);
            for (int i = 0; i < 8; ++i)
            {
                const float a = float(i) * kPi / 4;
                d = std::min(d,
                             segmentDistance(x, y, 0.5f + 0.26f * std::cos(a), 0.5f + 0.26f * std::sin(a),
                                             0.5f + 0.36f * std::cos(a), 0.5f + 0.36f * std::sin(a), 0.035f));
            }
            return d;
        };
    case Icon::Texture:
        return [](float x, float y)
        {
            // Bricks: three courses, the middle one offset by half a brick.
            float d = 1e9f;
            const float rows[3][2] = {{0.2f, 0.38f}, {0.41f, 0.59f}, {0.62f, 0.8f}};
            for (int r = 0; r < 3; ++r)
            {
                const float shift = r == 1 ? -0.15f : 0.0f;
                // Bricks start every 0.3 and are 0.28 long, leaving joints of 0.02. Clipping to
                // 0.2 and 0.8 trims the shifted course: its starts 0.05, 0.35 and 0.65 give bricks
                // from 0.2 to 0.33, 0.35 to 0.63 and 0.65 to 0.8.
                for (float left = 0.2f + shift; left < 0.8f; left += 0.3f)
                    d = std::min(d, boxDistance(x, y, std::max(0.2f, left), rows[r][0],
                                                std::min(0.8f, left + 0.28f), rows[r][1]));
            }
            return d;
        };
    case Icon::Mouse:
        return [](float x, float y)
        {
            // The radius equals half the width of 0.44, so both ends are full half circles. A
            // larger radius would break roundedBoxDistance.
            const float body = roundedBoxDistance(x, y, 0.28f, 0.12f, 0.72f, 0.88f, 0.22f);
            // The split between the two buttons.
            const float split = std::min(segmentDistance(x, y, 0.5f, 0.1f, 0.5f, 0.42f, 0.018f),
                                         segmentDistance(x, y, 0.26f, 0.42f, 0.74f, 0.42f, 0.018f));
            return std::max(body, -split);
        };
    case Icon::Pointer:
        return [](float x, float y)
        {
            return polygonDistance(x, y,
                                   {{0.3f, 0.12f},
                                    {0.3f, 0.8f},
                                    {0.45f, 0.65f},
                                    {0.57f, 0.9f},
                                    {0.67f, 0.85f},
                                    {0.55f, 0.6f},
                                    {0.76f, 0.6f}}) -
                   0.01f;
        };
    case Icon::Plus:
        return [](float x, float y)
        {
            return std::min(roundedBoxDistance(x, y, 0.41f, 0.18f, 0.59f, 0.82f, 0.03f),
                            roundedBoxDistance(x, y, 0.18f, 0.41f, 0.82f, 0.59f, 0.03f));
        };
    case Icon::Tiles:
        return [](float x, float y)
        {
            return std::min({roundedBoxDistance(x, y, 0.18f, 0.18f, 0.46f, 0.46f, 0.05f),
                             roundedBoxDistance(x, y, 0.54f, 0.18f, 0.82f, 0.46f, 0.05f),
                             roundedBoxDistance(x, y, 0.18f, 0.54f, 0.46f, 0.82f, 0.05f),
                             roundedBoxDistance(x, y, 0.54f, 0.54f, 0.82f, 0.82f, 0.05f)});
        };
    case Icon::Move:
        return [](float x, float y)
        {
            float d = std::min(segmentDistance(x, y, 0.3f, 0.5f, 0.7f, 0.5f, 0.045f),
                               segmentDistance(x, y, 0.5f, 0.3f, 0.5f, 0.7f, 0.045f));
            // One head pointing right, turned to the four sides.
            const Points head = {{0.7f, 0.38f}, {0.88f, 0.5f}, {0.7f, 0.62f}};
            for (int turn = 0; turn < 4; ++turn)
            {
                // Turns 0 to 3 point right, left, down and up. Reading y as the length and x as
                // the width turns the head upright, which relies on the head being symmetric about
                // 0.5.
                const float u = turn == 0 ? x : turn == 1 ? 1.0f - x : turn == 2 ? y : 1.0f - y;
                const float v = turn < 2 ? y : x;
                d = std::min(d, polygonDistance(u, v, head) - 0.01f);
            }
            return d;
        };
    }
    // A constant positive distance counts as outside everywhere. It gives Icon::None a callable
    // shape, though drawIcon returns before asking for it.
    return [](float, float) { return 1.0f; };
}

} // namespace

float discDistance(float x, float y, float cx, float cy, float r)
{
    return std::hypot(x - cx, y - cy) - r;
}

// Distance to a line with round ends: the sample is projected onto the segment, clamped to its
// ends, and halfWidth is taken off. A segment of no length would divide by zero, so t stays 0 and
// the result is a disc around the first point.
float segmentDistance(float x, float y, float ax, float ay, float bx, float by, float halfWidth)
{
    const float ex = bx - ax, ey = by - ay;
    const float length = ex * ex + ey * ey;
    const float t = length > 0.0f ? std::clamp(((x - ax) * ex + (y - ay) * ey) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - ax - ex * t, y - ay - ey * t) - halfWidth;
}

// Measures to an inner box shrunk by radius, then takes radius off again, which rounds the
// corners. The first term is the distance outside the inner box, the second the negative depth
// within it. For a box from 0 to 10 with radius 2, the centre gives -3 - 2 = -5, the middle of a
// side 0 and the corner about 0.83. The radius must not exceed half the shorter side, or the inner
// box gets a negative size.
float roundedBoxDistance(float x, float y, float left, float top, float right, float bottom, float radius)
{
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

void fillDistance(SpriteImage& s, float left, float top, float right, float bottom,
                  const std::function<float(float, float)>& distance, Rgba colour)
{
    // The rectangle is widened to whole pixels and clipped to the sprite, so it may lie partly or
    // wholly outside. It also bounds the drawing: a shape reaching beyond it is cut off.
    for (int y = std::max(0, int(std::floor(top))); y < std::min(s.height, int(std::ceil(bottom))); ++y)
        for (int x = std::max(0, int(std::floor(left))); x < std::min(s.width, int(std::ceil(right))); ++x)
        {
            // Coverage falls from 1 to 0 over the pixel around the outline: a centre on the edge
            // gets 0.5, one 0.2 outside gets 0.3, and one half a pixel inside is full. This holds
            // only if distance is in pixels; another scale would blur or harden the edge.
            const float cover = std::clamp(0.5f - distance(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
            if (cover > 0.0f)
                blendPixel(s, x, y, colour, cover);
        }
}

void drawIcon(SpriteImage& s, Icon icon, Rgba colour, float x, float y, float size, float grow)
{
    // Besides skipping sprites without an icon, this keeps the division by size below from meeting
    // zero.
    if (icon == Icon::None || size <= 0.0f)
        return;
    const Shape shape = shapeOf(icon);
    // The rectangle grows with the outline so that a rim is not clipped. The unit distance is
    // multiplied by size to become pixels before grow is taken off: at size 64, a sample 0.01
    // outside is 0.64 pixels away, and with grow 3 it becomes -2.36, fully covered. For a rim,
    // call once with a larger grow and then again on top with a smaller one, as checkpointFlag
    // does.
    fillDistance(
        s, x - grow, y - grow, x + size + grow, y + size + grow,
        [&](float px, float py) { return shape((px - x) / size, (py - y) / size) * size - grow; }, colour);
}

// Matches the start of the name, case included, so numbered and pressed variants share an icon:
// Menu-Item-Icon-Checkpoints-02 gives the flag.
Icon iconFor(const std::string& entry)
{
    const struct
    {
        const char* prefix;
        Icon icon;
    } kIcons[] = {
        {"button_pause", Icon::Pause},
        {"button_resume", Icon::Play},
        {"button_lean_left", Icon::ArrowLeft},
        {"button_lean_right", Icon::ArrowRight},
        {"button_retry", Icon::Retry},
        {"button_restart", Icon::Restart},
        {"button_camera", Icon::Camera},
        {"Level-Editor-Item-EditLevel", Icon::Pencil},
        {"Level-Editor-Item-TestLevel", Icon::Play},
        {"Level-Editor-Item-Camera", Icon::Camera},
        {"Level-Editor-Item-Delete", Icon::Bin},
        {"Level-Editor-Item-Locations", Icon::Pin},
        {"Level-Editor-Item-Texture", Icon::Texture},
        {"Level-Editor-Item-Snap", Icon::Grid},
        {"Level-Editor-Item-Light", Icon::Sun},
        {"Level-Editor-OK-Sign", Icon::Check},
        {"Menu-Item-Options", Icon::Gear},
        {"Menu-Item-Achievements", Icon::Trophy},
        {"Menu-Item-Leaderboards", Icon::Podium},
        {"Menu-Item-MoreGames", Icon::Tiles},
        {"Menu-Item-Icon-Checkpoints", Icon::Flag},
        {"Menu-Item-Icon-Golden", Icon::Star},
        {"le_icon_edit", Icon::Pencil},
        {"le_icon_delete", Icon::Bin},
    };
    // The first match wins, so a prefix that begins another one must come after the longer one.
    // Searching backwards from position 0 tests only the start of the name.
    for (const auto& i : kIcons)
        if (entry.rfind(i.prefix, 0) == 0)
            return i.icon;
    return Icon::None;
}

} // namespace bundle
