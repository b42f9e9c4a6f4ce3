// The riders' pictures are drawn from the same meshes the race draws: the
// parts are put in the riding pose at rest, turned a little toward the
// viewer, lit and rasterised with a depth buffer at twice the size, then
// shrunk, so a change to a model shows in its picture too.
#include "tools/bundle/Portraits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tools/bundle/RiderModels.h"
#include "tools/bundle/SpriteArt.h"

namespace bundle
{

namespace
{

constexpr float kPi = 3.14159265358979f;

// Turns points about the vertical axis by yaw, then about the horizontal one by pitch. Greater z
// in the result is nearer the viewer, as Canvas expects. With yaw 0.45 and pitch 0.16, (0, 0, 1)
// goes to about (0.43, -0.14, 0.89): near things sink in the picture, as when seen from above.
struct Camera
{
    float yaw, pitch;
    Vec3 view(Vec3 p) const
    {
        const float x = p.x * std::cos(yaw) + p.z * std::sin(yaw),
                    z = -p.x * std::sin(yaw) + p.z * std::cos(yaw);
        return {x, p.y * std::cos(pitch) - z * std::sin(pitch), p.y * std::sin(pitch) + z * std::cos(pitch)};
    }
};

// A corner ready to draw: x and y in pixels with y downward, depth from the camera's z, and light
// as a factor on the colour that may exceed 1.
struct ScreenVertex
{
    float x, y, depth, light;
    Rgba colour;
};

// Adds a depth buffer to an image it only refers to, so the image must outlive it and keep its
// size. Depth starts at minus infinity, so whatever was painted before counts as background and
// the first triangle over a pixel covers it.
struct Canvas
{
    SpriteImage& image;
    std::vector<float> depth;
    explicit Canvas(SpriteImage& s)
        : image(s), depth(size_t(s.width) * size_t(s.height), -std::numeric_limits<float>::infinity())
    {
    }

