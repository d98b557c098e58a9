// An owning array of pointers: deleting an element, or the array, deletes the object.
#pragma once
#include "array.h"

namespace LObj {

template <class T> class CPointerArray {
public:
    CPointerArray() = default;
    ~CPointerArray() { DeleteAll(); }
    CPointerArray(const CPointerArray&) = delete;
    CPointerArray& operator=(const CPointerArray&) = delete;

    int Size() const { return items.Size(); }
    bool IsEmpty() const { return items.IsEmpty(); }
    void Add(T* item) { items.Add(item); }
    T* operator[](int i) const { return items[i]; }
    void DeleteAt(int i)
    {
        T* item = items[i];
        items.DeleteAt(i);
        delete item;
    }
    void DeleteAll()
    {
        // Last to first, each taken out before it is deleted.
        while (!items.IsEmpty()) {
            T* item = items.Last();
            items.DeleteAt(items.Size() - 1);
            delete item;
        }
    }

private:
    CArray<T*> items;
};

} // namespace LObj
