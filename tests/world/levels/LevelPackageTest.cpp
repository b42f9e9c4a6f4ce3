// Level packages: our archives open in Debian's unzip with the password and
// nowhere without it; archives of Debian's zip open in ours; the layout the
// level service relies on; damaged and hostile archives fail cleanly.

#include "world/LevelPackage.h"
#include "world/ZipCipher.h"

#include "support/TempDataRoots.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

namespace
{

using support::TempDataRoots;

constexpr const char* kPassword = "q7kz3v9mx4tb6w";

// Runs a shell command; its exit status, with its standard output in out.
int run(const std::string& command, std::string* out = nullptr)
{
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    const int status = pclose(p);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint16_t u16(const std::string& b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

uint32_t u32(const std::string& b, size_t at)
{
    return uint32_t(u16(b, at)) | uint32_t(u16(b, at + 2)) << 16;
}

class LevelPackage : public ::testing::Test
{
  protected:
    // A level file of some size and variety, written with a known time.
    std::string makeLevelFile(const std::string& name)
    {
        std::string text = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (int i = 0; i < 400; ++i)
            text += "\t<key>" + std::to_string(i) + "_x</key>\n\t<real>" + std::to_string(i * 37 % 1001) +
                    ".25</real>\n";
        text += "</dict>\n</plist>\n";
        const std::string path = TempDataRoots::writeFile(roots.documents(), name, text);
        struct utimbuf t
        {
            m_time, m_time
        };
        utime(path.c_str(), &t);
        return path;
    }

    TempDataRoots roots;
    time_t m_time = 1797692400; // a December afternoon
};

TEST_F(LevelPackage, OurPackageOpensInUnzipWithThePasswordOnly)
{
    const std::string dat = makeLevelFile("level_save_12.dat");
    const std::string zip = roots.documents() + "level_save_12.zip";
    ASSERT_EQ(writeLevelPackage(dat, zip, "level_save_12.dat", kPassword), PackageResult::Ok);

    std::string listing, content;
    ASSERT_EQ(run("unzip -Z1 '" + zip + "'", &listing), 0);
    EXPECT_EQ(listing, "level_save_12.dat\n");
    ASSERT_EQ(run("unzip -P " + std::string(kPassword) + " -p '" + zip + "'", &content), 0);
    EXPECT_TRUE(content == TempDataRoots::readFile(dat));
    EXPECT_NE(run("unzip -P wrongpassword1 -p '" + zip + "'", &content), 0);
}

TEST_F(LevelPackage, TheEntryIsDeflatedEncryptedAndStampedWithTheFileTime)
{
    const std::string dat = makeLevelFile("level_save_5.dat");
    const std::string bytes = TempDataRoots::readFile(dat);
    const std::string zip = roots.documents() + "p.zip";
    ASSERT_EQ(writeLevelPackage(dat, zip, "level_save_5.dat", kPassword), PackageResult::Ok);
    const std::string b = TempDataRoots::readFile(zip);

    // The local header of the one entry.
    ASSERT_GE(b.size(), 30u);
    EXPECT_EQ(u32(b, 0), 0x04034b50u);
    EXPECT_EQ(u16(b, 6) & 1, 1);      // encrypted
    EXPECT_EQ(u16(b, 6) & 8, 0);      // sizes in the header, so the CRC is the check
    EXPECT_EQ(u16(b, 8), Z_DEFLATED); // method
    std::tm tm{};
    localtime_r(&m_time, &tm);
    EXPECT_EQ(u16(b, 10), (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    EXPECT_EQ(u16(b, 12), ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    EXPECT_EQ(u32(b, 14),
              uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()))));
    EXPECT_EQ(u32(b, 22), bytes.size());
    EXPECT_EQ(u16(b, 26), std::string("level_save_5.dat").size());
    EXPECT_EQ(u16(b, 28), 0);                // no extra field
    EXPECT_LT(u32(b, 18), bytes.size() / 2); // really deflated

    // One central record, no archive comment.
    const size_t end = b.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(u16(b, end + 10), 1);
    EXPECT_EQ(u16(b, end + 20), 0);
}

TEST_F(LevelPackage, ArchivesOfTheZipToolOpenInOurs)
{
    const std::string dat = makeLevelFile("level_save_7.dat");
    const std::string bytes = TempDataRoots::readFile(dat);
    const std::string dir = roots.documents();
    std::filesystem::create_directory(dir + "folder");
    std::filesystem::copy_file(dat, dir + "folder/inner.dat");
    const struct
    {
        const char* what;
        std::string command; // run in the documents folder, writes t.zip
    } cases[] = {
        {"deflated", "zip -q -P " + std::string(kPassword) + " t.zip level_save_7.dat"},
        {"stored", "zip -q -0 -P " + std::string(kPassword) + " t.zip level_save_7.dat"},
        // Streamed from a pipe: sizes follow the data, the check byte is the time's.
        {"streamed", "cat level_save_7.dat | zip -q -P " + std::string(kPassword) + " t.zip -"},
        // A directory entry comes first and is skipped.
        {"behind a folder", "zip -q -r -P " + std::string(kPassword) + " t.zip folder"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir + "t.zip");
        ASSERT_EQ(run("cd '" + dir + "' && " + c.command), 0);
        std::string out;
        EXPECT_EQ(readLevelPackage(TempDataRoots::readFile(dir + "t.zip"), kPassword, out),
                  PackageResult::Ok);
        EXPECT_TRUE(out == bytes);
    }
}

TEST_F(LevelPackage, WrongPasswordsFailEvenWhenTheCheckBytePasses)
{
    const std::string bytes(5000, 'x');
    const auto zip = makeLevelPackage("level_save_1.dat", bytes, m_time, kPassword);
    ASSERT_TRUE(zip);
    std::string out = "kept";
    int headerPassed = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const std::string wrong = "wrong" + std::to_string(i);
        ASSERT_EQ(readLevelPackage(*zip, wrong, out), PackageResult::WrongPassword) << wrong;
        EXPECT_EQ(out, "kept");
        // Count the passwords that the one-byte header check alone lets through.
        std::array<uint8_t, ZipCipher::kHeaderSize> header;
        std::memcpy(header.data(), zip->data() + 30 + 16, header.size());
        headerPassed += ZipCipher(wrong).decryptHeader(header, uint8_t(uint8_t((*zip)[17]))) ? 1 : 0;
    }
    EXPECT_GT(headerPassed, 0); // so the CRC check after inflating was needed
    EXPECT_EQ(readLevelPackage(*zip, kPassword, out), PackageResult::Ok);
    EXPECT_EQ(out, bytes);
}

TEST_F(LevelPackage, DamagedAndHostileArchivesFailCleanly)
{
    const std::string bytes(3000, 'y');
    const std::string zip = *makeLevelPackage("level_save_1.dat", bytes, m_time, kPassword);
    std::string flipped = zip;
    flipped[30 + 16 + 20] ^= 0x40; // inside the encrypted data
    std::string out;
    EXPECT_EQ(readLevelPackage("", kPassword, out), PackageResult::NotAnArchive);
    EXPECT_EQ(readLevelPackage("not a zip at all", kPassword, out), PackageResult::NotAnArchive);
    EXPECT_NE(readLevelPackage(zip.substr(0, zip.size() - 10), kPassword, out), PackageResult::Ok);
    EXPECT_NE(readLevelPackage(flipped, kPassword, out), PackageResult::Ok);

    // More than a level file may hold, whatever the headers say.
    const std::string dir = roots.documents();
    ASSERT_EQ(run("cd '" + dir + "' && head -c 17000000 /dev/zero > big.dat && zip -q -P " +
                  std::string(kPassword) + " big.zip big.dat"),
              0);
    EXPECT_EQ(readLevelPackage(TempDataRoots::readFile(dir + "big.zip"), kPassword, out),
              PackageResult::TooLarge);
    EXPECT_FALSE(makeLevelPackage("big.dat", std::string(kMaxLevelFileBytes + 1, '\0'), m_time, kPassword));

    // An archive of only a folder holds no level.
    std::filesystem::create_directory(dir + "empty");
    ASSERT_EQ(run("cd '" + dir + "' && zip -q -r folder.zip empty"), 0);
    EXPECT_EQ(readLevelPackage(TempDataRoots::readFile(dir + "folder.zip"), kPassword, out),
              PackageResult::NoLevelEntry);
}

TEST_F(LevelPackage, TheEntryNameNeverChoosesWhereTheLevelGoes)
{
    const std::string dir = roots.documents();
    const auto zip = makeLevelPackage("../../outside.dat", "level bytes", m_time, kPassword);
    ASSERT_TRUE(zip);
    TempDataRoots::writeFile(dir, "downloaded/42/42.zip", *zip);
    ASSERT_EQ(extractLevelPackage(dir + "downloaded/42/42.zip", kPassword, dir + "downloaded/42/42.dat"),
              PackageResult::Ok);
    EXPECT_EQ(TempDataRoots::readFile(dir + "downloaded/42/42.dat"), "level bytes");
    EXPECT_FALSE(std::filesystem::exists(dir + "../outside.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir + "downloaded/outside.dat"));
    EXPECT_EQ(extractLevelPackage(dir + "downloaded/42/42.zip", "nope", dir + "x.dat"),
              PackageResult::WrongPassword);
    EXPECT_FALSE(std::filesystem::exists(dir + "x.dat"));
}

TEST_F(LevelPackage, ALongEntryNameIsJudgedWhole)
{
    // A file whose long name has a slash where a cut name would end, and a
    // folder whose long name is cut before its slash.
    const std::string file = std::string(510, 'n') + "/" + std::string(100, 'm') + ".dat";
    const std::string folder = std::string(700, 'f') + "/";
    std::string out;
    ASSERT_EQ(readLevelPackage(*makeLevelPackage(file, "level bytes", m_time, kPassword), kPassword, out),
              PackageResult::Ok);
    EXPECT_EQ(out, "level bytes");
    EXPECT_EQ(readLevelPackage(*makeLevelPackage(folder, "", m_time, kPassword), kPassword, out),
              PackageResult::NoLevelEntry);
}

} // namespace