    void triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
    {
        // Twice the signed area. The weights below are divided by it, sign included, so triangles
        // of either winding are drawn and none are culled as back faces.
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Triangles seen edge-on have almost no area and would make the divisions below blow up.
        if (std::fabs(area) < 1e-6f)
            return;
        // The bounding box is cut to the image, so a triangle wholly outside leaves the loops
        // empty.
        const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(image.width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(image.height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // Each weight is the share of the area opposite its corner. For corners (0, 0),
                // (4, 0) and (0, 4), the centre of pixel (0, 0) gives 12 / 16 = 0.75 for a and
                // 0.125 each for b and c.
                const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const float wc = 1 - wa - wb;
                // A weight of exactly 0 still counts as inside, so triangles that share an edge
                // leave no gap between them.
                if (wa < 0 || wb < 0 || wc < 0)
                    continue;
                const float d = wa * a.depth + wb * b.depth + wc * c.depth;
                float& held = depth[size_t(y) * size_t(image.width) + size_t(x)];
                // On equal depth the earlier triangle stays, so where surfaces coincide the order
                // of the parts decides.
                if (d <= held)
                    continue;
                held = d;
                const float l = wa * a.light + wb * b.light + wc * c.light;
                // Clamping comes after the light is applied, since light above 1 can push a bright
                // channel past 255.
                auto shade = [l](float v0, float v1, float v2, float wa, float wb, float wc)
                { return std::uint8_t(std::clamp((wa * v0 + wb * v1 + wc * v2) * l, 0.0f, 255.0f)); };
                std::uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
                p[0] = shade(a.colour.r, b.colour.r, c.colour.r, wa, wb, wc);
                p[1] = shade(a.colour.g, b.colour.g, c.colour.g, wa, wb, wc);
                p[2] = shade(a.colour.b, b.colour.b, c.colour.b, wa, wb, wc);
                p[3] = 255;
            }
    }
};

// Every placed part through the camera, the point (0, 0, 0) drawn at the
// origin (pixels) and `scale` pixels a render unit, so every rider is drawn
// at the same size.
void drawFigure(Canvas& canvas, const std::vector<PlacedPart>& parts, Camera camera, Vec2 origin, float scale)
{
    struct Lit
    {
        Vec3 p;
        float light;
        Rgba colour;
    };
    // Close to unit length and given in view space, so the light stays at the viewer's upper left
    // however the camera is turned.
    const Vec3 light = {-0.45f, 0.65f, 0.61f};
    // Vertices are placed and lit once here, then looked up by index in the second loop, so
    // triangles sharing a vertex do not repeat the work.
    std::vector<std::vector<Lit>> seen(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const PlacedPart& part = parts[i];
        const PodMeshData d = part.mesh->data();
        const float c = std::cos(part.angle), s = std::sin(part.angle);
        for (size_t v = 0; v < d.positions.size() / 3; ++v)
        {
            const float* p = &d.positions[3 * v];
            const float* n = &d.normals[3 * v];
            // The part turns about its own z axis before it is moved into place. The normal gets
            // the same turn but no shift, as it is a direction.
            const Vec3 world = {c * p[0] - s * p[1] + part.x, s * p[0] + c * p[1] + part.y, p[2] + part.z};
            const Vec3 normal = camera.view({c * n[0] - s * n[1], s * n[0] + c * n[1], n[2]});
            const Vec3 at = camera.view(world);
            const float diffuse =
                std::max(0.0f, normal.x * light.x + normal.y * light.y + normal.z * light.z);
            // Grows where the surface turns edge-on to the viewer and normal.z nears 0, which
            // brightens the outline a little.
            const float rim = std::pow(std::max(0.0f, 1.0f - std::fabs(normal.z)), 3.0f);
            // A texture coordinate picks one flat palette cell. A coordinate of exactly 1 would
            // land one past the last cell, so it is clamped back.
            const int column = std::clamp(int(d.uvs[2 * v] * float(kPaletteCells)), 0, kPaletteCells - 1);
            const int row = std::clamp(int(d.uvs[2 * v + 1] * float(kPaletteCells)), 0, kPaletteCells - 1);
            // Unlit sides keep half their colour. A unit normal facing the viewer gets 0.5 + 0.62
            // * 0.61 = 0.88, and one facing the light about 1.13.
            seen[i].push_back({at, 0.5f + 0.62f * diffuse + 0.18f * rim, paletteColour(column, row)});
        }
    }
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const PodMeshData d = parts[i].mesh->data();
        auto screen = [&](uint16_t k)
        {
            const Lit& l = seen[i][k];
            // Model y goes up while image rows go down, hence the minus.
            return ScreenVertex{origin.x + l.p.x * scale, origin.y - l.p.y * scale, l.p.z, l.light, l.colour};
        };
        for (size_t t = 0; t + 2 < d.indices.size(); t += 3)
            canvas.triangle(screen(d.indices[t]), screen(d.indices[t + 1]), screen(d.indices[t + 2]));
    }
}

Rgba toneColour(Tone t)
{
    return paletteColour(t.column, t.row);
}

// The chooser's card: the rider's colours behind, a shadow on the floor and
// the rider seated on the bike, seen a little from the front.
void portrait(SpriteImage& big, int rider)
{
    const Rgba suit = toneColour(suitTone(rider)), paint = toneColour(paintTone(rider));
    const float w = float(big.width), h = float(big.height);
    verticalGradient(big, darker(suit, 20), darker(suit, -70));
    fillPolygon(big, {{0, h * 0.55f}, {w, h * 0.4f}, {w, h * 0.5f}, {0, h * 0.65f}},
                Rgba{paint.r, paint.g, paint.b, 110});
    // A soft shadow on the floor under the wheels.
    const float cx = w * 0.5f, cy = h * 0.765f, rx = w * 0.46f, ry = h * 0.035f;
    // Only the ellipse's bounding box is visited. The shadow's alpha falls from 130 at the centre
    // to 65 halfway out and 0 at the rim.
    for (int y = int(cy - ry); y <= int(cy + ry); ++y)
        for (int x = int(cx - rx); x <= int(cx + rx); ++x)
        {
            const float d = std::hypot((float(x) - cx) / rx, (float(y) - cy) / ry);
            if (d < 1)
                fillRect(big, x, y, 1, 1, Rgba{0, 0, 0, std::uint8_t(130 * (1 - d))});
        }
    // The placed parts below hold pointers into `seated`, so it has to live until drawFigure
    // returns.
    const SeatedRider seated = seatedRider(rider, {0, 0, 0});
    Canvas canvas(big);
    // The scale follows the card's width, which spans 205 render units at any picture size.
    drawFigure(canvas,
               {{&seated.driver, 0, 0, 0, 0}, {&seated.bike, 0, 0, 0, 0}, {&seated.wheels, 0, 0, 0, 0}},
               Camera{0.45f, 0.16f}, {w * 0.5f, h * 0.52f}, w / 205);
}

// The progress bar's marker: the rider's helmet in profile on a disc of
// the suit's colour.
void marker(SpriteImage& big, int rider)
{
    const float side = float(std::min(big.width, big.height));
    ring(big, toneColour(suitTone(rider)), side / 4, side / 2 - 2);
    ring(big, Rgba{250, 250, 250, 255}, side / 2 - 3, side / 16);
    // The helmet list points at meshes inside `driver`, so this vector must stay alive and
    // unchanged until the drawing is done.
    const std::vector<RiderPart> driver = driverParts(rider);
    std::vector<PlacedPart> helmet;
    // A match at position 0 means the name begins with "driver_head", so every node with that
    // prefix is drawn.
    for (const RiderPart& part : driver)
        if (part.node.rfind("driver_head", 0) == 0)
            helmet.push_back({&part.mesh, 0, -12, 0, 0});
    Canvas canvas(big);
    drawFigure(canvas, helmet, Camera{0.2f, 0.1f}, {side / 2, side / 2}, side / 60);
}

} // namespace

// Returns false and leaves the sprite untouched when the entry is no rider's portrait or marker,
// so the caller can tell that nothing was drawn.
bool drawRiderPicture(const std::string& entry, SpriteImage& sprite)
{
    for (int rider = 0; rider < kRiderLooks; ++rider)
    {
        const RiderFileNames& files = riderFiles(rider);
        const bool isPortrait = entry == files.portrait, isMarker = entry == files.marker;
        if (!isPortrait && !isMarker)
            continue;
        // Starts fully transparent, so what the marker leaves unpainted stays clear.
        SpriteImage big = solidSprite(entry, sprite.width * 2, sprite.height * 2, Rgba{0, 0, 0, 0});
        if (isPortrait)
            portrait(big, rider);
        else
            marker(big, rider);
        // Halving brings the pixels back to the sprite's own size and smooths the hard triangle
        // edges: a 100 x 80 sprite is drawn at 200 x 160. Only the pixels are taken over; the
        // sprite's other fields stay as the caller set them.
        sprite.rgba = halfSize(big).rgba;
        return true;
    }
    return false;
}

} // namespace bundle
