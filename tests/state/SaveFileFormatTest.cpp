/*
 * Checks the frame around a save file's payload: a plain header in front, the scrambled payload,
 * and four check values behind it. A file is made by calling beginSaveFile, writing the payload
 * and calling endSaveFile, in that order. openSaveFile then verifies it and leaves the reader at
 * the start of the payload. The tests cover the round trip, the check values themselves, damage to
 * single bytes, and files that must be refused.
 */
#include "state/SaveFileFormat.h"

#include <string>

#include <gtest/gtest.h>

#include "state/BinaryStream.h"
#include "support/TempDataRoots.h"

namespace
{

class SaveFileFormatTest : public ::testing::Test
{
  protected:
    // Declared before the path, whose initialiser already asks it for the documents folder.
    support::TempDataRoots roots;
    std::string path = roots.documents() + "frame.dat";

    // A file of the given version holding the payload 0xDEADBEEF, "abc".
    std::string writeSample(uint32_t version, uint32_t seed)
    {
        BinaryWriter w;
        beginSaveFile(w, version, seed);
        w.writeU32(0xDEADBEEFu);
        w.writeString("abc", 5);
        endSaveFile(w);
        EXPECT_TRUE(w.saveToFile(path.c_str()));
        return support::TempDataRoots::readFile(path);
    }

    // Opens the fixture's file with a new reader each time, so no position carries over from an
    // earlier attempt.
    int32_t open(uint32_t& version)
    {
        BinaryReader r(path.c_str());
        return openSaveFile(r, version);
    }
};

TEST_F(SaveFileFormatTest, PayloadComesBackBehindAPlainHeader)
{
    std::string bytes = writeSample(21, 0x80001234u);
    // Header, number, string and trailer: 36 bytes, with "abc" taking four.
    ASSERT_EQ(bytes.size(), 12u + 4u + 4u + 16u);
    EXPECT_EQ(bytes.substr(0, 4), "ZORS");
    EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 21);
    // Values are stored lowest byte first, so 0x80001234 begins with 0x34 and an unscrambled
    // payload would begin with 0xEF.
    EXPECT_EQ(static_cast<uint8_t>(bytes[8]), 0x34) << "the seed is stored as given";
    EXPECT_NE(static_cast<uint8_t>(bytes[12]), 0xEF) << "the payload is scrambled";

    BinaryReader r(path.c_str());
    uint32_t version = 0;
    ASSERT_EQ(openSaveFile(r, version), kSaveFileOk);
    EXPECT_EQ(version, 21u);
    EXPECT_EQ(r.readU32(), 0xDEADBEEFu);
    // Room for five characters and the terminator.
    char text[6];
    EXPECT_EQ(r.readString(text, 5), 3u);
    EXPECT_STREQ(text, "abc");
    // The reader must stop exactly where the trailer starts, which shows that reading used up as
    // many bytes as writing produced.
    EXPECT_EQ(r.position, r.data.size - kSaveFileTrailerSize);
}

TEST_F(SaveFileFormatTest, EachCheckValueIsTheCrcOfTheFileFromItsOwnStart)
{
    // Payloads of several lengths, so the check values are not all over the
    // same bytes; each must be the plain CRC-32 started from its own value.
    for (int32_t payload : {0, 1, 7, 8, 1000, 65537})
    {
        BinaryWriter w;
        beginSaveFile(w, kSaveFileVersion, 99u + static_cast<uint32_t>(payload));
        for (int32_t i = 0; i < payload; ++i)
            w.writeU8(static_cast<uint8_t>(i * 31));
        endSaveFile(w);
        const int32_t covered = w.data.size - kSaveFileTrailerSize;
        ASSERT_EQ(covered, kSaveFileHeaderSize + payload);
        for (int i = 0; i < 4; ++i)
        {
            uint32_t stored = 0;
            // Puts check value i together from its four bytes, lowest first, at 4 * i past the
            // covered part. The covered part includes the header as well as the payload.
            for (int b = 0; b < 4; ++b)
                stored |= static_cast<uint32_t>(w.data.bytes[covered + 4 * i + b]) << (8 * b);
            EXPECT_EQ(stored, crc32Update(w.data.bytes, static_cast<size_t>(covered), prefsCheckValues[i]))
                << "payload " << payload << ", check " << i;
        }
    }
}

TEST_F(SaveFileFormatTest, EveryDamagedByteIsCaught)
{
    const std::string good = writeSample(kSaveFileVersion, 777);
    for (size_t i = 0; i < good.size(); ++i)
    {
        std::string bad = good;
        // Flips a single bit. In the first four bytes that spoils the magic; anywhere later, the
        // version, seed and trailer included, it must fail the check.
        bad[i] = static_cast<char>(bad[i] ^ 0x40);
        support::TempDataRoots::writeFile(roots.documents(), "frame.dat", bad);
        uint32_t version = 0;
        EXPECT_EQ(open(version), i < 4 ? kSaveFileBadMagic : kSaveFileBadCheck) << "byte " << i;
    }
}

TEST_F(SaveFileFormatTest, RefusesShortNewerAndMissingFiles)
{
    uint32_t version = 0;
    writeSample(kSaveFileVersion + 1, 1);
    EXPECT_EQ(open(version), kSaveFileBadCheck);
    // The version is filled in even though the file is refused, so a caller can tell a newer file
    // from a damaged one.
    EXPECT_EQ(version, kSaveFileVersion + 1);

    // The length of 8 is given because the text holds zero bytes, at which it would otherwise end.
    // The 20 bytes fall short of the 12 + 16 that header and trailer need.
    support::TempDataRoots::writeFile(roots.documents(), "frame.dat",
                                      std::string("ZORS\x25\0\0\0", 8) + std::string(12, '\0'));
    EXPECT_EQ(open(version), kSaveFileBadCheck) << "20 bytes cannot hold header and trailer";

    support::TempDataRoots::writeFile(roots.documents(), "frame.dat", "ZO");
    EXPECT_EQ(open(version), kSaveFileBadMagic);

    // Creating the reader on a missing file does not fail by itself; openSaveFile reports it.
    BinaryReader missing((roots.documents() + "none.dat").c_str());
    EXPECT_EQ(openSaveFile(missing, version), kSaveFileCannotOpen);
}

} // namespace
