#pragma once
// A fixed-capacity table of records whose default value is all zero bytes,
// kept in zero-filled pages from the system: the pages of records nobody has
// written take no memory. The game's big tables (10000 level records, the
// replay buffers) hold megabytes of which a run touches a small part; as
// plain arrays, zeroing them at start-up made every page resident.
//
// It stands where the array stood: it converts to a pointer to its first
// record, so indexing, pointer arithmetic and the standard algorithms read as
// before. Not copyable; one owner.

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <typename T, int N> class ZeroPagedArray
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "records are plain values");

  public:
    ZeroPagedArray() : m_records(static_cast<T*>(std::calloc(N, sizeof(T))))
    {
        if (!m_records)
            throw std::bad_alloc();
        // The zero bytes stand for value-initialised records only when that
        // is what a record's defaults are.
        assert(isAllZero(T{}));
    }
    ~ZeroPagedArray() { std::free(m_records); }
    ZeroPagedArray(const ZeroPagedArray&) = delete;
    ZeroPagedArray& operator=(const ZeroPagedArray&) = delete;

    operator T*() { return m_records; }
    operator const T*() const { return m_records; }
    // For templates, which do not look through the conversion.
    T* data() { return m_records; }
    const T* data() const { return m_records; }
    static constexpr size_t size() { return N; }

  private:
    // Compared member by member: a record's padding need not be zero.
    static bool isAllZero(const T& record)
    {
        if constexpr (requires { record == record; })
        {
            T zero;
            std::memset(static_cast<void*>(&zero), 0, sizeof(T));
            return zero == record;
        }
        return true;
    }

    T* m_records;
};
