// The storage and operations shared by CArray and CFastArray: range-checked, growing by half.
#pragma once
#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include "errors.h"
#include "memory.h"

namespace LObj {
namespace Detail {

// Room for N elements inside the array object; none for N = 0.
template <class T, int N> struct CInlineStorage {
    T* InlineData() { return reinterpret_cast<T*>(inlineBytes); }
    // Raw bytes, so no T is constructed until an element is really added.
    alignas(T) unsigned char inlineBytes[sizeof(T) * N];
};
// C++ has no zero-length arrays, hence this case. Its null pointer lets the test "items differs
// from InlineData()" mean "there is a heap block" for every N.
template <class T> struct CInlineStorage<T, 0> {
    T* InlineData() { return nullptr; }
};

// MinGrowth: the least number of elements a growth adds.
template <class T, int N, int MinGrowth> class CArrayCore : private CInlineStorage<T, N> {
public:
    // With inline room, items points into the object itself, so copies and moves must go through
    // CopyFrom and TakeFrom and not copy the pointer.
    CArrayCore() : capacity(N), items(this->InlineData()) {}
    CArrayCore(const CArrayCore& o) : CArrayCore() { CopyFrom(o); }
    CArrayCore(CArrayCore&& o) noexcept : CArrayCore() { TakeFrom(o); }
    ~CArrayCore() { FreeAll(); }
    CArrayCore& operator=(const CArrayCore& o)
    {
        if (this != &o) {
            DeleteAll();
            CopyFrom(o);
        }
        return *this;
    }
    CArrayCore& operator=(CArrayCore&& o) noexcept
    {
        if (this != &o) {
            FreeAll();
            TakeFrom(o);
        }
        return *this;
    }

    int Size() const { return size; }
    bool IsEmpty() const { return size == 0; }
    int BufferSize() const { return capacity; }
    T* GetPtr() { return items; }
    const T* GetPtr() const { return items; }

    T& operator[](int i) { CheckIndex(i); return items[i]; }
    const T& operator[](int i) const { CheckIndex(i); return items[i]; }
    T& First() { return (*this)[0]; }
    const T& First() const { return (*this)[0]; }
    // On an empty array this asks for index -1, which CheckIndex refuses.
    T& Last() { return (*this)[size - 1]; }
    const T& Last() const { return (*this)[size - 1]; }

    void Add(const T& v)
    {
        if (size == capacity) {
            T copy(v); // v may live inside this array
            Grow(size + 1);
            new (items + size) T(std::move(copy));
        } else {
            new (items + size) T(v);
        }
        // Raised only after the construction, so an element whose constructor throws is never
        // counted or destroyed.
        ++size;
    }
    void Add(T&& v)
    {
        if (size == capacity) {
            // The argument may be an element of this array, so it is moved out before Grow frees
            // the old block.
            T moved(std::move(v));
            Grow(size + 1);
            new (items + size) T(std::move(moved));
        } else {
            new (items + size) T(std::move(v));
        }
        ++size;
    }
    void InsertAt(int i, const T& v)
    {
        if (i < 0 || i > size) {
            GenerateInternalError("loamobj", 301);
            return;
        }
        T copy(v);
        Add(std::move(copy));
        // The new element is appended and then rotated into place: inserting x at 1 in a, b, c
        // goes through a, b, c, x to a, x, b, c.
        std::rotate(items + i, items + size - 1, items + size);
    }
    void DeleteAt(int i, int count = 1)
    {
        // Comparing with size - count avoids the overflow that i + count could have.
        if (i < 0 || count < 0 || i > size - count) {
            GenerateInternalError("loamobj", 302);
            return;
        }
        if (count == 0) {
            return; // moving the tail onto itself would empty self-moved elements
        }
        // Deleting 2 elements at 1 from a, b, c, d moves d to place 1, and the last two places are
        // then destroyed.
        std::move(items + i + count, items + size, items + i);
        for (int k = size - count; k < size; ++k) {
            items[k].~T();
        }
        size -= count;
    }
    // An array with inline room goes back inside.
    void DeleteAll()
    {
        DestroyElements();
        // With N = 0 the heap block and its capacity stay for reuse.
        if (N > 0 && items != this->InlineData()) {
            doFree(items);
            items = this->InlineData();
            capacity = N;
        }
    }
    void SetSize(int n)
    {
        if (n < 0) {
            GenerateInternalError("loamobj", 303);
            return;
        }
        if (n > capacity) {
            Grow(n);
        }
        while (size < n) {
            // The parentheses value-initialize, so new numbers and pointers start as zero.
            new (items + size) T();
            ++size;
        }
        while (size > n) {
            items[--size].~T();
        }
    }
    void SetBufferSize(int n)
    {
        if (n > capacity) {
            Reallocate(n);
        }
    }

    T* begin() { return items; }
    T* end() { return items + size; }
    const T* begin() const { return items; }
    const T* end() const { return items + size; }

private:
    void CheckIndex(int i) const
    {
        if (i < 0 || i >= size) {
            // The callers return a reference and cannot go on, so this needs the report that
            // throws even in record mode.
            FailInternal("loamobj", 300);
        }
    }
    void Grow(int needed)
    {
        const int64_t old = capacity;
        // Computed in 64 bits so that growth cannot overflow, then capped at INT32_MAX. With
        // MinGrowth 8, filling one by one gives capacities 8, 16, 24, 36: the minimum rules until
        // half the old capacity exceeds it.
        const int64_t wanted = old + std::max<int64_t>(needed - old, std::max<int64_t>(old / 2, MinGrowth));
        Reallocate(static_cast<int>(std::min<int64_t>(wanted, INT32_MAX)));
    }
    void Reallocate(int newCapacity)
    {
        T* fresh = static_cast<T*>(doAlloc(sizeof(T) * static_cast<size_t>(newCapacity)));
        for (int k = 0; k < size; ++k) {
            new (fresh + k) T(std::move(items[k]));
            items[k].~T();
        }
        // Inline room belongs to the object and must not reach doFree.
        if (items != this->InlineData()) {
            doFree(items);
        }
        items = fresh;
        capacity = newCapacity;
    }
    void CopyFrom(const CArrayCore& o)
    {
        // Expects this array to be empty. Reserving everything at once means the loop below never
        // has to grow.
        SetBufferSize(o.size);
        for (int k = 0; k < o.size; ++k) {
            new (items + size) T(o.items[k]);
            ++size;
        }
    }
    // Heap storage is taken over; inline elements are moved one by one.
    void TakeFrom(CArrayCore& o)
    {
        // Expects this array to be empty and on its inline storage. Taking the block keeps
        // pointers to the elements valid, while inline elements get new addresses.
        if (o.items != o.InlineData()) {
            size = o.size;
            capacity = o.capacity;
            items = o.items;
            o.size = 0;
            o.capacity = N;
            o.items = o.InlineData();
            return;
        }
        for (int k = 0; k < o.size; ++k) {
            new (items + k) T(std::move(o.items[k]));
        }
        size = o.size;
        o.DestroyElements();
    }
    void DestroyElements()
    {
        for (int k = 0; k < size; ++k) {
            items[k].~T();
        }
        // Storage and capacity are left alone; the caller decides what happens to the block.
        size = 0;
    }
    void FreeAll()
    {
        DestroyElements();
        if (items != this->InlineData()) {
            doFree(items);
        }
        items = this->InlineData();
        capacity = N;
    }

    int32_t size = 0;
    int32_t capacity;
    T* items;
};

} // namespace Detail
} // namespace LObj
