/*
 * Serves byte reads and collects byte writes through fixed buffers, so that the file underneath is
 * touched in blocks. On the input side readByte refills the buffer through the virtual readAt, and
 * the integer, line and whole-text readers are built on it, while read can also go past the
 * buffer. bufStart, bufPos and nextRead must move together, because position() is worked out from
 * them. On the output side write fills the buffer and flush passes it to writeAt, so bytes reach
 * the file only after a flush or close.
 */
#include "xt/base/Stream.h"

#include <algorithm>
#include <cstring>

#include "xt/base/Exception.h"

namespace xt
{

uint32_t InStream::readByte()
{
    // Every buffered byte has been handed out, so the next block is fetched. At the end of the
    // source bufLen becomes 0, the check below returns kEnd, and a later call asks the source
    // again.
    if (bufPos == bufLen)
    {
        bufStart = nextRead;
        bufLen = readAt(buffer, nextRead, kBufferSize);
        if (bufLen < 0)
            bufLen = 0;
        bufPos = 0;
        nextRead += bufLen;
    }
    if (bufPos >= bufLen)
        return kEnd;
    return buffer[bufPos++];
}

int32_t InStream::read(void* dst, int32_t n)
{
    if (n < 1)
        return n;
    uint8_t* out = static_cast<uint8_t*>(dst);
    int32_t done = 0;
    while (done < n)
    {
        if (bufPos < bufLen)
        {
            // What the buffer holds first.
            const int32_t k = std::min(n - done, bufLen - bufPos);
            std::memcpy(out + done, buffer + bufPos, size_t(k));
            bufPos += k;
            done += k;
            continue;
        }
        // Less than a block is missing: readByte fills the buffer and gives one byte, and the next
        // round copies the rest. With 100 bytes buffered, read(3000) copies those 100 and then
        // asks the source directly for 2900.
        if (n - done < kBufferSize)
        {
            const uint32_t b = readByte(); // refills the buffer
            if (b == kEnd)
                break;
            out[done++] = uint8_t(b);
            continue;
        }
        // A long run goes straight from the source, past the buffer.
        const int32_t got = readAt(out + done, nextRead, n - done);
        if (got <= 0)
            break;
        nextRead += got;
        // The empty buffer is placed at the new offset, which keeps position() right after a
        // direct read.
        bufStart = nextRead;
        bufPos = bufLen = 0;
        done += got;
    }
    return done;
}

uint32_t InStream::readU32()
{
    // The first byte is the lowest: 01 02 00 00 gives 0x0201, which is 513.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= readByte() << (8 * i);
    return v;
}

uint64_t InStream::readU64()
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(readByte()) << (8 * i);
    return v;
}

bool InStream::seek(int64_t offset, int whence)
{
    // Taken before the buffer is emptied, since position() counts bufPos.
    const int64_t here = position();
    bufPos = bufLen = 0;
    int64_t target;
    switch (whence)
    {
    case 0:
        target = offset;
        break;
    case 1:
        target = here + offset;
        break;
    case 2:
        target = size() + offset;
        break;
    default:
        return false;
    }
    if (target < 0 || target > size())
        return false;
    bufStart = nextRead = target;
    return true;
}

String InStream::readAll()
{
    const int64_t here = position();
    bufPos = bufLen = 0;
    bufStart = nextRead = 0;
    const int64_t total = size();
    Array<char> bytes;
    bytes.reserve(int32_t(total));
    for (int64_t i = 0; i < total; ++i)
    {
        uint32_t b = readByte();
        if (b == kEnd)
            break;
        bytes.data[bytes.count++] = char(b);
    }
    if (here >= 0 && here <= total)
        seek(here, 0);
    // A stream that ended early leaves the rest of its size as zero bytes.
    for (int32_t i = bytes.count; i < int32_t(total); ++i)
        bytes.data[i] = '\0';
    return String(bytes.data, int32_t(total));
}

FileInStream::FileInStream(const char* path) : fileName(path)
{
    file = std::fopen(path, "rb");
    if (!file)
        throw IOException(format("unable to open file '%s'", path));
    const long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    fileSize = std::ftell(file);
    if (fileSize < 0) // not a seekable file (a folder, for one)
        fileSize = 0;
    std::fseek(file, here, SEEK_SET);
}

FileInStream::~FileInStream()
{
    if (file)
        std::fclose(file);
}

void FileInStream::close()
{
    if (file)
        std::fclose(file);
    // A null file makes readAt return 0 from now on and keeps the destructor from closing it
    // twice.
    file = nullptr;
}

int32_t FileInStream::readAt(uint8_t* dst, int64_t offset, int32_t n)
{
    if (!file || std::fseek(file, long(offset), SEEK_SET) != 0)
        return 0;
    return int32_t(std::fread(dst, 1, size_t(n), file));
}

void OutStream::write(const void* src, int32_t n)
{
    const uint8_t* in = static_cast<const uint8_t*>(src);
    while (n > 0)
    {
        // A full buffer is written only when more bytes arrive. Writing 1500 bytes to an empty
        // stream stores 1024, flushes them and leaves 476 pending.
        if (count == kBufferSize)
            flush();
        int32_t chunk = kBufferSize - count < n ? kBufferSize - count : n;
        std::memcpy(buffer + count, in, size_t(chunk));
        count += chunk;
        in += chunk;
        n -= chunk;
    }
}

void OutStream::flush()
{
    if (count < 1)
        return;
    writeAt(buffer, position, count);
    position += count;
    count = 0;
    if (position > size)
        size = position;
}

FileOutStream::FileOutStream(const char* path) : fileName(path)
{
    file = std::fopen(path, "wb");
    if (!file)
        throw IOException(format("unable to open file '%s'", path));
}

FileOutStream::~FileOutStream()
{
    // The closing flush has to happen here: once this destructor is done, the base class can no
    // longer reach this class's writeAt.
    if (file)
        close();
}

void FileOutStream::close()
{
    flush();
    if (file)
        std::fclose(file);
    file = nullptr;
}

bool FileOutStream::writeAt(const uint8_t* src, int64_t offset, int32_t n)
{
    if (!file || std::fseek(file, long(offset), SEEK_SET) != 0)
        return false;
    return std::fwrite(src, 1, size_t(n), file) == size_t(n);
}

bool LineReader::readLine(char* line, int32_t capacity)
{
    if (capacity < 2)
        return false;
    // One place is kept for the terminator. When the line is longer than the room, its rest stays
    // in the stream for the next call.
    int32_t stored = 0;
    while (stored < capacity - 1)
    {
        uint32_t b = stream.readByte();
        if (b == InStream::kEnd || b == '\n')
            break;
        if (b == '\r')
            continue;
        line[stored++] = char(b);
    }
    line[stored] = '\0';
    return stored > 0;
}

} // namespace xt
