#pragma once
// Shared ownership of engine objects. A counter block and the object are
// allocated apart; copies change the count atomically, and the last release
// destroys the object. Only the counts are thread-safe, not the objects.

#include <atomic>
#include <cstdint>
#include <utility>

namespace xt
{

struct RefCount
{
    std::atomic<int32_t> refs{1};
    // A second count that nothing in the engine raises; while it is not 0 the
    // counter block outlives the object.
    std::atomic<int32_t> weakRefs{0};
};

template <typename T> class RefPtr
{
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes ownership of a freshly allocated object (null gives an empty pointer).
    explicit RefPtr(T* fresh) : counter(fresh ? new RefCount : nullptr), object(fresh) {}
    RefPtr(const RefPtr& other) : counter(other.counter), object(other.object) { retain(); }
    RefPtr(RefPtr&& other) noexcept : counter(other.counter), object(other.object)
    {
        other.counter = nullptr;
        other.object = nullptr;
    }
    // Shares a derived object through a pointer to its base (the base needs a
    // virtual destructor).
    template <typename U> RefPtr(const RefPtr<U>& other) : counter(other.counter), object(other.object)
    {
        retain();
    }
    ~RefPtr() { release(); }

    RefPtr& operator=(const RefPtr& other)
    {
        RefPtr copy(other);
        swap(copy);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        RefPtr taken(std::move(other));
        swap(taken);
        return *this;
    }

    // Drops this reference; the fields become null.
    void release()
    {
        if (counter && counter->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            if (counter->weakRefs.load(std::memory_order_acquire) == 0)
                delete counter;
            delete object;
        }
        counter = nullptr;
        object = nullptr;
    }

    void swap(RefPtr& other) noexcept
    {
        std::swap(counter, other.counter);
        std::swap(object, other.object);
    }

    T* get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }
    bool operator==(const RefPtr& other) const { return object == other.object; }

    // Number of references sharing the object (0 for an empty pointer).
    int32_t refCount() const { return counter ? counter->refs.load(std::memory_order_acquire) : 0; }

  private:
    template <typename U> friend class RefPtr;

    void retain()
    {
        if (counter)
            counter->refs.fetch_add(1, std::memory_order_relaxed);
    }

    RefCount* counter = nullptr;
    T* object = nullptr;
};

// Allocates an object and a fresh counter {refs 1, second count 0}.
template <typename T, typename... Args> RefPtr<T> makeRef(Args&&... args)
{
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace xt
