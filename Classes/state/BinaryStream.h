#pragma once
// Whole-file byte streams under the game's own binary files (preferences,
// replays): little-endian integers, floats as their bits, terminated strings,
// an optional per-byte keystream scramble and a CRC-32 over the buffer.

#include <cstddef>
#include <cstdint>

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
};

// The keystream: one generator step per byte, then the byte is combined with
// the low bits of the new state.
uint8_t keystreamByte(uint32_t& state);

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

    void setScramble(bool on) { scramble = on; }
    // Switches descrambling on with the keystream of a file's seed.
    void enableScramble(uint32_t seed);

    // Reads past the end give 0 (and still advance and step the keystream).
    uint8_t readU8();
    bool readBool() { return readU8() != 0; }
    uint16_t readU16();
    uint32_t readU32();
    float readFloat();
    // Reads a string written by BinaryWriter::writeString with the same
    // maxLen into buffer (maxLen + 1 bytes) and returns its length; the
    // stream is left at the next field.
    uint32_t readString(char* buffer, uint32_t maxLen);

    // CRC-32 over the first n stored bytes (as in the file), from start.
    uint32_t crc32(uint32_t start, int32_t n) const;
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

    void writeU8(uint8_t byte);
    void writeBool(bool value) { writeU8(value ? 1 : 0); }
    void writeU16(uint16_t value);
    void writeU32(uint32_t value);
    void writeFloat(float value);
    // Up to maxLen bytes of text, then a zero byte.
    void writeString(const char* text, uint32_t maxLen);

    // CRC-32 over the first n bytes as they will be stored, from start.
    uint32_t crc32(uint32_t start, int32_t n) const;

    // Writes the buffer to path through a temporary file beside it that is
    // flushed and renamed over the old file, so a failed save leaves the old
    // file whole. True only when every byte reached the file.
    bool saveToFile(const char* path) const;
};
