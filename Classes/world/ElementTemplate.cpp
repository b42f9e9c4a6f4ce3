/*
 * Turns a model scene into a template element. A first pass over the mesh nodes reads the guides,
 * which give the depth and the collision outline; a second picks the visible mesh and needs the
 * depth found before. For the outline, equal vertices are welded, edges belonging to one triangle
 * are collected as segments, and these are chained end to end. Loaded scenes go into a shared list
 * under a mutex, because elements keep pointers into them.
 */
#include "world/ElementTemplate.h"

#include "state/EngineContext.h"
#include "xt/resources/PodScene.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// A power of two, which a float holds exactly, so the marker can be tested with ==.
constexpr float kWeldMarker = -2147483648.0f;
constexpr float kRenderToMetres = 0.01f;

// A text shorter than the prefix compares as different, so its length needs no check.
bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool isFloat3(const SPODMesh& mesh)
{
    return mesh.sVertex.eType == EPODDataFloat && mesh.sVertex.n == 3;
}

// Copies 12 bytes, three floats, per vertex. Callers must have checked isFloat3 first, as any
// other layout would be misread.
std::vector<float> copyPositions(const SPODMesh& mesh)
{
    std::vector<float> out(size_t(mesh.nNumVertex) * 3);
    for (uint32_t v = 0; v < mesh.nNumVertex; ++v)
        std::memcpy(&out[size_t(v) * 3], podVertexElement(mesh, mesh.sVertex, v), 12);
    return out;
}

uint16_t* faceIndices(SPODMesh& mesh)
{
    return reinterpret_cast<uint16_t*>(mesh.sFaces.pData);
}

// Vertices at exactly the same place become one: every later copy is marked
// and its index replaced, in the mesh itself, by the first one's.
void weld(std::vector<float>& p, SPODMesh& mesh)
{
    const uint32_t n = mesh.nNumVertex;
    uint16_t* idx = faceIndices(mesh);
    const size_t indexCount = size_t(mesh.nNumFaces) * 3;
    for (uint32_t i = 0; i < n; ++i)
    {
        const float* a = &p[size_t(i) * 3];
        // Already merged into an earlier vertex. Without this skip, marked vertices would match
        // each other and be merged again.
        if (a[0] == kWeldMarker || a[1] == kWeldMarker || a[2] == kWeldMarker)
            continue;
        for (uint32_t j = i + 1; j < n; ++j)
        {
            float* b = &p[size_t(j) * 3];
            if (b[0] != a[0] || b[1] != a[1] || b[2] != a[2])
                continue;
            b[0] = b[1] = b[2] = kWeldMarker;
            // borderSegments recognises shared edges by index alone. If triangles 0, 1, 2 and 3,
            // 4, 5 meet where 3 lies on 0 and 4 on 2, the second becomes 0, 2, 5, and edge 0-2 is
            // now seen as shared.
            for (size_t k = 0; k < indexCount; ++k)
                if (idx[k] == j)
                    idx[k] = uint16_t(i);
        }
    }
}

bool triangleHas(const uint16_t* t, uint16_t a, uint16_t b)
{
    const bool hasA = t[0] == a || t[1] == a || t[2] == a;
    const bool hasB = t[0] == b || t[1] == b || t[2] == b;
    return hasA && hasB;
}

// The edges no other triangle shares, as segments in metres (y negated).
std::vector<float> borderSegments(const std::vector<float>& p, SPODMesh& mesh)
{
    std::vector<float> segments;
    const uint16_t* idx = faceIndices(mesh);
    const uint32_t faces = mesh.nNumFaces;
    for (uint32_t f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k)
        {
            const uint16_t a = idx[3 * f + k];
            const uint16_t b = idx[3 * f + (k + 1) % 3];
            bool inner = false;
            // The direction of the edge doesn't matter: another triangle holding both ends is
            // enough to make it an inner one.
            for (uint32_t g = 0; g < faces && !inner; ++g)
                inner = g != f && triangleHas(idx + 3 * g, a, b);
            if (inner)
                continue;
            // A border edge keeps the direction of its triangle, which chain relies on to follow
            // ends to starts. A vertex at (100, -50) becomes about (1, 0.5).
            segments.insert(segments.end(),
                            {kRenderToMetres * p[size_t(a) * 3], -kRenderToMetres * p[size_t(a) * 3 + 1],
                             kRenderToMetres * p[size_t(b) * 3], -kRenderToMetres * p[size_t(b) * 3 + 1]});
        }
    return segments;
}

// Segment 0 first, then at each place the (last) segment that starts where
// the one before ends. A border that does not close stops at the gap.
std::vector<float> chain(const std::vector<float>& segments)
{
    const size_t count = segments.size() / 4;
    std::vector<float> chained;
    if (count == 0)
        return chained;
    chained.assign(segments.begin(), segments.begin() + 4);
    // Adds at most as many segments as there are, so a closed loop ends after one round instead of
    // running on.
    for (size_t place = 1; place < count; ++place)
    {
        const float ex = chained[chained.size() - 2];
        const float ey = chained[chained.size() - 1];
        const float* match = nullptr;
        for (size_t s = 0; s < count; ++s)
            if (segments[4 * s] == ex && segments[4 * s + 1] == ey)
                match = &segments[4 * s];
        if (!match)
            break;
        chained.insert(chained.end(), match, match + 4);
    }
    return chained;
}

