/*
 * Packs quads into one shared dynamic vertex store and reports which index range each call filled.
 * The constructor lays down the index pattern for the whole store, so a later write touches
 * vertices alone and its index range follows from its start vertex by arithmetic. That holds
 * because write rounds up to whole quads, which keeps vertexCount a multiple of four. Missing or
 * short input arrays are filled in through entry and the default constants.
 */
#include "render/QuadGeometry.h"

#include <cmath>

#include "xt/base/Log.h"

namespace
{

// The byte offsets mirror QuadGeometryVertex: 12 for each float triple, 4 for the packed colour,
// so 0, 12, 24 and 28. Change both together.
xt::GeometryDesc quadLayout()
{
    xt::GeometryDesc desc;
    desc.primitive = xt::PrimitiveTriangles;
    desc.indexCount = QuadGeometry::kIndexCapacity;
    desc.vertexCount = QuadGeometry::kVertexCapacity;
    desc.vertexStride = int32_t(sizeof(QuadGeometryVertex));
    desc.attributes[0] = {true, 3, xt::ComponentFloat, false, 0};        // a_position
    desc.attributes[1] = {true, 3, xt::ComponentFloat, false, 12};       // a_normal
    desc.attributes[3] = {true, 4, xt::ComponentUnsignedByte, true, 24}; // a_color
    desc.attributes[6] = {true, 4, xt::ComponentFloat, false, 28};       // a_texCoord0
    return desc;
}

uint32_t packComponent(float c)
{
    // 0.5 gives 128.0 and so 128; 1.0 gives 255.5 and so 255. Nothing is clamped: 2.0 gives 510,
    // whose low byte is 254.
    const float v = c * 255.0f + 0.5f;
    // Converting a float outside the int32_t range is undefined, so it is caught first. Writing
    // the test negated also catches NaN, which fails both comparisons.
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return uint32_t(int32_t(v)) & 0xFFu;
}

// Entry i of an array of count entries of n floats, the last one for i past
// it, or null when there is none.
const float* entry(const float* a, int32_t count, int32_t i, int32_t n)
{
    if (!a || count < 1)
        return nullptr;
    return a + n * (i < count ? i : count - 1);
}

const float kUpNormal[3] = {0.0f, 0.0f, 1.0f};
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kNoUv[4] = {0.0f, 0.0f, 0.0f, 0.0f};

void copy3(float* out, const float* in)
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// normalize((p1 - p0) x (p3 - p0)); (0, 0, 1) for a degenerate quad.
void faceNormal(const QuadGeometryVertex* q, float* out)
{
    // The third corner is not read. With p0 at the origin, p1 at (1, 0, 0) and p3 at (0, 1, 0) the
    // result is (0, 0, 1).
    const float* p0 = q[0].position;
    const float* p1 = q[1].position;
    const float* p3 = q[3].position;
    const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float b[3] = {p3[0] - p0[0], p3[1] - p0[1], p3[2] - p0[2]};
    const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Coincident or collinear corners give length 0; NaN fails the comparison, and an overflowed
    // length is infinite. Dividing by any of these would spoil the normal.
    if (!(length > 0.0f) || !std::isfinite(length))
    {
        copy3(out, kUpNormal);
        return;
    }
    out[0] = n[0] / length;
    out[1] = n[1] / length;
    out[2] = n[2] / length;
}

} // namespace

uint32_t packColor(const float* rgba)
{
    return packComponent(rgba[0]) | packComponent(rgba[1]) << 8 | packComponent(rgba[2]) << 16 |
           packComponent(rgba[3]) << 24;
}

QuadGeometry::QuadGeometry() : geometry(xt::createDynamicGeometry(quadLayout()))
{
    uint16_t* indices = geometry->desc().indices;
    // Corners 0 to 3 become triangles 0 1 2 and 0 2 3, the next quad 4 5 6 and 4 6 7. The highest
    // index, 8191, fits 16 bits.
    for (int32_t v = 0, k = 0; v < kVertexCapacity; v += 4)
    {
        const uint16_t q = uint16_t(v);
        const uint16_t quad[6] = {q, uint16_t(q + 1), uint16_t(q + 2), q, uint16_t(q + 2), uint16_t(q + 3)};
        for (uint16_t i : quad)
            indices[k++] = i;
    }
    geometry->updateIndices(0, kIndexCapacity);
}

QuadGeometry::~QuadGeometry()
{
    delete geometry;
}

QuadGeometry::Range QuadGeometry::write(bool mode3D, const QuadInput& in)
{
    Range range;
    const int32_t count = in.positions && in.vertexCount > 0 ? in.vertexCount : 0;
    // Rounded up to whole quads; 64-bit so no count overflows on the way.
    const int64_t written = (int64_t(count) + 3) / 4 * 4;
    const int32_t start = vertexCount;
    // Four vertices own six indices, so a write starting at vertex 8 begins at index 12.
    range.firstIndex = start / 4 * 6;
    if (written > kVertexCapacity - start)
    {
        xt::logPrintf("WARNING: quad geometry full, %lld vertices dropped\n",
                      static_cast<long long>(written));
        // vertexCount stays as it was, so a smaller call can still fit afterwards.
        range.refused = true;
        return range;
    }
    const float* firstColor = entry(in.colors, in.colorCount, 0, 4);
    range.firstColor = packColor(firstColor ? firstColor : kWhite);

    // Every vertex of a quad shares the first colour and takes the set of
    // its place in the quad, unless 3D with full arrays asks for its own.
    const bool ownEntries = mode3D && !(in.normalCount == 0 && in.colorCount == 1 && in.uvCount == 4);
    const bool faceNormals = mode3D && !ownEntries;
    QuadGeometryVertex* out = static_cast<QuadGeometryVertex*>(geometry->desc().vertices) + start;
    for (int32_t v = 0; v < int32_t(written); ++v)
    {
        QuadGeometryVertex& o = out[v];
        copy3(o.position, entry(in.positions, count, v, 3));
        const float* normal = ownEntries ? entry(in.normals, in.normalCount, v, 3) : nullptr;
        copy3(o.normal, normal ? normal : kUpNormal);
        const float* color = ownEntries ? entry(in.colors, in.colorCount, v, 4) : nullptr;
        o.color = color ? packColor(color) : range.firstColor;
        const float* uv = entry(in.uvs, in.uvCount, ownEntries ? v : v % 4, 4);
        if (!uv)
            uv = kNoUv;
        for (int k = 0; k < 4; ++k)
            o.uv[k] = uv[k];
    }
    // Runs after the vertex loop because each normal needs several finished positions of its quad.
    if (faceNormals)
        for (int32_t q = 0; q < int32_t(written); q += 4)
        {
            float n[3];
            faceNormal(out + q, n);
            for (int k = 0; k < 4; ++k)
                copy3(out[q + k].normal, n);
        }

    geometry->updateVertices(start, int32_t(written));
    vertexCount = uint16_t(start + written);
    range.indexCount = int32_t(written) / 4 * 6;
    range.quads = int32_t(written) / 4;
    return range;
}
