#pragma once
// Whole-file byte streams under the game's own binary files (preferences,
// replays): little-endian integers, floats as their bits, terminated strings,
// an optional per-byte keystream scramble and a CRC-32 over the buffer.
//
// The save files are large (a full preferences file is about 5 MB), so the
// common paths are inline and take one bounds check per value, and a save
// file's payload is scrambled or descrambled in one pass over the buffer
// rather than byte by byte.

#include <cstddef>
#include <cstdint>
#include <cstring>

// Standard IEEE 802.3 CRC-32 (reflected polynomial 0xEDB88320), continued from
// a running value: started from 0 it is the ordinary CRC-32 of the bytes.
uint32_t crc32Update(const uint8_t* bytes, size_t n, uint32_t value);

// A growable byte buffer. A request for n bytes beyond the capacity grows it
// to max(n, 2 * capacity), keeping the bytes held so far.
struct ByteArray
{
    uint8_t* bytes = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;

    ByteArray() = default;
    ~ByteArray();
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    void reserve(int32_t n);
    void append(const uint8_t* src, int32_t n);

    // Room for n more bytes at the end: size grows by n and the new,
    // uninitialised bytes are returned.
    uint8_t* extend(int32_t n)
    {
        if (n > capacity - size)
            reserve(size + n);
        uint8_t* p = bytes + size;
        size += n;
        return p;
    }
};

// The keystream: one generator step per byte, then the byte is combined with
// the low bits of the new state.
uint8_t keystreamByte(uint32_t& state);
// Combines n bytes with the keystream from state, exactly as n calls of
// keystreamByte would (so it scrambles and descrambles alike), and leaves state
// where those n steps end.
void scrambleBytes(uint8_t* bytes, size_t n, uint32_t& state);

struct BinaryReader
{
    bool ok = false;       // the file was opened and read
    bool scramble = false; // descramble every byte read
    uint32_t keystream = 1;
    int32_t position = 0; // next byte to read; owners may move it
    ByteArray data;

    // Reads the whole file at path. ok stays false when it cannot be opened;
    // a read error part way keeps what was read.
    explicit BinaryReader(const char* path);

    void setScramble(bool on);
    // Switches descrambling on with the keystream of a file's seed; every
    // byte read from now on is descrambled as it is read.
    void enableScramble(uint32_t seed);
    // The same for a stream read front to back from here: the bytes from
    // position to the end are descrambled in place in one pass now, and
    // reads past the end go on stepping the keystream. The buffer then holds
    // those bytes descrambled (its check values are to be taken before).
    void descrambleRest(uint32_t seed);

    // Reads past the end give 0 (and still advance and step the keystream).
    uint8_t readU8()
    {
        if (position >= m_readyFrom && position < m_readyEnd)
            return data.bytes[position++];
        return readU8Slowly();
    }
    bool readBool() { return readU8() != 0; }
    uint16_t readU16()
    {
        const uint16_t lo = readU8();
        const uint16_t hi = readU8();
        return static_cast<uint16_t>(lo | (hi << 8));
    }
    uint32_t readU32()
    {
        if (position >= m_readyFrom && m_readyEnd - position >= 4)
        {
            const uint8_t* p = data.bytes + position;
            position += 4;
            return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        }
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8)
            v |= static_cast<uint32_t>(readU8Slowly()) << shift;
        return v;
    }
    // n values of readU32 in a row; one copy where they stand ready.
    void readI32s(int32_t* out, uint32_t n);
    float readFloat()
    {
        const uint32_t bits = readU32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Reads a string written by BinaryWriter::writeString with the same
    // maxLen into buffer (maxLen + 1 bytes) and returns its length; the
    // stream is left at the next field.
    uint32_t readString(char* buffer, uint32_t maxLen);

    // CRC-32 over the first n stored bytes (as in the file), from start.
    uint32_t crc32(uint32_t start, int32_t n) const;

  private:
    uint8_t readU8Slowly();

    // Bytes in [m_readyFrom, m_readyEnd) are read as they stand, without a
    // keystream step: the whole buffer while nothing is scrambled, the part
    // descrambleRest has done.
    int32_t m_readyFrom = 0;
    int32_t m_readyEnd = 0;
};

struct BinaryWriter
{
    bool scramble = false; // scramble every byte appended
    uint32_t keystream = 1;
    ByteArray data;

    BinaryWriter() = default;
    ~BinaryWriter() { scramble = false; }

    void setScramble(bool on) { scramble = on; }
    // Starts the keystream from a file's seed; does not switch scrambling on.
    void setSeed(uint32_t seed) { keystream = seed & 0x7fffu; }

    // Everything written between these two is scrambled in one pass when the
    // run ends, giving the bytes that scrambling each byte as it is written
    // gives. In between the buffer holds them plain.
    void beginScrambledRun();
    void endScrambledRun();

    void writeU8(uint8_t byte)
    {
        uint8_t* p = data.extend(1);
        *p = scramble ? static_cast<uint8_t>(byte ^ keystreamByte(keystream)) : byte;
    }
    void writeBool(bool value) { writeU8(value ? 1 : 0); }
    void writeU16(uint16_t value)
    {
        writeU8(static_cast<uint8_t>(value));
        writeU8(static_cast<uint8_t>(value >> 8));
    }
    void writeU32(uint32_t value)
    {
        uint8_t* p = data.extend(4);
        for (int i = 0; i < 4; ++i)
        {
            const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
            p[i] = scramble ? static_cast<uint8_t>(b ^ keystreamByte(keystream)) : b;
        }
    }
    void writeFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        writeU32(bits);
    }
    // n values of writeU32 in a row, in one copy when nothing is scrambled.
    void writeI32s(const int32_t* values, uint32_t n);
    // Up to maxLen bytes of text, then a zero byte.
    void writeString(const char* text, uint32_t maxLen);

    // CRC-32 over the first n bytes as they will be stored, from start.
    uint32_t crc32(uint32_t start, int32_t n) const;

    // Writes the buffer to path through a temporary file beside it that is
    // flushed and renamed over the old file, so a failed save leaves the old
    // file whole. True only when every byte reached the file.
    bool saveToFile(const char* path) const;

  private:
    int32_t m_runStart = -1; // start of the scrambled run; -1 outside one
};
