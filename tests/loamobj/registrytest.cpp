// The factory: rows by name and type identity, duplicates, withdrawal and creation from many threads.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include <loamobj/test_hooks.h>
#include "reports.h"

namespace {

// Three empty types that differ only in identity: a test tells by dynamic_cast which create
// function ran, and by typeid which row it belongs to. CThird is never instantiated here; its
// typeid serves as a spare key.
class CFirst : public LObj::IObject {
};
class CSecond : public LObj::IObject {
};
class CThird : public LObj::IObject {
};

// The returned smart pointer holds the object's one reference, which the tests check as a
// RefCount() of 1.
LObj::CPtr<LObj::IObject> CreateFirst() { return LObj::CPtr<LObj::IObject>(new CFirst); }
LObj::CPtr<LObj::IObject> CreateSecond() { return LObj::CPtr<LObj::IObject>(new CSecond); }
// Throws before any object exists, to show what a caller of DoCreateObject gets when creation
// fails.
LObj::CPtr<LObj::IObject> CreateFailing() { throw std::runtime_error("no"); }

TEST(RegistryTest, RowsAreFoundByNameAndByType)
{
    LObj::RegisterCreateObjectFunction(CreateFirst, typeid(CFirst), L"RegistryTest.First");
    LObj::RegisterCreateObjectFunction(CreateSecond, typeid(CSecond), L"RegistryTest.Second");
    const auto names = LObj::Test::GetRegisteredNames();
    // Other rows may already be registered in the process, so only a lower bound holds, and the
    // two new rows are looked for at the end of the list, where registration appends them.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], L"RegistryTest.First");
    EXPECT_EQ(names.back(), L"RegistryTest.Second");

    LObj::CPtr<LObj::IObject> first = LObj::DoCreateObject(L"RegistryTest.First");
    ASSERT_NE(dynamic_cast<CFirst*>(first.Ptr()), nullptr);
    // The factory keeps no reference of its own to what it creates.
    EXPECT_EQ(first->RefCount(), 1);
    LObj::CUnicodeString name;
    EXPECT_TRUE(LObj::GetRegisteredName(first.Ptr(), name));
    EXPECT_EQ(name, L"RegistryTest.First");
    // The lookup by type needs no object: CSecond has not been created at this point.
    EXPECT_TRUE(LObj::GetRegisteredName(typeid(CSecond), name));
    EXPECT_EQ(name, L"RegistryTest.Second");
    EXPECT_FALSE(LObj::GetRegisteredName(typeid(CThird), name));
    // The cast gives the null the type of an object pointer, so the overload for objects is
    // called. A null object is simply not found and raises no report.
    EXPECT_FALSE(LObj::GetRegisteredName(static_cast<const LObj::IObject*>(nullptr), name));
    EXPECT_TRUE(LObj::DoCreateObject(L"RegistryTest.first").IsNull()); // names are case-sensitive
    EXPECT_TRUE(LObj::DoCreateObject(L"").IsNull());

    // A name or a type registered twice is an internal error, and the first row stays.
    EXPECT_INTERNAL_ERROR(LObj::RegisterCreateObjectFunction(CreateSecond, typeid(CThird), L"RegistryTest.First"),
        "loamobj", 61);
    // In the call before, the name was taken and the type free, which gives 61. Here the name is
    // free and the type taken, which gives 62.
    EXPECT_INTERNAL_ERROR(LObj::RegisterCreateObjectFunction(CreateSecond, typeid(CFirst), L"RegistryTest.Third"),
        "loamobj", 62);
    // Name and type are both free here, so the null function alone causes the report.
    EXPECT_INTERNAL_ERROR(LObj::RegisterCreateObjectFunction(nullptr, typeid(CThird), L"RegistryTest.Third"), "loamobj", 60);
    // Two refused calls used this name, and neither left a row behind.
    EXPECT_FALSE(LObj::Test::IsRegistered(L"RegistryTest.Third"));
    // The refused call offered CreateSecond for this name, so a CFirst shows that the row was not
    // overwritten.
    EXPECT_NE(dynamic_cast<CFirst*>(LObj::DoCreateObject(L"RegistryTest.First").Ptr()), nullptr);

    LObj::UnregisterCreateObjectFunction(typeid(CFirst));
    LObj::UnregisterCreateObjectFunction(typeid(CFirst)); // unknown now: ignored
    EXPECT_FALSE(LObj::Test::IsRegistered(L"RegistryTest.First"));
    EXPECT_TRUE(LObj::DoCreateObject(L"RegistryTest.First").IsNull());
    // The name comes from the registry and not from the object: first is still alive, but its type
    // no longer has a row.
    EXPECT_FALSE(LObj::GetRegisteredName(first.Ptr(), name));
    // The name is free again.
    LObj::RegisterCreateObjectFunction(CreateSecond, typeid(CThird), L"RegistryTest.First");
    // A reused name gets a new row at the end, after RegistryTest.Second, and not the place of the
    // withdrawn one.
    EXPECT_EQ(LObj::Test::GetRegisteredNames().back(), L"RegistryTest.First");
    // The registry outlives the test, and later tests register the same types again, so rows left
    // here would make them fail as duplicates.
    LObj::UnregisterCreateObjectFunction(typeid(CThird));
    LObj::UnregisterCreateObjectFunction(typeid(CSecond));
}

TEST(RegistryTest, ADuplicateInsideAStaticPartIsRecorded)
{
    LObj::RegisterCreateObjectFunction(CreateFirst, typeid(CFirst), L"RegistryTest.Once");
    LObj::BeginStaticPart();
    // Between BeginStaticPart and EndStaticPart a duplicate does not throw; it is recorded for
    // later inspection. Without the bracket this call would leave the test with an internal error.
    LObj::RegisterCreateObjectFunction(CreateFirst, typeid(CFirst), L"RegistryTest.Once");
    LObj::EndStaticPart();
    EXPECT_TRUE(LObj::HasStaticPartError());
    // Name and type are both duplicates, yet one report is recorded. Its line is 61, so the name
    // is checked before the type.
    ASSERT_EQ(LObj::Test::GetRecordedReports().size(), 1u);
    EXPECT_EQ(LObj::Test::GetRecordedReports()[0].Line, 61);
    LObj::UnregisterCreateObjectFunction(typeid(CFirst));
}

TEST(RegistryTest, ExceptionsOfCreateFunctionsPassThrough)
{
    LObj::RegisterCreateObjectFunction(CreateFailing, typeid(CThird), L"RegistryTest.Failing");
    // The exception reaches the caller with its own type; it becomes neither a null pointer nor an
    // internal error.
    EXPECT_THROW(LObj::DoCreateObject(L"RegistryTest.Failing"), std::runtime_error);
    LObj::UnregisterCreateObjectFunction(typeid(CThird));
}

TEST(RegistryTest, CreationRunsOnManyThreadsWhileRowsComeAndGo)
{
    // This row stays registered for the whole run, so the workers' lookups should succeed while a
    // different row is added and removed beside it.
    LObj::RegisterCreateObjectFunction(CreateFirst, typeid(CFirst), L"RegistryTest.Busy");
    std::atomic<bool> stop{false};
    std::atomic<int> created{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 6; ++t) {
        workers.emplace_back([&] {
            while (!stop.load()) {
                LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"RegistryTest.Busy");
                // A failed lookup gives a null pointer, for which dynamic_cast yields null and
                // RefCount() is not called. Such a round is not counted, so failures show up as a
                // low total.
                if (dynamic_cast<CFirst*>(object.Ptr()) != nullptr && object->RefCount() == 1) {
                    ++created;
                }
            }
        });
    }
    // Rows come and go until the workers have created enough, or for ten seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // At least 2000 rounds run in any case. If only 1200 objects exist by then, the loop goes on
    // until there are 5000 or the deadline has passed.
    for (int i = 0; i < 2000 || (created.load() < 5000 && std::chrono::steady_clock::now() < deadline); ++i) {
        LObj::RegisterCreateObjectFunction(CreateSecond, typeid(CSecond), L"RegistryTest.Coming");
        LObj::UnregisterCreateObjectFunction(typeid(CSecond));
    }
    // The workers loop until they see this flag, so it must be set before they are joined.
    stop.store(true);
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_GE(created.load(), 5000);
    // The row goes only after the joins, when no worker can still ask for it.
    LObj::UnregisterCreateObjectFunction(typeid(CFirst));
}

