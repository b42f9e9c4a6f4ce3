// Files the reader must refuse: each case damages the worked example at a
// place the format notes give, and the reader must say so, naming the file,
// and leave the scene empty.

#include "WorkedExample.h"
#include "xt/resources/PodScene.h"
#include "xt/resources/PodWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Payload offsets in the worked example.
constexpr size_t kNumMeshes = 0x2b;
// These are byte offsets into an untouched example. An insertion or erasure moves everything
// behind it, so later offsets then have to be adjusted.
constexpr size_t kNumVertices = 0xf7;
constexpr size_t kThirdIndex = 0x1c7;
constexpr size_t kPositionStride = 0x211;
constexpr size_t kUvOffset = 0x285;
constexpr size_t kNodeMaterial = 0x2d9;
constexpr size_t kNodeParent = 0x2ed;
constexpr size_t kPositionKeys = 0x315;
// Eight bytes of the 901-byte file follow this point, the size of one closing tag, so a block
// inserted here still lies inside the scene.
constexpr size_t kSceneEnd = 0x37d;

// Overwrites four bytes in place and keeps the file's length. memcpy is used because offsets such
// as 0xf7 are not aligned for a 32-bit store.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// Adds whole 32-bit words in front of the given offset, which makes the file longer by four bytes
// a word.
void insert(std::vector<uint8_t>& b, size_t at, std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t i = 0;
    for (uint32_t w : words)
        std::memcpy(bytes.data() + 4 * i++, &w, 4);
    b.insert(b.begin() + long(at), bytes.begin(), bytes.end());
}

// One way to spoil the example. The name also labels the test case, and apply works on that case's
// own copy of the bytes.
struct Damage
{
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* says; // part of the message
};

// The numbers follow from the example's single triangle. Its vertices are 0 to 2, so index 3 is
// past them; a position takes 12 bytes, so stride 8 is too small; and a record is 12 + 8 = 20
// bytes, so coordinates at offset 16 would end at 24.
const Damage kDamages[] = {
    {"vertex count beyond the data", [](auto& b) { put32(b, kNumVertices, 1000); }, "interleaved"},
    {"mesh count beyond the meshes", [](auto& b) { put32(b, kNumMeshes, 2); }, "declares 2 meshes"},
    {"index past the vertices", [](auto& b) { b[kThirdIndex] = 3; }, "index 3 is past"},
    {"stride smaller than the element", [](auto& b) { put32(b, kPositionStride, 8); }, "stride 8 is smaller"},
    {"offset outside the vertex", [](auto& b) { put32(b, kUvOffset, 16); }, "outside its interleaved data"},
    {"material that does not exist", [](auto& b) { put32(b, kNodeMaterial, 4); }, "names material 4"},
    {"node that is its own parent", [](auto& b) { put32(b, kNodeParent, 0); }, "own ancestor"},
    {"unknown block longer than the file",
     [](auto& b) {
         // Only a header: an identifier and a length of 5000, far more than the file has left.
         insert(b, kSceneEnd, {2018, 5000});
     },
     "runs past the end"},
    {"byte-swapped", [](auto& b) { put32(b, 0, 0xe8030000u); }, "byte-swapped"},
    {"fixed-point file",
     [](auto& b) {
         // A complete block: identifier, length 4, the value 1, then the closing tag, which is the
         // identifier with its top bit set and a length of 0.
         insert(b, kSceneEnd, {2016, 4, 1, 2016 | 0x80000000u, 0});
     },
     "fixed-point"},
    {"no scene", [](auto& b) { b.resize(0x1b); }, "no scene"},
};

void PrintTo(const Damage& d, std::ostream* os)
{
    *os << d.name;
}

class PodRefusal : public ::testing::TestWithParam<Damage>
{
};

TEST_P(PodRefusal, IsRefusedWithTheFileNamed)
{
    std::vector<uint8_t> bytes = podtest::workedExample();
    GetParam().apply(bytes);
    PodScene scene;
    ::testing::internal::CaptureStdout();
    const bool ok = scene.readFromMemory(bytes.data(), bytes.size(), "Constant/damaged.pod");
    // The capture ends before the checks, because googletest prints failures to stdout and they
    // would otherwise be swallowed.
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(log.find("ERROR: POD Constant/damaged.pod: "), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().says), std::string::npos) << log;
    EXPECT_TRUE(scene.nodes.empty());
    EXPECT_TRUE(scene.meshes.empty());
    EXPECT_EQ(scene.numMeshNodes, 0u);
}

// googletest accepts no spaces or hyphens in a case name, so the readable names pass through
// caseName first.
INSTANTIATE_TEST_SUITE_P(Damages, PodRefusal, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return podtest::caseName(info.param.name); });

