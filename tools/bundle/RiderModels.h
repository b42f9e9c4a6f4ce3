// The six riders and their bikes as the game's models hold them. Every part
// is a closed mesh around its own origin, named as the game looks it up; the
// rig places the parts (the rider's torso, head and limbs from the riding
// pose, the frame, wheels, fork and swingarm from the bike's bodies).
#pragma once

#include <string>
#include <vector>

#include "tools/bundle/MeshBuilder.h"
#include "tools/bundle/SpriteArt.h"

namespace bundle
{

constexpr int kRiderLooks = 6;

// One colour of the palette textures: its column (light to dark) and row (hue).
struct Tone
{
    int column;
    int row;
    friend bool operator==(const Tone&, const Tone&) = default;
};

inline UvMap tone(Tone t)
{
    return UvMap::cell({paletteU(t.column), paletteV(t.row)});
}

struct RiderPart
{
    std::string node;
    MeshBuilder mesh;
    bool wheel = false; // drawn with the wheel texture, not the rider's
};

struct RiderFileNames
{
    const char* driver;
    const char* bike;
    const char* texture;  // the rider atlas's entry
    const char* portrait; // the chooser's picture of this rider
    const char* marker;   // the progress bar's marker
};

// Riders in the game's order: 0 the young one on the cruiser, 1 the red
// bike's daredevil, then yellow, white, black and the cool bike.
const RiderFileNames& riderFiles(int rider);
// The torso, head and the two segments of each arm and leg.
std::vector<RiderPart> driverParts(int rider);
// The frame's solid shapes ("bike_body", which casts the bike's shadow) and
// its tubes and fittings, each wheel's tyre (the wheel's shadow) and its rim
// with spokes or arms, the front fork and the back swingarm. Extra nodes
// carry their part's name at the front, so the game places them with it.
std::vector<RiderPart> bikeParts(int rider);
// The shadow casters of the parts that cast: for each, the convex hull of its
// shape, named after the part with "_caster" behind. The race casts from these
// and never draws them; one closed hull makes one shadow volume where the
// part's overlapping pieces would make one each.
std::vector<RiderPart> driverCasters(int rider);
std::vector<RiderPart> bikeCasters(int rider);
// The hulls of the named parts among `parts`, as above.
std::vector<RiderPart> casterHulls(const std::vector<RiderPart>& parts,
                                   const std::vector<std::string>& casting);
// A part in its place with the rider seated on the bike standing level, as
// the race poses them at rest: render units from the bike body's origin,
// turned by `angle` radians about z.
struct PlacedPart
{
    const MeshBuilder* mesh;
    float x, y, z, angle;
};
// The driver's parts, then the bike's.
std::vector<PlacedPart> ridingPose(const std::vector<RiderPart>& driver, const std::vector<RiderPart>& bike);

// The seated rider and bike gathered into three meshes, the bike body's
// origin at `at` (the wheels' bottoms 61 units below): the rider, the bike
// with its fork and swingarm (both on the rider's texture) and the wheels
// (on the wheel texture). For scenes that show a rider standing still.
struct SeatedRider
{
    MeshBuilder driver;
    MeshBuilder bike;
    MeshBuilder wheels;
};
SeatedRider seatedRider(int rider, Vec3 at);

// The rider's main suit colour and the bike's paint, for pictures of them.
Tone suitTone(int rider);
Tone paintTone(int rider);

} // namespace bundle