void buildOutline(myElement& element, SPODMesh& mesh)
{
    std::vector<float> positions = copyPositions(mesh);
    weld(positions, mesh);
    const std::vector<float> outline = chain(borderSegments(positions, mesh));
    // Four floats make one segment, so 32 values are 8 edges. initEdge and setEdge count single
    // floats instead.
    element.edge_count = int32_t(outline.size() / 4);
    element.initEdge(int32_t(outline.size()));
    for (size_t i = 0; i < outline.size(); ++i)
        element.setEdge(int32_t(i), outline[i]);
}

std::mutex gScenesLock;
std::vector<std::unique_ptr<PodScene>> gScenes; // the templates' scenes, kept for the run

} // namespace

void computeBoundingBox(const float* positions, int32_t count, Vec3f& centre, float& radius)
{
    centre = Vec3f();
    radius = 0.0f;
    if (count <= 0)
        return;
    float lo[3] = {positions[0], positions[1], positions[2]};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (int32_t i = 1; i < count; ++i)
        for (int c = 0; c < 3; ++c)
        {
            const float v = positions[size_t(i) * 3 + c];
            lo[c] = v < lo[c] ? v : lo[c];
            hi[c] = v > hi[c] ? v : hi[c];
        }
    float half[3];
    for (int c = 0; c < 3; ++c)
        half[c] = (hi[c] - lo[c]) / 2.0f;
    // With x from -1 to 3, half is 2 and the centre 1. Half sizes of 2, 1 and 2 give a radius of
    // 3, the root of 4 + 1 + 4.
    centre = {lo[0] + half[0], lo[1] + half[1], lo[2] + half[2]};
    radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
}

// Fields are overwritten at each node that fits, so the last matching node supplies the mesh,
// material, bounds and name. The last guide with vertices likewise sets the depth.
myElement* elementFromPodScene(PodScene& scene, const char* prefix, bool outline)
{
    auto* element = new myElement();
    const uint32_t meshNodes = scene.numMeshNodes;
    float depth = 0.0f;
    bool hasLee = false;
    scene.setFrame(0);
    for (uint32_t i = 0; i < meshNodes; ++i)
    {
        const SPODNode& node = scene.nodes[i];
        if (!startsWith(node.name, "lee_") && !startsWith(node.name, "edge"))
            continue;
        SPODMesh& mesh = scene.meshes[size_t(node.nIdx)];
        hasLee = hasLee || startsWith(node.name, "lee_");
        // A guide without vertices has no plane to give a depth.
        if (mesh.nNumVertex > 0)
        {
            const float z = mesh.sVertex.n >= 3
                                ? podComponent(mesh.sVertex.eType, podVertexElement(mesh, mesh.sVertex, 0), 2)
                                : 0.0f;
            depth = z + scene.worldMatrix(i).m[14];
        }
        if (outline && isFloat3(mesh))
            buildOutline(*element, mesh);
    }

    for (uint32_t i = 0; i < meshNodes; ++i)
    {
        const SPODNode& node = scene.nodes[i];
        if (prefix && !startsWith(node.name, prefix))
            continue;
        // Once there is a "lee_" guide, only "le_" nodes count as visible. The guide itself
        // doesn't begin with "le_", so it is never taken as the mesh here.
        if (hasLee && !startsWith(node.name, "le_"))
            continue;
        scene.setFrame(0);
        const xt::Matrix4 m = scene.worldMatrix(i);
        const SPODMesh& mesh = scene.meshes[size_t(node.nIdx)];
        element->mesh = &mesh;
        element->material_id = node.nIdxMaterial;
        // Depth is measured from the guide's plane: a node at z 30 with its guide at 25 ends up at
        // 5.
        element->translation = {m.m[12], m.m[13], m.m[14] - depth};
        element->bs_center = Vec3f();
        element->bs_radius = 0.0f;
        if (isFloat3(mesh))
        {
            const std::vector<float> positions = copyPositions(mesh);
            computeBoundingBox(positions.data(), int32_t(mesh.nNumVertex), element->bs_center,
                               element->bs_radius);
            element->tri_count = int32_t(mesh.nNumFaces);
        }
        element->name = node.name;
    }
    element->vbo_index = 0;
    element->ibo_index = 0;
    element->dynamic = false;
    element->exploded = false;
    element->removed = false;
    element->to_remove = false;
    element->remove_timer = 0.0f;
    return element;
}

myElement* loadPodToElement(const EngineContext& engine, const char* path, const char* prefix, bool outline)
{
    auto scene = std::make_unique<PodScene>();
    const std::string full = std::string(engine.resourcePath.c_str()) + (path ? path : "");
    scene->readFromFile(full.c_str());
    myElement* element = elementFromPodScene(*scene, prefix, outline);
    std::lock_guard<std::mutex> lock(gScenesLock);
    // Moving the unique_ptr leaves the scene at its address, so the element's mesh pointer stays
    // valid, also when the vector grows later.
    gScenes.push_back(std::move(scene));
    return element;
}

myElement* loadPodToElement(const EngineContext& engine, const char* path)
{
    return loadPodToElement(engine, path, nullptr, true);
}