TEST(RegistryTest, ModulesResourceModulesAndTheVersion)
{
    // The addresses of a and b serve as two distinct module handles; the test does not use their
    // values.
    int a = 0, b = 0;
    LObj::RegisterModule(&a, nullptr, nullptr);
    EXPECT_TRUE(LObj::Test::IsModuleRegistered(&a));
    EXPECT_FALSE(LObj::Test::IsModuleRegistered(&b));
    // Withdrawing a module that was not registered must pass without a report.
    LObj::UnregisterModule(&b);
    LObj::UnregisterModule(&a);
    EXPECT_FALSE(LObj::Test::IsModuleRegistered(&a));
    LObj::AddNotUnloadingResourceModule(&b);
    EXPECT_TRUE(LObj::Test::IsResourceModuleRegistered(&b));
    LObj::RemoveResourceModule(&b);
    EXPECT_FALSE(LObj::Test::IsResourceModuleRegistered(&b));

    EXPECT_EQ(LObj::GetLoamObjectsVersion(), 12014);
    LObj::Test::OverrideLoamObjectsVersion(12013);
    EXPECT_EQ(LObj::GetLoamObjectsVersion(), 12013);
    // Zero is an override like any other and does not mean that none is set; going back takes the
    // explicit reset.
    LObj::Test::OverrideLoamObjectsVersion(0);
    EXPECT_EQ(LObj::GetLoamObjectsVersion(), 0);
    // The override is process-wide state, so it is taken back before other tests run.
    LObj::Test::ResetLoamObjectsVersion();
    EXPECT_EQ(LObj::GetLoamObjectsVersion(), 12014);
}

} // namespace
