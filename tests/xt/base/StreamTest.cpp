/*
 * Runs the file streams against real files in a temporary folder. A test writes known bytes, opens
 * them through IOSFileSystem and compares what comes back with the same bytes in memory, so that
 * buffering, seeking and the end of the file can be checked from outside. LineReader sits on top
 * of an input stream, and the output tests read their file back once the stream is closed or
 * destroyed. Failures are checked last: opening throws, while the queries return plain values.
 */
#include "xt/base/Stream.h"
#include "xt/base/Exception.h"
#include "xt/base/FileSystem.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDataRoots.h"

namespace
{

// GoogleTest builds a new fixture for each test, so roots and the files under it are not shared
// between tests.
class StreamTest : public testing::Test
{
  protected:
    std::string file(const std::string& name, const std::string& bytes)
    {
        return support::TempDataRoots::writeFile(roots.documents(), name, bytes);
    }
    // The name is the same on each call, so a second call rewrites in.bin; the earlier stream
    // should be gone by then, as it is in the loop over line cases. The caller owns the stream.
    std::unique_ptr<xt::InStream> open(const std::string& bytes)
    {
        return std::unique_ptr<xt::InStream>(
            xt::IOSFileSystem::instance().openRead(file("in.bin", bytes).c_str()));
    }

    support::TempDataRoots roots;
};

TEST_F(StreamTest, ReadsAcrossBlockBoundariesAndThenTheEndMarker)
{
    std::string bytes;
    for (int i = 0; i < 2500; ++i)
        bytes.push_back(char(i * 7));
    auto in = open(bytes);
    EXPECT_EQ(in->size(), 2500);
    std::vector<char> got(3000);
    // A read past the end is cut short and returns the bytes it got.
    EXPECT_EQ(in->read(got.data(), 3000), 2500);
    EXPECT_EQ(std::string(got.data(), 2500), bytes);
    EXPECT_EQ(in->readByte(), xt::InStream::kEnd);
    EXPECT_EQ(in->read(got.data(), 0), 0);
    // Counts of zero or less come back unchanged, even at the end.
    EXPECT_EQ(in->read(got.data(), -3), -3);
}

// Reads of every size in a row, some within the buffer, some longer than it
// (which bypass it), keep the position and the bytes in step with byte reads.
TEST_F(StreamTest, MixedReadSizesKeepThePositionAndTheBytes)
{
    std::string bytes;
    // i * 13 alone repeats every 256 bytes; adding i / 256 shifts each run by one, so data taken
    // from the wrong block does not match by chance. Byte 0 is 0 and byte 256 is 1.
    for (int i = 0; i < 9000; ++i)
        bytes.push_back(char(i * 13 + i / 256));
    auto in = open(bytes);
    size_t at = 0;
    for (int32_t n : {1, 1023, 5, 3000, 1, 1024, 2047, 7, 1500})
    {
        std::vector<char> got(static_cast<size_t>(n));
        ASSERT_EQ(in->read(got.data(), n), n) << "at " << at;
        EXPECT_EQ(std::string(got.data(), size_t(n)), bytes.substr(at, size_t(n))) << "at " << at;
        at += size_t(n);
        // The position counts the bytes handed out, not those read ahead into the buffer.
        EXPECT_EQ(in->position(), int64_t(at));
        // The cast through uint8_t keeps bytes from 128 up from being sign-extended, as readByte
        // returns them as 0 to 255.
        EXPECT_EQ(in->readByte(), uint32_t(uint8_t(bytes[at])));
        ++at;
    }
    std::vector<char> rest(5000);
    // The sizes above add up to 8608, and nine single bytes make 8617, so 383 of the 9000 remain.
    EXPECT_EQ(in->read(rest.data(), 5000), int32_t(bytes.size() - at));
    EXPECT_EQ(in->readByte(), xt::InStream::kEnd);
}

TEST_F(StreamTest, MultiByteReadsAreLittleEndianAndIgnoreTheEnd)
{
    auto in = open(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x01\x02\x03", 15));
    EXPECT_EQ(in->readU64(), 0x0807060504030201ull);
    EXPECT_EQ(in->readI32(), 0x0c0b0a09);
    // Only 01 02 03 are left; the missing fourth byte shows up as 0xFF in the top place instead of
    // as an error.
    EXPECT_EQ(in->readU32(), 0xFF030201u);
}

TEST_F(StreamTest, SeekChecksTheTargetAndDropsTheBuffer)
{
    auto in = open("abcdefg");
    EXPECT_EQ(in->readByte(), uint32_t('a'));
    EXPECT_TRUE(in->seek(0, 2));
    EXPECT_EQ(in->readByte(), xt::InStream::kEnd);
    // The second argument is the origin: 0 the start, 1 the current position, 2 the end. One past
    // the end, an unknown origin and a place before the start are all refused.
    EXPECT_FALSE(in->seek(1, 2));
    EXPECT_FALSE(in->seek(0, 7));
    EXPECT_FALSE(in->seek(-1, 0));
    EXPECT_TRUE(in->seek(3, 0));
    // One back from 3 is 2, the 'c'; a buffer kept from the earlier read would give the wrong
    // byte.
    EXPECT_TRUE(in->seek(-1, 1));
    EXPECT_EQ(in->readByte(), uint32_t('c'));
    EXPECT_TRUE(in->seek(-2, 2));
    EXPECT_EQ(in->readByte(), uint32_t('f'));
}

TEST_F(StreamTest, ReadAllReturnsEverythingAndKeepsThePosition)
{
    std::string bytes(3000, 'x');
    bytes[0] = 'A';
    // This is also the byte at which reading resumes after readAll, so the 0 read below shows that
    // the position was restored.
    bytes[1500] = '\0'; // the string keeps its size through zero bytes
    bytes[2999] = 'Z';
    auto in = open(bytes);
    std::vector<char> half(1500);
    ASSERT_EQ(in->read(half.data(), 1500), 1500);
    xt::String all = in->readAll();
    EXPECT_EQ(all.size(), 3000);
    EXPECT_EQ(std::string(all.c_str(), 3000), bytes);
    EXPECT_EQ(in->position(), 1500);
    EXPECT_EQ(in->readByte(), 0u);
    EXPECT_EQ(in->readByte(), uint32_t('x'));
}

TEST_F(StreamTest, LineReaderSplitsLinesAndDropsCarriageReturns)
{
    struct Case
    {
        const char* bytes;
        int32_t capacity;
        std::vector<std::string> lines;
    };
    // The capacity includes the terminator: 3 gives pieces of two characters and 1 leaves room for
    // none, so reading stops at once. A carriage return is dropped even in the middle of a line.
    const Case cases[] = {
        {"ab\r\ncd", 64, {"ab", "cd"}},      {"\n\nx", 64, {}}, // an empty line reads as the end
        {"abcdef\n", 3, {"ab", "cd", "ef"}}, {"a\rb\n", 64, {"ab"}}, {"abc", 1, {}},
    };
    for (const Case& c : cases)
    {
        auto in = open(c.bytes);
        xt::LineReader reader(*in);
        // As large as the biggest capacity in the table; a case with a larger one needs a larger
        // array.
        char line[64];
        std::vector<std::string> got;
        while (reader.readLine(line, c.capacity))
            got.push_back(line);
        EXPECT_EQ(got, c.lines) << c.bytes;
    }
}

TEST_F(StreamTest, OutputIsBufferedAndFlushedOnClose)
{
    const std::string path = roots.documents() + "out.bin";
    std::string bytes;
    for (int i = 0; i < 2100; ++i)
        bytes.push_back(char('a' + i % 26));
    {
        std::unique_ptr<xt::OutStream> out(xt::IOSFileSystem::instance().openWrite(path.c_str()));
        EXPECT_STREQ(out->name().c_str(), path.c_str());
        out->write(bytes.data(), 1000);
        out->write(bytes.data() + 1000, 1100);
        // Destroying the stream flushes what is still buffered.
    }
    EXPECT_EQ(support::TempDataRoots::readFile(path), bytes);

    // Opening the same path again replaces the 2100 bytes, so only the tail is left.
    xt::FileOutStream closed(path.c_str());
    closed.write("tail", 4);
    // The object is still alive when the file is read back, so close itself has to flush.
    closed.close();
    EXPECT_EQ(support::TempDataRoots::readFile(path), "tail");
}

TEST_F(StreamTest, MissingFilesFailWithTheirPath)
{
    xt::FileSystem& fs = xt::IOSFileSystem::instance();
    const std::string missing = roots.documents() + "missing.png";
    EXPECT_FALSE(fs.exists(missing.c_str()));
    EXPECT_EQ(fs.fileSize(missing.c_str()), -1);
    try
    {
        // The delete matters only if the call returns, when the stream would otherwise leak before
        // the test fails.
        delete fs.openRead(missing.c_str());
        FAIL() << "no exception";
    }
    catch (const xt::IOException& e)
    {
        EXPECT_EQ(std::string(e.message.c_str()), "unable to open file '" + missing + "'");
    }
    // The folder does not exist, and opening for writing does not create it.
    const std::string noFolder = roots.documents() + "none/out.bin";
    EXPECT_THROW(delete fs.openWrite(noFolder.c_str()), xt::IOException);

    const std::string present = file("five.txt", "12345");
    EXPECT_TRUE(fs.exists(present.c_str()));
    EXPECT_EQ(fs.fileSize(present.c_str()), 5);
    EXPECT_EQ(&xt::IOSFileSystem::instance(), &fs);
}

} // namespace
