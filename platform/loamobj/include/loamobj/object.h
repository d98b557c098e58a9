// The root of every interface, the light counted base, and the counting pointer.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include "errors.h"
#include "memory.h"
#include "platform.h"

namespace LObj {

// Gives objects an intrusive reference count and a smart pointer that drives it. A new object
// starts at zero and has no owner; the first CPtr raises it to one, and the ReleaseRef that brings
// it back to zero deletes it. IObject counts atomically, so holders on several threads can share
// an object, while CFastObject counts plainly. Both take their memory from doAlloc and return it
// through doFree, so such objects must live on the heap once they are counted.
class CArchive;

class LOAM_API IObject {
public:
    IObject() : refCount(0) {}
    // A copy is a new object that nobody holds yet, so it starts at zero. Assignment likewise
    // leaves the target's own count alone.
    IObject(const IObject&) : refCount(0) {}
    IObject& operator=(const IObject&) { return *this; }

    // Relaxed order is enough, because the caller already has access to a live object and only the
    // number changes.
    void AddRef() const { refCount.fetch_add(1, std::memory_order_relaxed); }
    void ReleaseRef() const
    {
        // fetch_sub returns the old value, so 1 means the last reference has gone. The acq_rel
        // order makes the writes of every earlier releaser visible before the destructor runs.
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
    int RefCount() const { return refCount.load(std::memory_order_relaxed); }

    virtual void Serialize(CArchive& archive);
    virtual ~IObject() = default;

    static void* operator new(size_t bytes) { return doAlloc(bytes); }
    static void operator delete(void* p) { doFree(p); }

private:
    mutable std::atomic<int32_t> refCount;
};

// Plain, non-atomic count: for blocks used by one thread at a time.
class LOAM_API CFastObject {
public:
    CFastObject() : refCount(0) {}
    CFastObject(const CFastObject&) : refCount(0) {}
    CFastObject& operator=(const CFastObject&) { return *this; }

    void AddRef() const { ++refCount; }
    void ReleaseRef() const
    {
        if (--refCount == 0) {
            delete this;
        }
    }
    int RefCount() const { return refCount; }

    virtual ~CFastObject(); // out of line: the vtable and type record live in the framework alone

    static void* operator new(size_t bytes) { return doAlloc(bytes); }
    static void operator delete(void* p) { doFree(p); }

private:
    mutable int32_t refCount;
};

namespace Detail {
template <class T> inline void AddRef(T* p)
{
    if (p != nullptr) {
        p->AddRef();
    }
}
template <class T> inline void ReleaseRef(T* p)
{
    if (p != nullptr) {
        p->ReleaseRef();
    }
}
} // namespace Detail

template <class T> class CPtr {
public:
    CPtr() = default;
    CPtr(std::nullptr_t) {}
    CPtr(T* p) : ptr(p) { Detail::AddRef(ptr); }
    CPtr(const CPtr& o) : ptr(o.ptr) { Detail::AddRef(ptr); }
    // Takes over the reference of o, so the count does not change.
    CPtr(CPtr&& o) noexcept : ptr(o.ptr) { o.ptr = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    CPtr(const CPtr<U>& o) : ptr(o.Ptr()) { Detail::AddRef(ptr); }
    ~CPtr() { Release(); }

    // Adds to the new object before releasing the old one, so self-assignment is safe.
    CPtr& operator=(T* p)
    {
        Detail::AddRef(p);
        T* old = ptr;
        ptr = p;
        Detail::ReleaseRef(old);
        return *this;
    }
    CPtr& operator=(const CPtr& o) { return *this = o.ptr; }
    CPtr& operator=(CPtr&& o) noexcept
    {
        // Without this test a self-move would set ptr to null and then drop the reference it still
        // stood for.
        if (this != &o) {
            T* old = ptr;
            ptr = o.ptr;
            o.ptr = nullptr;
            Detail::ReleaseRef(old);
        }
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    CPtr& operator=(const CPtr<U>& o) { return *this = static_cast<T*>(o.Ptr()); }

    // Empties the holder before the count drops.
    void Release()
    {
        T* old = ptr;
        // The object's destructor may lead back to this holder; finding it null prevents a second
        // release of the same reference.
        ptr = nullptr;
        Detail::ReleaseRef(old);
    }

    T* Ptr() const { return ptr; }
    bool IsNull() const { return ptr == nullptr; }
    explicit operator bool() const { return ptr != nullptr; }

    T* operator->() const
    {
        CheckNotNull();
        return ptr;
    }
    T& operator*() const
    {
        CheckNotNull();
        return *ptr;
    }

    bool operator==(const CPtr& o) const { return ptr == o.ptr; }
    bool operator!=(const CPtr& o) const { return ptr != o.ptr; }
    bool operator==(const T* p) const { return ptr == p; }
    bool operator!=(const T* p) const { return ptr != p; }
    bool operator==(std::nullptr_t) const { return ptr == nullptr; }
    bool operator!=(std::nullptr_t) const { return ptr != nullptr; }

private:
    void CheckNotNull() const
    {
        if (ptr == nullptr) {
            Detail::FailInternal("object", std::is_const<T>::value ? 480 : 344);
        }
    }

    T* ptr = nullptr;
};

template <class T> const T* CheckCast(const IObject* object)
{
    // A dynamic_cast of null gives null, so a null object fails here just like one of the wrong
    // type.
    const T* result = dynamic_cast<const T*>(object);
    if (result == nullptr) {
        Detail::FailInternal("errors", 148);
    }
    return result;
}

template <class T> T* CheckCast(IObject* object)
{
    T* result = dynamic_cast<T*>(object);
    if (result == nullptr) {
        Detail::FailInternal("errors", 148);
    }
    return result;
}

} // namespace LObj

template <class T> struct std::hash<LObj::CPtr<T>> {
    // Hashes the address, in line with operator==: two objects with equal contents are different
    // keys.
    size_t operator()(const LObj::CPtr<T>& p) const { return std::hash<T*>()(p.Ptr()); }
};
