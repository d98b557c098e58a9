// Reference counts, the counting pointer's rules and the framework's cast reports.
#include <atomic>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include <loamobj/test_hooks.h>
#include "reports.h"

namespace {

// Follows reference counts through CPtr by watching two things: the count itself and an int that a
// test object's destructor raises. The object gets a pointer to that int and does not own it, so
// tests declare the int before the pointers and it outlives them. Other tests take the error side,
// where a null dereference, a failed cast or a missing Serialize must report a given name and
// number. The last one checks that objects come from the framework's counted allocator.
class IShape : public virtual LObj::IObject {
public:
    virtual int Sides() const = 0;
};

// Counts its destructions, so that tests see exactly when the last reference goes.
class CSquare : public IShape {
public:
    explicit CSquare(int* destroyed = nullptr) : destroyed(destroyed) {}
    ~CSquare() override
    {
        if (destroyed != nullptr) {
            ++*destroyed;
        }
    }
    int Sides() const override { return 4; }

private:
    int* destroyed;
};

// The destructor has no null check, unlike that of CSquare, so a counter must be passed.
class CBlock : public LObj::CFastObject {
public:
    explicit CBlock(int* destroyed) : destroyed(destroyed) {}
    ~CBlock() override { ++*destroyed; }

private:
    int* destroyed;
};

TEST(ObjectTest, CountsStayExactUnderSeveralThreads)
{
    int destroyed = 0;
    LObj::CPtr<CSquare> shared(new CSquare(&destroyed));
    const int threads = 8;
    const int rounds = 20000;
    std::atomic<int> peak{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                LObj::CPtr<CSquare> copy = shared;
                LObj::CPtr<IShape> other(copy);
                // shared, copy and other each hold a reference here, so the count is at least 3
                // whatever the scheduling, and at most 1 + 8 * 2 = 17.
                int seen = other->RefCount();
                if (seen > peak.load()) {
                    peak.store(seen);
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(shared->RefCount(), 1);
    EXPECT_GE(peak.load(), 3);
    EXPECT_EQ(destroyed, 0);
    shared.Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectTest, PointerRulesAddBeforeTheyRelease)
{
    int destroyed = 0;
    CSquare* raw = new CSquare(&destroyed);
    LObj::CPtr<IShape> a(raw);
    EXPECT_EQ(LObj::Test::GetRefCount(raw), 1);
    // Self-assignment, from a pointer and from the raw object it holds, keeps the object alive.
    a = a;
    // The count is 1 here. Adding first takes it to 2 and back to 1; releasing first would reach 0
    // and destroy the object being assigned.
    a = static_cast<IShape*>(raw);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(raw->RefCount(), 1);

    LObj::CPtr<IShape> b(a);
    EXPECT_EQ(raw->RefCount(), 2);
    LObj::CPtr<IShape> moved(std::move(b));
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(raw->RefCount(), 2);
    b = std::move(moved);
    EXPECT_TRUE(moved.IsNull());
    EXPECT_EQ(raw->RefCount(), 2);
    // A self-move must not empty b: the reference it holds is one of the two counted.
    b = std::move(b);
    EXPECT_EQ(raw->RefCount(), 2);

    LObj::CPtr<const IShape> readOnly(a);
    EXPECT_EQ(readOnly->Sides(), 4);
    EXPECT_EQ(raw->RefCount(), 3);
    EXPECT_TRUE(readOnly == raw);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(std::hash<LObj::CPtr<IShape>>()(a), std::hash<IShape*>()(raw));

    a.Release();
    b = nullptr;
    EXPECT_EQ(destroyed, 0);
    // The last reference is held by a pointer to const, which must destroy the object just the
    // same.
    readOnly.Release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(LObj::Test::GetRefCount(nullptr), 0);
}

// Release empties the holder before the count drops, so a destructor that looks at the holder sees null.
LObj::CPtr<LObj::IObject> holder;
bool holderWasNullInDestructor = false;

class CWatcher : public LObj::IObject {
public:
    ~CWatcher() override { holderWasNullInDestructor = holder.IsNull(); }
};

TEST(ObjectTest, ReleaseEmptiesTheHolderFirst)
{
    holder = new CWatcher;
    holder.Release();
    EXPECT_TRUE(holderWasNullInDestructor);
    // Reset, so that the assignment of null below is judged on its own result and not on that of
    // Release.
    holderWasNullInDestructor = false;
    holder = new CWatcher;
    holder = nullptr;
    EXPECT_TRUE(holderWasNullInDestructor);
}

TEST(ObjectTest, CopiesOfAnObjectStartTheirOwnCount)
{
    LObj::CPtr<CSquare> a(new CSquare);
    LObj::CPtr<CSquare> b(new CSquare(*a));
    // A count copied along with the object would already be 1, and b's reference would make it 2.
    EXPECT_EQ(b->RefCount(), 1);
    *b = *a;
    EXPECT_EQ(a->RefCount(), 1);
    EXPECT_EQ(b->RefCount(), 1);
}

TEST(ObjectTest, FastObjectsCountPlainly)
{
    int destroyed = 0;
    LObj::CPtr<CBlock> a(new CBlock(&destroyed));
    LObj::CPtr<CBlock> b = a;
    EXPECT_EQ(a->RefCount(), 2);
    a = b;
    a.Release();
    EXPECT_EQ(destroyed, 0);
    b.Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectTest, NullDereferenceAndFailedCastsReportTheirPairs)
{
    LObj::CPtr<IShape> none;
    LObj::CPtr<const IShape> constNone;
    EXPECT_INTERNAL_ERROR(none->Sides(), "object", 344);
    EXPECT_INTERNAL_ERROR((*none).Sides(), "object", 344);
    EXPECT_INTERNAL_ERROR(constNone->Sides(), "object", 480);
    EXPECT_INTERNAL_ERROR((*constNone).Sides(), "object", 480);

    LObj::CPtr<LObj::IObject> square(new CSquare);
    LObj::CPtr<LObj::IObject> block(new CWatcher);
    // IObject is a virtual base of IShape, so C++ allows no static_cast from it down to IShape,
    // and the object's type has to be checked at run time.
    EXPECT_EQ(LObj::CheckCast<IShape>(square.Ptr())->Sides(), 4);
    EXPECT_EQ(LObj::CheckCast<IShape>(static_cast<const LObj::IObject*>(square.Ptr()))->Sides(), 4);
    EXPECT_INTERNAL_ERROR(LObj::CheckCast<IShape>(block.Ptr()), "errors", 148);
    // Null is a failed cast too, not a null result.
    EXPECT_INTERNAL_ERROR(LObj::CheckCast<IShape>(static_cast<LObj::IObject*>(nullptr)), "errors", 148);
    EXPECT_INTERNAL_ERROR(LObj::ReportFailedCast(), "errors", 140);
}

TEST(ObjectTest, DefaultSerializeIsAnInternalError)
{
    LObj::CPtr<CSquare> square(new CSquare);
    LObj::CMemoryFile file;
    LObj::CArchive archive(file, LObj::CArchive::D_Store);
    EXPECT_INTERNAL_ERROR(square->Serialize(archive), "object", 23);
}

TEST(ObjectTest, ObjectsLiveOnTheFrameworkAllocator)
{
    const int64_t before = LObj::Test::GetLiveAllocationCount();
    LObj::CPtr<CSquare> square(new CSquare);
    // Exactly one more: the object and its count take a single counted block.
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before + 1);
    square.Release();
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before);
}

} // namespace