TEST(PodReader, RefusesEveryShortenedFile)
{
    const std::vector<uint8_t> bytes = podtest::workedExample();
    PodScene scene;
    ::testing::internal::CaptureStdout();
    // Tries each length from 0 to one byte short of the whole file. The one scene object is
    // reused, so a failed read must also leave it ready for the next.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(scene.readFromMemory(bytes.data(), n, "short.pod")) << "first " << n << " bytes";
    ::testing::internal::GetCapturedStdout();
}

TEST(PodReader, SkipsUnknownBlocksThatFit)
{
    std::vector<uint8_t> bytes = podtest::workedExample();
    // Scene user data, and an unknown block inside the node.
    insert(bytes, 0x375, {5017, 4, 0xbeef, 5017 | 0x80000000u, 0});
    // The first insertion added five words, or 20 bytes, in front of this place, so the offset
    // moves by as much.
    insert(bytes, kSceneEnd + 20, {2018, 4, 0x12345678, 2018 | 0x80000000u, 0});
    PodScene scene;
    ASSERT_TRUE(scene.readFromMemory(bytes.data(), bytes.size(), "extra.pod"));
    EXPECT_EQ(scene.nodes[0].name, "Tri");
}

TEST(PodReader, EmptyKeyListReadsAsNoKeys)
{
    std::vector<uint8_t> bytes = podtest::workedExample();
    // The word before the payload is its length. It has to become 0 together with the removal of
    // the 12 bytes, three floats, or the reader would take the following bytes for keys.
    put32(bytes, kPositionKeys - 4, 0);
    bytes.erase(bytes.begin() + long(kPositionKeys), bytes.begin() + long(kPositionKeys) + 12);
    PodScene scene;
    ASSERT_TRUE(scene.readFromMemory(bytes.data(), bytes.size(), "empty-keys.pod"));
    EXPECT_TRUE(scene.nodes[0].position.empty());
    // With no keys the node falls back to no translation, and the matrix stays valid.
    EXPECT_EQ(scene.worldMatrix(0).m[12], 0.0f);
    EXPECT_EQ(scene.worldMatrix(0).m[15], 1.0f);
}

TEST(PodReader, MissingFileLeavesTheSceneEmpty)
{
    PodScene scene;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(scene.readFromFile("/nonexistent/le_box_01.pod"));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("/nonexistent/le_box_01.pod"), std::string::npos);
    EXPECT_TRUE(scene.nodes.empty());
}

TEST(PodReader, ThirtyTwoBitFacesBecomeSixteenBit)
{
    PodScene built;
    PodMeshData d;
    d.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    d.indices = {0, 1, 2};
    podAddMesh(built, d, false);
    podAddNode(built, "tri", 0, -1);
    std::vector<uint8_t> bytes = podWrite(built);
    // Rewrite the faces block: type 17, stride 4, three 32-bit indices.
    const uint8_t faceData[] = {0x2b, 0x23, 0, 0, 6, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), faceData, faceData + 8) - bytes.begin();
    // Block 9000 with a four-byte payload of 3, the element type to be replaced.
    const uint8_t typeTag[] = {0x28, 0x23, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0};
    auto typeAt = std::search(bytes.begin(), bytes.end(), typeTag, typeTag + 12) - bytes.begin();
    ASSERT_LT(typeAt, at);
    bytes[size_t(typeAt) + 8] = 17;
    // A leaf takes 8 bytes of header, 4 of payload and 8 of closing tag. Two leaves make 40, and
    // the stride leaf's own header brings its payload to 48.
    put32(bytes, size_t(typeAt) + 48, 4); // the stride leaf's payload, after the components leaf
    // Removes the 8-byte header and 6 bytes of indices; the closing tag stays and ends the new
    // block. This comes after the two patches above, which lie earlier in the file and keep their
    // offsets.
    bytes.erase(bytes.begin() + at, bytes.begin() + at + 14);
    // The new order 2, 0, 1 differs from the 0, 1, 2 that was written, so the check below cannot
    // pass on old data.
    insert(bytes, size_t(at), {9003, 12, 2, 0, 1});
    PodScene scene;
    ASSERT_TRUE(scene.readFromMemory(bytes.data(), bytes.size(), "wide.pod"));
    const auto* idx = reinterpret_cast<const uint16_t*>(scene.meshes[0].sFaces.pData);
    EXPECT_EQ(idx[0], 2);
    EXPECT_EQ(idx[1], 0);
    EXPECT_EQ(idx[2], 1);
    EXPECT_EQ(scene.meshes[0].sFaces.nStride, 2u);
}

} // namespace
