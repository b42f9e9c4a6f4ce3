#pragma once
// An input stream over a block of bytes the caller keeps alive, for readers
// fed from memory (tests, fuzzers, data already read).

#include <algorithm>
#include <cstring>

#include "xt/base/Stream.h"

namespace xt
{

class MemoryInStream : public InStream
{
  public:
    MemoryInStream(const void* data, int64_t size, const char* name = "memory")
        : m_data(static_cast<const uint8_t*>(data)), m_size(size), m_name(name)
    {
    }

    String name() const override { return m_name; }
    bool isValid() const override { return true; }
    int64_t size() const override { return m_size; }
    void close() override {}
    int32_t readAt(uint8_t* dst, int64_t offset, int32_t n) override
    {
        if (offset < 0 || offset >= m_size || n < 1)
            return 0;
        const int32_t count = int32_t(std::min<int64_t>(n, m_size - offset));
        std::memcpy(dst, m_data + offset, size_t(count));
        return count;
    }

  private:
    const uint8_t* m_data;
    int64_t m_size;
    String m_name;
};

} // namespace xt
