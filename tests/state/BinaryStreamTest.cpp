#include "state/BinaryStream.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDataRoots.h"

namespace
{

using support::TempDataRoots;

uint32_t crcOf(const std::string& s, uint32_t start = 0)
{
    return crc32Update(reinterpret_cast<const uint8_t*>(s.data()), s.size(), start);
}

std::string bytesOf(const BinaryWriter& w)
{
    return std::string(reinterpret_cast<const char*>(w.data.bytes), static_cast<size_t>(w.data.size));
}

class BinaryStreamTest : public ::testing::Test
{
  protected:
    TempDataRoots roots;
    std::string path(const char* name) const { return roots.documents() + name; }
    std::string fileWith(const char* name, const std::string& bytes) const
    {
        return TempDataRoots::writeFile(roots.documents(), name, bytes);
    }
};

TEST(Crc32, StandardCheckValueAndRunningContinuation)
{
    EXPECT_EQ(crcOf("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32Update(nullptr, 0, 0xCBF43926u), 0xCBF43926u);
    EXPECT_EQ(crcOf("56789", crcOf("1234")), 0xCBF43926u);
    EXPECT_EQ(crcOf(""), 0u);
}

// The CRC-32 one bit at a time, straight from its definition, to hold the
// table-driven one against.
uint32_t bitwiseCrc(const uint8_t* bytes, size_t n, uint32_t value)
{
    value = ~value;
    for (size_t i = 0; i < n; ++i)
    {
        value ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
    }
    return ~value;
}

TEST(Crc32, MatchesTheBitwiseDefinitionAtEveryLengthAndAlignment)
{
    std::vector<uint8_t> bytes(1100);
    uint32_t x = 0x9E3779B9u;
    for (uint8_t& b : bytes)
    {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    // Every remainder after whole eight-byte blocks, from every misalignment,
    // and every length around the 16- and 64-byte blocks of the long path.
    for (uint32_t start : {0u, 0xCBF43926u, 0x5A4F5253u})
        for (size_t offset = 0; offset < 8; ++offset)
            for (size_t n = 0; n + offset <= bytes.size(); n += (n < 300 ? 1 : 37))
                ASSERT_EQ(crc32Update(bytes.data() + offset, n, start),
                          bitwiseCrc(bytes.data() + offset, n, start))
                    << "start " << start << " offset " << offset << " n " << n;
}

TEST_F(BinaryStreamTest, StoredBytesOfAScrambledStreamStayTheSame)
{
    // Files already written must stay readable: byte order, string encoding,
    // the keystream constants and what the check covers are all fixed.
    BinaryWriter w;
    w.writeU32(0x01020304);
    w.setSeed(0x12345); // only the low 15 bits count: 0x2345
    w.setScramble(true);
    w.writeU32(0);
    w.writeString("AB", 25);
    w.writeU16(0xBEEF);
    const uint8_t expected[] = {0x04, 0x03, 0x02, 0x01, 0x77, 0xED, 0x42, 0x5D, 0x5F, 0xE0, 0x78, 0x5A, 0x17};
    EXPECT_EQ(bytesOf(w), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
    EXPECT_EQ(w.keystream, 0x1BF2CC7Au);
    EXPECT_EQ(w.crc32(0, w.data.size), 0x1537DD1Du);
    EXPECT_EQ(w.crc32(0x1234, w.data.size), 0x32D429C7u);

    // Reads past the end still step the keystream, as many times as bytes
    // asked for.
    ASSERT_TRUE(w.saveToFile(path("fixed.dat").c_str()));
    BinaryReader r(path("fixed.dat").c_str());
    EXPECT_EQ(r.readU32(), 0x01020304u);
    r.enableScramble(0x12345);
    EXPECT_EQ(r.readU32(), 0u);
    char text[26];
    EXPECT_EQ(r.readString(text, 25), 2u);
    EXPECT_STREQ(text, "AB");
    EXPECT_EQ(r.readU16(), 0xBEEF);
    EXPECT_EQ(r.keystream, w.keystream);
    r.readU32();
    for (int i = 0; i < 4; ++i)
        w.writeU8(0);
    EXPECT_EQ(r.keystream, w.keystream);
    EXPECT_EQ(r.position, r.data.size + 4);
}

TEST_F(BinaryStreamTest, ScrambledFieldsReadBackInTheWritersOrder)
{
    const std::string text = "Big Jump";
    BinaryWriter w;
    w.writeU8('Z');
    w.writeU32(37);
    w.writeU32(0x12345);
    w.setSeed(0x12345);
    w.setScramble(true);
    w.writeU8(1);
    w.writeU8(2);
    w.writeU8(3);
    w.writeBool(true);
    w.writeU16(0xBEEF);
    w.writeU32(0xDEADBEEFu);
    w.writeFloat(-45678.9f);
    w.writeString(text.c_str(), 25);
    w.writeU32(7);
    w.setScramble(false);
    const int32_t payloadEnd = w.data.size;
    const uint32_t check = w.crc32(0x1234, payloadEnd);
    w.writeU32(check);
    ASSERT_TRUE(w.saveToFile(path("stream.dat").c_str()));

    BinaryReader r(path("stream.dat").c_str());
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.data.size, w.data.size);
    EXPECT_EQ(std::memcmp(r.data.bytes, w.data.bytes, static_cast<size_t>(w.data.size)), 0);
    EXPECT_EQ(r.crc32(0x1234, payloadEnd), check);
    // The check covers the bytes as stored, whatever the reader's position.
    EXPECT_EQ(check, crc32Update(w.data.bytes, static_cast<size_t>(payloadEnd), 0x1234));

    EXPECT_EQ(r.readU8(), 'Z');
    EXPECT_EQ(r.readU32(), 37u);
    const uint32_t seed = r.readU32();
    r.enableScramble(seed);
    EXPECT_EQ(r.readU8(), 1);
    EXPECT_EQ(r.readU8(), 2);
    EXPECT_EQ(r.readU8(), 3);
    EXPECT_TRUE(r.readBool());
    EXPECT_EQ(r.readU16(), 0xBEEF);
    EXPECT_EQ(r.readU32(), 0xDEADBEEFu);
    EXPECT_EQ(r.readFloat(), -45678.9f);
    char buf[26];
    EXPECT_EQ(r.readString(buf, 25), text.size());
    EXPECT_EQ(buf, text);
    EXPECT_EQ(r.readU32(), 7u);
    r.setScramble(false);
    EXPECT_EQ(r.readU32(), check);
    EXPECT_EQ(r.position, r.data.size);
}

TEST(BinaryStreamKeystream, ScramblesAndDependsOnlyOnFifteenSeedBits)
{
    auto scrambled = [](uint32_t seed)
    {
        BinaryWriter w;
        w.setSeed(seed);
        w.setScramble(true);
        for (int i = 0; i < 64; ++i)
            w.writeU8(static_cast<uint8_t>(i));
        return bytesOf(w);
    };
    BinaryWriter plain;
    for (int i = 0; i < 64; ++i)
        plain.writeU8(static_cast<uint8_t>(i));

    EXPECT_NE(scrambled(0x1234), bytesOf(plain));
    EXPECT_NE(scrambled(0x1234), scrambled(0x1235));
    EXPECT_EQ(scrambled(0x1234), scrambled(0x1234 | 0x7fff8000u));

    // Switching scrambling off and on again continues the keystream.
    BinaryWriter paused;
    paused.setSeed(0x1234);
    paused.setScramble(true);
    for (int i = 0; i < 32; ++i)
        paused.writeU8(static_cast<uint8_t>(i));
    paused.setScramble(false);
    paused.setScramble(true);
    for (int i = 32; i < 64; ++i)
        paused.writeU8(static_cast<uint8_t>(i));
    EXPECT_EQ(bytesOf(paused), scrambled(0x1234));
}

TEST_F(BinaryStreamTest, StringsOfEveryLengthLeaveTheStreamAtTheNextField)
{
    const uint32_t maxLen = 10;
    const char* texts[] = {"", "a", "abcdefghi", "abcdefghij", "abcdefghijklmno"};
    for (bool scramble : {false, true})
    {
        BinaryWriter w;
        w.setSeed(99);
        w.setScramble(scramble);
        for (const char* t : texts)
        {
            w.writeString(t, maxLen);
            w.writeU16(0x4242);
        }
        w.writeString(nullptr, maxLen);
        w.writeU8(0x17);
        ASSERT_TRUE(w.saveToFile(path("strings.dat").c_str()));

        BinaryReader r(path("strings.dat").c_str());
        if (scramble)
            r.enableScramble(99);
        for (const char* t : texts)
        {
            const std::string expected = std::string(t).substr(0, maxLen);
            char buf[maxLen + 1];
            std::memset(buf, '#', sizeof buf);
            EXPECT_EQ(r.readString(buf, maxLen), expected.size()) << t;
            EXPECT_EQ(std::string(buf), expected);
            EXPECT_EQ(r.readU16(), 0x4242) << "field after \"" << t << "\"";
        }
        char buf[maxLen + 1];
        EXPECT_EQ(r.readString(buf, maxLen), 0u);
        EXPECT_EQ(r.readU8(), 0x17);
    }
}

TEST_F(BinaryStreamTest, ReadStringAtTheEdgesOfTheBuffer)
{
    // maxLen 0 reads nothing and leaves the buffer alone.
    BinaryReader r(fileWith("abc.dat", std::string("abc\0", 4)).c_str());
    char buf[8] = "zzzzzzz";
    EXPECT_EQ(r.readString(buf, 0), 0u);
    EXPECT_STREQ(buf, "zzzzzzz");
    EXPECT_EQ(r.position, 0);

    // A string cut off by the end of the file keeps what was there.
    BinaryReader cut(fileWith("cut.dat", "abc").c_str());
    EXPECT_EQ(cut.readString(buf, 7), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(cut.position, 3);
    // At the end: the empty string.
    EXPECT_EQ(cut.readString(buf, 7), 0u);
    EXPECT_STREQ(buf, "");
}

TEST_F(BinaryStreamTest, ShortMissingAndEmptyFiles)
{
    BinaryReader shortFile(fileWith("two.dat", "\x34\x12").c_str());
    ASSERT_TRUE(shortFile.ok);
    EXPECT_EQ(shortFile.readU32(), 0x1234u);
    EXPECT_EQ(shortFile.position, 4);
    EXPECT_EQ(shortFile.readU16(), 0u);
    EXPECT_EQ(shortFile.readFloat(), 0.0f);
    // The check covers at most what the file holds.
    EXPECT_EQ(shortFile.crc32(0, 100), crcOf("\x34\x12"));
    // A position moved before the start reads as past the end.
    shortFile.position = -3;
    EXPECT_EQ(shortFile.readU8(), 0);

    BinaryReader missing(path("nothing-here.dat").c_str());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.data.size, 0);
    EXPECT_EQ(missing.readU32(), 0u);

    BinaryReader empty(fileWith("empty.dat", "").c_str());
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.data.size, 0);
    char buf[4] = "xyz";
    EXPECT_EQ(empty.readString(buf, 3), 0u);
    EXPECT_STREQ(buf, "");

    BinaryReader none(nullptr);
    EXPECT_FALSE(none.ok);
}

TEST_F(BinaryStreamTest, ReaderTakesFilesLongerThanOneChunkWhole)
{
    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    BinaryReader r(fileWith("long.dat", bytes).c_str());
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.data.size, 3000);
    EXPECT_EQ(r.data.capacity, 3001); // read in one call, with room to see the end
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data.bytes), 3000), bytes);
    EXPECT_EQ(r.crc32(0, 3000), crcOf(bytes));
}

