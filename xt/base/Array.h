#pragma once
// The engine's growable array. Its block holds `capacity` default-constructed
// places; the first `count` are the elements. A place past `count` keeps what
// it held (a reference stays alive) until a push reuses it or the array is
// cleared, so lowering `count` frees nothing.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace xt
{

template <typename T> class Array
{
  public:
    Array() = default;
    Array(const Array& other) { assign(other); }
    Array(Array&& other) noexcept : data(other.data), count(other.count), capacity(other.capacity)
    {
        other.data = nullptr;
        other.count = other.capacity = 0;
    }
    ~Array() { clear(); }

    Array& operator=(const Array& other)
    {
        if (this != &other)
            assign(other);
        return *this;
    }
    Array& operator=(Array&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            std::swap(data, other.data);
            std::swap(count, other.count);
            std::swap(capacity, other.capacity);
        }
        return *this;
    }

    // Grows to max(2 x capacity, n), at least 4, copying the first count elements.
    bool reserve(int32_t n)
    {
        if (capacity >= n)
            return true;
        int32_t grown = capacity * 2 > n ? capacity * 2 : n;
        if (grown < 4)
            grown = 4;
        T* block = new T[std::size_t(grown)];
        for (int32_t i = 0; i < count; ++i)
            block[i] = data[i];
        delete[] data;
        data = block;
        capacity = grown;
        return true;
    }

    void push(const T& value)
    {
        if (count + 1 > capacity)
        {
            // value may live in the old block: copy it before the block goes.
            T copy(value);
            reserve(count + 1);
            data[count] = std::move(copy);
        }
        else
        {
            data[count] = value;
        }
        ++count;
    }

    // Clears, then takes a block of exactly other.count places (none when other is empty).
    void assign(const Array& other)
    {
        if (this == &other)
            return;
        clear();
        if (other.count < 1)
            return;
        data = new T[std::size_t(other.count)];
        for (int32_t i = 0; i < other.count; ++i)
            data[i] = other.data[i];
        count = capacity = other.count;
    }

    // Destroys every place of the block, past count too.
    void clear()
    {
        delete[] data;
        data = nullptr;
        count = capacity = 0;
    }

    T& operator[](int32_t i)
    {
        assert(i >= 0 && i < count);
        return data[i];
    }
    const T& operator[](int32_t i) const
    {
        assert(i >= 0 && i < count);
        return data[i];
    }

    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

} // namespace xt
