// The framework's growable array; every index is range-checked.
#pragma once
#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include "errors.h"
#include "memory.h"

namespace LObj {

template <class T> class CArray {
public:
    CArray() = default;
    CArray(const CArray& o) { CopyFrom(o); }
    CArray(CArray&& o) noexcept : size(o.size), capacity(o.capacity), items(o.items)
    {
        o.size = o.capacity = 0;
        o.items = nullptr;
    }
    ~CArray() { FreeAll(); }
    CArray& operator=(const CArray& o)
    {
        if (this != &o) {
            DeleteAll();
            CopyFrom(o);
        }
        return *this;
    }
    CArray& operator=(CArray&& o) noexcept
    {
        if (this != &o) {
            FreeAll();
            size = o.size;
            capacity = o.capacity;
            items = o.items;
            o.size = o.capacity = 0;
            o.items = nullptr;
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
        ++size;
    }
    void Add(T&& v)
    {
        if (size == capacity) {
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
        std::rotate(items + i, items + size - 1, items + size);
    }
    void DeleteAt(int i, int count = 1)
    {
        if (i < 0 || count < 0 || i > size - count) {
            GenerateInternalError("loamobj", 302);
            return;
        }
        std::move(items + i + count, items + size, items + i);
        for (int k = size - count; k < size; ++k) {
            items[k].~T();
        }
        size -= count;
    }
    void DeleteAll()
    {
        for (int k = 0; k < size; ++k) {
            items[k].~T();
        }
        size = 0;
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
        for (int k = size; k < n; ++k) {
            new (items + k) T();
        }
        for (int k = n; k < size; ++k) {
            items[k].~T();
        }
        size = n;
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
            GenerateInternalError("loamobj", 300);
        }
    }
    void Grow(int needed)
    {
        const int old = capacity;
        Reallocate(old + std::max(needed - old, std::max(old / 2, 8)));
    }
    void Reallocate(int newCapacity)
    {
        T* fresh = static_cast<T*>(doAlloc(sizeof(T) * static_cast<size_t>(newCapacity)));
        for (int k = 0; k < size; ++k) {
            new (fresh + k) T(std::move(items[k]));
            items[k].~T();
        }
        doFree(items);
        items = fresh;
        capacity = newCapacity;
    }
    void CopyFrom(const CArray& o)
    {
        SetBufferSize(o.size);
        for (int k = 0; k < o.size; ++k) {
            new (items + k) T(o.items[k]);
        }
        size = o.size;
    }
    void FreeAll()
    {
        DeleteAll();
        doFree(items);
        items = nullptr;
        capacity = 0;
    }

    int32_t size = 0;
    int32_t capacity = 0;
    T* items = nullptr;
};

} // namespace LObj