TEST_F(BinaryStreamTest, SaveReplacesTheOldFileAndReportsFailure)
{
    const std::string target = fileWith("prefs.dat", "old contents that are longer");
    BinaryWriter w;
    w.writeU32(0x01020304);
    ASSERT_TRUE(w.saveToFile(target.c_str()));
    EXPECT_EQ(TempDataRoots::readFile(target), "\x04\x03\x02\x01");
    // Nothing but the target is left in the folder.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(roots.documents()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"prefs.dat"});

    EXPECT_FALSE(w.saveToFile((roots.documents() + "no/such/folder/x.dat").c_str()));
    // A folder in the way: the save fails and the folder stays.
    std::filesystem::create_directory(roots.documents() + "taken");
    EXPECT_FALSE(w.saveToFile((roots.documents() + "taken").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(roots.documents() + "taken"));
    EXPECT_FALSE(std::filesystem::exists(roots.documents() + "taken.tmp"));

    // An empty writer makes an empty file.
    BinaryWriter nothing;
    ASSERT_TRUE(nothing.saveToFile(path("empty.dat").c_str()));
    EXPECT_EQ(std::filesystem::file_size(path("empty.dat")), 0u);
}

// Save files are scrambled and descrambled in one pass; that must give the
// bytes and the keystream that doing it byte by byte gives, at every length
// around the lanes the pass runs in, and past the end of what was read.
TEST_F(BinaryStreamTest, OnePassScramblingMatchesByteByByte)
{
    for (uint32_t seed : {0u, 1u, 0x7fffu, 0x2345u})
        for (size_t n = 0; n < 300; ++n)
        {
            std::vector<uint8_t> bytes(n);
            for (size_t i = 0; i < n; ++i)
                bytes[i] = static_cast<uint8_t>(i * 37 + 5);
            std::vector<uint8_t> expected = bytes;
            uint32_t byteWise = seed;
            for (uint8_t& b : expected)
                b ^= keystreamByte(byteWise);
            uint32_t onePass = seed;
            scrambleBytes(bytes.data(), n, onePass);
            EXPECT_EQ(bytes, expected) << n;
            EXPECT_EQ(onePass, byteWise) << n;
        }

    BinaryWriter eager;
    BinaryWriter run;
    eager.writeU32(7);
    run.writeU32(7);
    eager.setSeed(99);
    eager.setScramble(true);
    run.setSeed(99);
    run.beginScrambledRun();
    for (uint32_t i = 0; i < 1000; ++i)
        for (BinaryWriter* w : {&eager, &run})
        {
            w->writeU32(i * 2654435761u);
            w->writeU8(static_cast<uint8_t>(i));
            w->writeFloat(float(i) / 3.0f);
        }
    eager.setScramble(false);
    run.endScrambledRun();
    EXPECT_EQ(bytesOf(run), bytesOf(eager));
    EXPECT_EQ(run.keystream, eager.keystream);

    ASSERT_TRUE(run.saveToFile(path("run.dat").c_str()));
    BinaryReader byteWise(path("run.dat").c_str());
    BinaryReader onePass(path("run.dat").c_str());
    EXPECT_EQ(byteWise.readU32(), 7u);
    EXPECT_EQ(onePass.readU32(), 7u);
    byteWise.enableScramble(99);
    onePass.descrambleRest(99);
    for (uint32_t i = 0; i < 1000; ++i)
    {
        ASSERT_EQ(onePass.readU32(), i * 2654435761u);
        ASSERT_EQ(onePass.readU8(), static_cast<uint8_t>(i));
        ASSERT_EQ(onePass.readFloat(), float(i) / 3.0f);
        byteWise.readU32();
        byteWise.readU8();
        byteWise.readFloat();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(onePass.readU32(), byteWise.readU32()) << "past the end " << i;
    EXPECT_EQ(onePass.keystream, byteWise.keystream);
    EXPECT_EQ(onePass.position, byteWise.position);
}

} // namespace

// A run of values is stored and read as the same values one by one, whether
// the bytes are scrambled as they go, in one pass, or not at all, and a run
// that reaches past the end reads zeros there as single reads do.
TEST_F(BinaryStreamTest, RunsOfValuesMatchSingleValuesInEveryScrambleMode)
{
    const int32_t values[] = {0, -1, 7, INT32_MIN, INT32_MAX, 123456789, -42};
    constexpr uint32_t kCount = sizeof values / sizeof values[0];
    enum class Mode
    {
        Plain,
        ByteByByte,
        OnePass
    };
    for (Mode mode : {Mode::Plain, Mode::ByteByByte, Mode::OnePass})
    {
        BinaryWriter runs;
        BinaryWriter singles;
        for (BinaryWriter* w : {&runs, &singles})
        {
            w->writeU32(0x2345);
            w->setSeed(0x2345);
            if (mode == Mode::ByteByByte)
                w->setScramble(true);
            else if (mode == Mode::OnePass)
                w->beginScrambledRun();
        }
        runs.writeI32s(values, kCount);
        for (int32_t v : values)
            singles.writeU32(static_cast<uint32_t>(v));
        for (BinaryWriter* w : {&runs, &singles})
            if (mode == Mode::OnePass)
                w->endScrambledRun();
            else
                w->setScramble(false);
        ASSERT_EQ(bytesOf(runs), bytesOf(singles)) << int(mode);
        ASSERT_TRUE(runs.saveToFile(path("runs.dat").c_str()));

        BinaryReader r(path("runs.dat").c_str());
        ASSERT_TRUE(r.ok);
        r.position = 4;
        if (mode == Mode::ByteByByte)
            r.enableScramble(0x2345);
        else if (mode == Mode::OnePass)
            r.descrambleRest(0x2345);
        int32_t read[kCount + 2];
        r.readI32s(read, kCount + 2);
        for (uint32_t i = 0; i < kCount; ++i)
            EXPECT_EQ(read[i], values[i]) << int(mode) << " value " << i;
        if (mode == Mode::Plain)
        {
            EXPECT_EQ(read[kCount], 0);
            EXPECT_EQ(read[kCount + 1], 0);
        }
        EXPECT_EQ(r.position, 4 + 4 * int32_t(kCount + 2));
    }
}
