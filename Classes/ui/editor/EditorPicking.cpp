/*
 * Casts each element's pick model through the stored camera onto the touch surface and tests the
 * flattened triangles against the touch point. The search walks the elements once, drops those
 * whose bounds cannot come near the point, then projects the remaining meshes vertex by vertex and
 * tests them triangle by triangle. One running record passes from triangle to triangle, so what
 * was found earlier decides what a later candidate has to beat. Nothing is kept between calls.
 */
#include "ui/editor/EditorPicking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "state/EngineContext.h"
#include "state/GameData.h"
#include "world/draw/DrawMath.h"
#include "xt/base/Mat4.h"
#include "xt/resources/PodScene.h"

namespace editor
{
namespace
{

using draw::Mat4;

// Outline meshes ("lee_") shape the physics, never the picture, so a finger
// cannot pick them.
bool pickable(const PodScene& pod, uint32_t node)
{
    // nIdx is checked against the mesh table here, so callers may subscript pod.meshes with it
    // once this returns true.
    const SPODNode& n = pod.nodes[node];
    return n.nIdx >= 0 && size_t(n.nIdx) < pod.meshes.size() && n.name.find("lee_") == std::string::npos;
}

// Components the mesh does not store read as 0, so positions with two components lie in the plane
// z = 0.
float vertexComponent(const SPODMesh& mesh, uint32_t v, uint32_t c)
{
    return c < mesh.sVertex.n ? podComponent(mesh.sVertex.eType, podVertexElement(mesh, mesh.sVertex, v), c)
                              : 0.0f;
}

// The farthest pickable vertex from the model's origin (render units): a
// sphere that holds the element however it is turned or mirrored.
float reach(const PodScene& pod)
{
    // Compares squared lengths and takes one root at the end. Vertices are used as stored, without
    // a node transform, just as pickElement projects them. A model with nothing pickable gives 0.
    float r2 = 0.0f;
    for (uint32_t n = 0; n < pod.numMeshNodes && n < pod.nodes.size(); ++n)
    {
        if (!pickable(pod, n))
            continue;
        const SPODMesh& mesh = pod.meshes[size_t(pod.nodes[n].nIdx)];
        for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
        {
            const float x = vertexComponent(mesh, v, 0), y = vertexComponent(mesh, v, 1),
                        z = vertexComponent(mesh, v, 2);
            r2 = std::max(r2, x * x + y * y + z * z);
        }
    }
    return std::sqrt(r2);
}

// The touch surface as the camera sees it. Both matrix and extents must be set before project is
// called.
struct Screen
{
    Mat4 viewProjection; // world metres to clip space
    float width = 0, height = 0;

