#include "xt/resources/PodScene.h"

#include <cmath>
#include <cstring>

uint32_t podStreamBytes(uint32_t type, uint32_t n)
{
    if (n == 0)
        return 0;
    switch (type)
    {
    case EPODDataFloat:
    case EPODDataInt:
    case EPODDataFixed16_16:
    case EPODDataUnsignedInt:
        return 4 * n;
    case EPODDataUnsignedShort:
    case EPODDataShort:
    case EPODDataShortNorm:
    case EPODDataUnsignedShortNorm:
        return 2 * n;
    case EPODDataUnsignedByte:
    case EPODDataByte:
    case EPODDataByteNorm:
    case EPODDataUnsignedByteNorm:
        return n;
    case EPODDataRGBA:
    case EPODDataARGB:
    case EPODDataD3DCOLOR:
    case EPODDataUBYTE4:
    case EPODDataABGR:
        return 4 * ((n + 3) / 4);
    case EPODDataDEC3N:
        return 4 * ((n + 2) / 3);
    default:
        return 0;
    }
}

namespace
{

template <typename T> T loadAs(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

float podComponent(uint32_t type, const uint8_t* p, uint32_t c)
{
    switch (type)
    {
    case EPODDataFloat:
        return loadAs<float>(p + 4 * c);
    case EPODDataInt:
        return float(loadAs<int32_t>(p + 4 * c));
    case EPODDataUnsignedInt:
        return float(loadAs<uint32_t>(p + 4 * c));
    case EPODDataFixed16_16:
        return float(loadAs<int32_t>(p + 4 * c)) / 65536.0f;
    case EPODDataUnsignedShort:
        return float(loadAs<uint16_t>(p + 2 * c));
    case EPODDataShort:
        return float(loadAs<int16_t>(p + 2 * c));
    case EPODDataShortNorm:
        return float(loadAs<int16_t>(p + 2 * c)) / 32767.0f;
    case EPODDataUnsignedShortNorm:
        return float(loadAs<uint16_t>(p + 2 * c)) / 65535.0f;
    case EPODDataUnsignedByte:
        return float(p[c]);
    case EPODDataByte:
        return float(int8_t(p[c]));
    case EPODDataByteNorm:
        return float(int8_t(p[c])) / 127.0f;
    case EPODDataUnsignedByteNorm:
        return float(p[c]) / 255.0f;
    case EPODDataRGBA:
    case EPODDataARGB:
    case EPODDataD3DCOLOR:
    case EPODDataUBYTE4:
    case EPODDataABGR:
        // Packed words: one byte per component, in memory order.
        return float(p[c]) / 255.0f;
    case EPODDataDEC3N:
    {
        // Three signed 10-bit fields per word, lowest first.
        const uint32_t word = loadAs<uint32_t>(p + 4 * (c / 3));
        int32_t field = int32_t((word >> (10 * (c % 3))) & 0x3ff);
        if (field & 0x200)
            field -= 0x400;
        return float(field) / 511.0f;
    }
    default:
        return 0.0f;
    }
}

void PodScene::clear()
{
    *this = PodScene();
}

uint8_t* PodScene::allocate(size_t n)
{
    // Never null, so an empty interleaved block still marks its mesh as interleaved.
    storage.emplace_back(n > 0 ? n : 1, uint8_t(0));
    return storage.back().data();
}

CPODData* PodScene::allocateUvw(uint32_t sets)
{
    uvwStorage.emplace_back(sets);
    return uvwStorage.back().data();
}

void PodScene::setFrame(float frame)
{
    uint32_t f = 0;
    if (frame > 0.0f && std::isfinite(frame))
        f = frame >= float(kMaxFrames) ? kMaxFrames : uint32_t(frame);
    const uint32_t last = numFrames > 0 ? numFrames - 1 : 0;
    currentFrame = f > last ? last : f;
}

namespace
{

// The first float of the key in force at frame f: k floats a key; flag
// says whether the channel has a key per frame. -1: the channel is empty.
int64_t keyOffset(const std::vector<float>& keys, const std::vector<uint32_t>& index, bool animated,
                  uint32_t k, uint32_t f)
{
    const size_t count = keys.size() / k;
    if (count == 0)
        return -1;
    size_t offset = 0;
    if (animated)
    {
        if (!index.empty())
            offset = index[f < index.size() ? f : index.size() - 1];
        else
            offset = size_t(f) * k;
    }
    // Keys missing at the end of a short channel: its last key holds.
    if (offset + k > keys.size())
        offset = (count - 1) * k;
    return int64_t(offset);
}

xt::Matrix4 multiply(const xt::Matrix4& a, const xt::Matrix4& b)
{
    xt::Matrix4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * k + row] * b.m[4 * c + k];
            r.m[4 * c + row] = sum;
        }
    return r;
}

} // namespace

xt::Matrix4 PodScene::localMatrix(uint32_t nodeIndex) const
{
    const SPODNode& node = nodes[nodeIndex];
    const uint32_t f = currentFrame;
    const int64_t m = keyOffset(node.matrix, node.matrixIndex, node.nAnimFlags & ePODHasMatrixAni, 16, f);
    xt::Matrix4 out = xt::Matrix4::identity();
    if (m >= 0)
    {
        std::memcpy(out.m, node.matrix.data() + m, sizeof out.m);
        return out;
    }
    float p[3] = {0, 0, 0};
    float q[4] = {0, 0, 0, 1};
    float s[3] = {1, 1, 1};
    const int64_t po =
        keyOffset(node.position, node.positionIndex, node.nAnimFlags & ePODHasPositionAni, 3, f);
    if (po >= 0)
        std::memcpy(p, node.position.data() + po, sizeof p);
    const int64_t ro =
        keyOffset(node.rotation, node.rotationIndex, node.nAnimFlags & ePODHasRotationAni, 4, f);
    if (ro >= 0)
        std::memcpy(q, node.rotation.data() + ro, sizeof q);
    const int64_t so = keyOffset(node.scale, node.scaleIndex, node.nAnimFlags & ePODHasScaleAni, 7, f);
    if (so >= 0)
        std::memcpy(s, node.scale.data() + so, sizeof s);

    // The stored quaternion turns the other way round: the rotation part is
    // the textbook matrix of (x, y, z, w) transposed. L = T * R * S.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                        2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                        2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            out.m[4 * c + row] = r[3 * c + row] * s[c];
    out.m[12] = p[0];
    out.m[13] = p[1];
    out.m[14] = p[2];
    return out;
}

xt::Matrix4 PodScene::worldMatrix(uint32_t nodeIndex) const
{
    xt::Matrix4 world = localMatrix(nodeIndex);
    // Parents were checked at reading to form no cycle; the bound keeps a
    // hand-built scene with one from looping.
    int32_t parent = nodes[nodeIndex].nIdxParent;
    for (size_t steps = 0; parent >= 0 && size_t(parent) < nodes.size() && steps < nodes.size(); ++steps)
    {
        world = multiply(localMatrix(uint32_t(parent)), world);
        parent = nodes[size_t(parent)].nIdxParent;
    }
    return world;
}
