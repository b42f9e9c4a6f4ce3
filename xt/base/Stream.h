#pragma once
// Buffered byte streams over stdio files, read in 1024-byte blocks so byte-wise
// parsing costs one library call per block.

#include <cstdint>
#include <cstdio>

#include "xt/base/String.h"

namespace xt
{

class InStream
{
  public:
    static constexpr uint32_t kEnd = 0xFFFFFFFFu;
    static constexpr int32_t kBufferSize = 1024;

    virtual ~InStream() = default;
    virtual String name() const = 0;
    virtual bool isValid() const = 0;
    virtual int64_t size() const = 0;
    virtual void close() = 0;
    // Bytes actually read from an absolute offset; only the buffering calls it.
    virtual int32_t readAt(uint8_t* buffer, int64_t offset, int32_t n) = 0;

    // The next byte (0-255), or kEnd when the stream is exhausted.
    uint32_t readByte();
    // Up to n bytes, stopping at the end; n < 1 is returned unchanged.
    int32_t read(void* buffer, int32_t n);
    // Little-endian values; an end marker is combined like a byte.
    uint32_t readU32();
    int32_t readI32() { return int32_t(readU32()); }
    uint64_t readU64();
    // whence 0 from the start, 1 from the position, 2 from the size; the
    // target must lie in [0, size]. The buffered bytes are dropped either way.
    bool seek(int64_t offset, int whence);
    // The whole stream from its first byte; the position is put back afterwards.
    String readAll();

    int64_t position() const { return bufStart + bufPos; }

  protected:
    uint8_t buffer[kBufferSize] = {};
    int32_t bufPos = 0;
    int32_t bufLen = 0;
    int64_t bufStart = 0;
    int64_t nextRead = 0;
};

class FileInStream : public InStream
{
  public:
    // Throws IOException "unable to open file '<path>'".
    explicit FileInStream(const char* path);
    ~FileInStream() override;

    String name() const override { return fileName; }
    bool isValid() const override { return true; }
    int64_t size() const override { return fileSize; }
    void close() override;
    int32_t readAt(uint8_t* dst, int64_t offset, int32_t n) override;

  private:
    String fileName;
    std::FILE* file = nullptr;
    int64_t fileSize = 0;
};

class OutStream
{
  public:
    static constexpr int32_t kBufferSize = 1024;

    virtual ~OutStream() = default;
    virtual String name() const = 0;
    virtual bool isValid() const = 0;
    virtual void close() = 0;
    // True only when all n bytes were written at the offset.
    virtual bool writeAt(const uint8_t* src, int64_t offset, int32_t n) = 0;

    // Appends to the buffer, flushing each time it fills.
    void write(const void* src, int32_t n);
    void writeByte(uint8_t b) { write(&b, 1); }
    void flush();

  protected:
    uint8_t buffer[kBufferSize] = {};
    int32_t count = 0;
    int64_t position = 0;
    int64_t size = 0;
};

class FileOutStream : public OutStream
{
  public:
    // Throws IOException "unable to open file '<path>'".
    explicit FileOutStream(const char* path);
    ~FileOutStream() override;

    String name() const override { return fileName; }
    bool isValid() const override { return true; }
    void close() override;
    bool writeAt(const uint8_t* src, int64_t offset, int32_t n) override;

  private:
    String fileName;
    std::FILE* file = nullptr;
};

// Reads text lines from a stream it does not own.
class LineReader
{
  public:
    explicit LineReader(InStream& in) : stream(in) {}
    // Reads up to a line feed (consumed, not stored) or the end, dropping
    // carriage returns and storing at most capacity - 1 characters; true when
    // at least one character was stored.
    bool readLine(char* line, int32_t capacity);

  private:
    InStream& stream;
};

} // namespace xt