    // Touch units, y up; false behind the eye.
    bool project(const Mat4& m, float x, float y, float z, float out[2]) const
    {
        // The matrix is stored column by column, with the translation in elements 12 to 15. The
        // depth row is skipped because picking compares flat positions only.
        const float* a = m.m;
        const float cx = a[0] * x + a[4] * y + a[8] * z + a[12];
        const float cy = a[1] * x + a[5] * y + a[9] * z + a[13];
        const float cw = a[3] * x + a[7] * y + a[11] * z + a[15];
        // A point with cw = 0 has no image; returning here avoids the division and leaves out as
        // it was.
        if (cw == 0.0f)
            return false;
        // Maps -1..1 to 0..width: cx / cw = 0.5 on a surface 480 wide gives 0.75 x 480 = 360.
        out[0] = (cx / cw * 0.5f + 0.5f) * width;
        out[1] = (cy / cw * 0.5f + 0.5f) * height;
        return cw > 0.0f;
    }
};

// Whether the cross of probes around p can reach the element's sphere on
// screen at all; true whenever part of it lies behind the eye.
bool mayReach(const Screen& s, const myElement& e, float radius, const float p[2], float slack)
{
    // The camera matrix expects metres while positions and radius are in render units, hence the
    // factor 0.01 on both.
    const float c[3] = {0.01f * e.translation.x, 0.01f * e.translation.y, 0.01f * e.translation.z};
    const float r = 0.01f * radius;
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    // The bits of k pick the corner of the cube around the sphere: k = 5 is +x, -y, +z. With all
    // eight corners in front of the eye, their screen box also holds the sphere's image.
    for (int k = 0; k < 8; ++k)
    {
        float q[2];
        if (!s.project(s.viewProjection, c[0] + ((k & 1) ? r : -r), c[1] + ((k & 2) ? r : -r),
                       c[2] + ((k & 4) ? r : -r), q))
            return true;
        for (int a = 0; a < 2; ++a)
        {
            lo[a] = std::min(lo[a], q[a]);
            hi[a] = std::max(hi[a], q[a]);
        }
    }
    return p[0] >= lo[0] - slack && p[0] <= hi[0] + slack && p[1] >= lo[1] - slack && p[1] <= hi[1] + slack;
}

// Turn, then mirror, then place, then metres, then the screen.
Mat4 elementToClip(const Screen& s, const myElement& e)
{
    // The matrix written last acts first on a vertex, so the factors appear in the reverse of the
    // order they take effect. Swapping turn and mirror would make mirrored elements lean the wrong
    // way.
    Mat4 m = draw::translation(e.translation.x, e.translation.y, e.translation.z);
    if (e.mirrored)
        m = draw::multiply(m, draw::rotation(1, 180.0f));
    m = draw::multiply(m, draw::rotation(2, e.angle));
    Mat4 metres = Mat4::identity();
    metres.m[0] = metres.m[5] = metres.m[10] = 0.01f;
    return draw::multiply(s.viewProjection, draw::multiply(metres, m));
}

// The leading candidate. A distance of 0 means the point itself was hit; anything larger is a near
// miss. The starting priority of -10 lies below every value of pickPriority, so the first direct
// hit is accepted.
struct Best
{
    int32_t index = -1;
    int32_t priority = -10;
    double distance = 2147483648.0;
};

void testTriangle(const float* a, const float* b, const float* c, const float p[2], float probe, int32_t i,
                  int32_t priority, Best& best)
{
    // The comparison is strict, so among equal priorities the element found first stays.
    if (pointInTriangle2D(p, a, b, c) && priority > best.priority)
    {
        best = Best{i, priority, 0.0};
        return;
    }
    for (const float o : {-2.0f * probe, -probe, probe, 2.0f * probe})
    {
        const double d = std::fabs(o);
        // Only a strictly shorter probe replaces a near miss. With probe 5 the offsets are 10 and
        // 5 either way; once 5 is recorded, only a direct hit can change the result. After a
        // direct hit the distance is 0 and no probe passes.
        if (d >= best.distance)
            continue;
        const float up[2] = {p[0], p[1] + o};
        const float side[2] = {p[0] + o, p[1]};
        if (pointInTriangle2D(up, a, b, c) || pointInTriangle2D(side, a, b, c))
        {
            // The priority is left at -10 on purpose of the rule above: a direct hit of any type,
            // even a sign, still beats a near miss.
            best.index = i;
            best.distance = d;
            return;
        }
    }
}

} // namespace

// Values returned here must stay above the -10 that Best starts with, or a direct hit on that type
// would never register.
int32_t pickPriority(int32_t type)
{
    switch (type)
    {
    case 11:
    case 58:
        return -1; // checkpoints
    case 27:
    case 52:
        return -2; // back walls
    case 16:
        return -3; // signs
    default:
        return 0;
    }
}

int32_t pickElement(const GameData& g, const EngineContext& ctx, double x, double y, double probe)
{
    if (!g.m_unrotated_plane_projection || !g.m_unrotated_view || g.touch_max_x <= 0 || g.touch_max_y <= 0)
        return -1;
    Screen screen;
    screen.viewProjection = draw::multiply(draw::fromFloats(g.m_unrotated_plane_projection),
                                           draw::fromFloats(g.m_unrotated_view));
    screen.width = float(g.touch_max_x);
    screen.height = float(g.touch_max_y);
    // Whole touch units are compared: 120.9 is tested as 120.
    const float p[2] = {float(std::trunc(x)), float(std::trunc(y))};
    const float r = float(probe);

    // Elements of one type share a model, so its reach is measured once per call; -1 marks a type
    // not measured yet.
    float reaches[EngineContext::kElementTypeCount];
    std::fill(std::begin(reaches), std::end(reaches), -1.0f);
    std::vector<float> projected;
    Best best;
    // The count is capped at the table's capacity so that the subscript below stays inside it.
    const int32_t count = std::min(g.propCount, ElementTables::kElementCapacity);
    for (int32_t i = 0; i < count; ++i)
    {
        const myElement* e = g.elements[i];
        // The type subscripts both objectPods and reaches, so its range is checked before either
        // is read.
        if (!e || !e->visible || e->removed || e->type < 0 || e->type >= EngineContext::kElementTypeCount)
            continue;
        const PodScene* pod = ctx.objectPods[e->type];
        if (!pod)
            continue;
        const int32_t priority = pickPriority(e->type);
        // Once something is hit, only a hit of higher priority can take over.
        if (best.distance == 0.0 && priority <= best.priority)
            continue;
        if (reaches[e->type] < 0.0f)
            reaches[e->type] = reach(*pod);
        // The slack is two probes because that is the farthest point testTriangle tries.
        if (!mayReach(screen, *e, reaches[e->type], p, 2.0f * r))
            continue;

        const Mat4 toClip = elementToClip(screen, *e);
        // Counts down with the test before the decrement, so an unsigned n ends cleanly at 0 and a
        // model without nodes runs no pass.
        for (uint32_t n = std::min<uint32_t>(pod->numMeshNodes, uint32_t(pod->nodes.size())); n-- > 0;)
        {
            if (!pickable(*pod, n))
                continue;
            const SPODMesh& mesh = pod->meshes[size_t(pod->nodes[n].nIdx)];
            const auto* faces = reinterpret_cast<const uint16_t*>(mesh.sFaces.pData);
            if (!faces || mesh.nNumVertex == 0)
                continue;
            // Two floats per vertex: vertex v sits at 2v and 2v + 1. The buffer is reused from
            // mesh to mesh to save allocations.
            projected.resize(size_t(mesh.nNumVertex) * 2);
            for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
                screen.project(toClip, vertexComponent(mesh, v, 0), vertexComponent(mesh, v, 1),
                               vertexComponent(mesh, v, 2), &projected[size_t(v) * 2]);
            for (uint32_t t = 0; t < mesh.nNumFaces; ++t)
            {
                // Three indices per face: face 2 starts at index 6.
                const uint16_t* f = faces + size_t(t) * 3;
                // A face naming a vertex the mesh lacks would read past the projected points, so
                // it is skipped.
                if (f[0] >= mesh.nNumVertex || f[1] >= mesh.nNumVertex || f[2] >= mesh.nNumVertex)
                    continue;
                testTriangle(&projected[size_t(f[0]) * 2], &projected[size_t(f[1]) * 2],
                             &projected[size_t(f[2]) * 2], p, r, i, priority, best);
            }
        }
    }
    return best.index >= 0 && best.index < g.propCount ? best.index : -1;
}

} // namespace editor
