// The module through the framework's loader: load and unload, the registry rows built so far, a refused
// framework version, a second copy of the module, and the entry's thread reasons.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <loamobj/test_hooks.h>
#include "frame_support.h"
#include "ibinarizationfast.h"
#include "support/testsupport.h"

using namespace FrameTest;
using TestSupport::ProgramFolder;
using TestSupport::TesselModulePath;

namespace {

// Counts only the names on the registry list, so whatever else the process has registered does not
// disturb the load and unload checks.
bool AnyRegistryNameRegistered()
{
    return !RegisteredRegistryNames().empty();
}

// Unloading is only seen when no other test of the program holds the module.
#define SKIP_WHEN_HELD_ELSEWHERE()                                                                        \
    if (LObj::Test::IsLoaded(TesselModulePath())) {                                                       \
        GTEST_SKIP() << "another test of this program keeps the module loaded; run this test on its own"; \
    }

// Position of each name in the registry list; -1 for a name that is not the module's.
int RegistryIndex(const LObj::CUnicodeString& name)
{
    // Held by reference, so both iterators come from the one static vector and their difference is
    // a position: the list's first name gives 0, its second 1.
    const std::vector<std::wstring>& names = RegistryNames();
    const auto found = std::find(names.begin(), names.end(), name.Str());
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// Kind, file and line must all match in the same report; further reports in the list do no harm.
bool HasInternalError(const std::vector<LObj::Test::CReport>& reports, const char* file, int line)
{
    for (const LObj::Test::CReport& report : reports) {
        if (report.Kind == LObj::Test::CReport::K_InternalError && report.File == file && report.Line == line) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(FrameLoad, RegistersInRegistryOrderAndWithdrawsEverythingAtUnload)
{
    SKIP_WHEN_HELD_ELSEWHERE();
    // Without this clean start, the same check after the unload would prove nothing about the
    // unload.
    ASSERT_FALSE(AnyRegistryNameRegistered());
    // Handle and names are kept outside the block because they are needed after the module has
    // gone. By then the handle only serves as a key to ask with.
    HINSTANCE handle = nullptr;
    std::vector<LObj::CUnicodeString> names;
    {
        // The closing brace of this block unloads the module through the destructor, so the checks
        // below it see the state after unloading.
        const CLoadedModule module;
        handle = module.Handle();
        names = module.Names();
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(LObj::Test::GetLastLoadReports().empty());
        EXPECT_TRUE(LObj::Test::IsLoaded(TesselModulePath()));
        EXPECT_TRUE(LObj::Test::IsModuleRegistered(handle));
        EXPECT_TRUE(LObj::Test::IsResourceModuleRegistered(handle));

        // Starting at -1 lets index 0 pass, while a foreign name, also -1, can never be greater.
        // One comparison therefore catches foreign, repeated and misplaced names.
        int previous = -1;
        for (const LObj::CUnicodeString& name : module.Names()) {
            const int index = RegistryIndex(name);
            EXPECT_GT(index, previous) << name.ToUtf8() << " out of registry order or not a registry name";
            // The maximum keeps one misplaced name from lowering the bar: with indices 5, 3, 4
            // both 3 and 4 fail, where plain assignment would let 4 pass.
            previous = std::max(previous, index);
        }
        // The loading thread has left the static part: reports throw again.
        EXPECT_INTERNAL_ERROR(LObj::GenerateInternalError("probe", 2), "probe", 2);
    }
    EXPECT_TRUE(LObj::Test::GetLastLoadReports().empty());
    EXPECT_FALSE(AnyRegistryNameRegistered());
    EXPECT_FALSE(LObj::Test::IsLoaded(TesselModulePath()));
    EXPECT_FALSE(LObj::Test::IsModuleRegistered(handle));
    EXPECT_FALSE(LObj::Test::IsResourceModuleRegistered(handle));

    // And once more: the library really went, so its static objects run again and register the same rows.
    const CLoadedModule again;
    ASSERT_NE(again.Handle(), nullptr);
    EXPECT_TRUE(LObj::Test::GetLastLoadReports().empty());
    // Compares whole lists, so a row that is missing, added or in another place on the second load
    // fails.
    EXPECT_EQ(again.Names(), names);
}

TEST(FrameLoad, EveryRowCreatesItsObjectWithOneReference)
{
    const CLoadedModule module;
    ASSERT_NE(module.Handle(), nullptr);
    for (const LObj::CUnicodeString& name : module.Names()) {
        SCOPED_TRACE(name.ToUtf8());
        // Taken anew for each row, so storage that is not given back is reported under the name
        // that kept it. The object has to live in the inner block, or it would still be counted at
        // the comparison.
        const int64_t live = LObj::Test::GetLiveAllocationCount();
        {
            const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
            ASSERT_FALSE(object.IsNull());
            const bool transformer = dynamic_cast<const Image::IImageTransformer*>(object.Ptr()) != nullptr;
            // KindOf judges by the name alone and the cast by the object, so the two must agree in
            // both directions: an object that is no transformer may not offer the interface
            // either.
            EXPECT_EQ(transformer, KindOf(name.Str()) == K_Transformer);
            // Creating this name again gives the same object, so it is shared. A count of one
            // reference and a return to the earlier storage count cannot be asked of it, and the
            // continue passes over both.
            if (name == L"Image.TesselPatternsManager") {
                EXPECT_EQ(LObj::DoCreateObject(name).Ptr(), object.Ptr());
                continue;
            }
            EXPECT_EQ(object->RefCount(), 1);
            if (name == L"Image.ScaleDownTwiceTransformer" || name == L"Image.StretchTwiceTransformer") {
                EXPECT_NE(dynamic_cast<const Image::IImageTransformerResolution*>(object.Ptr()), nullptr);
            }
            if (name == L"Image.FastBinarizer") {
                EXPECT_NE(dynamic_cast<const Image::IBinarizationFast*>(object.Ptr()), nullptr);
            }
        }
        // Dropping the one reference destroys the object and gives its storage back.
        EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), live);
    }
}

TEST(FrameLoad, AnotherFrameworkVersionFailsTheLoadAndLeavesNothing)
{
    SKIP_WHEN_HELD_ELSEWHERE();
    for (int version : { 12013, 12015 }) {
        SCOPED_TRACE(version);
        LObj::Test::OverrideLoamObjectsVersion(version);
        const HINSTANCE handle = LObj::LoadModule(TesselModulePath());
        // Copied before anything else is loaded, because the reports are those of the latest load.
        const std::vector<LObj::Test::CReport> reports = LObj::Test::GetLastLoadReports();
        // The override must end before the next load: left in place, it would also reach the load
        // after the loop, which has to succeed.
        LObj::Test::ResetLoamObjectsVersion();
        EXPECT_EQ(handle, nullptr);
        // Both the file name and the line number are matched exactly, so the expectation has to
        // follow when the reporting place moves.
        EXPECT_TRUE(HasInternalError(reports, "loamobjstatic", 189));
        EXPECT_FALSE(AnyRegistryNameRegistered());
        EXPECT_FALSE(LObj::Test::IsLoaded(TesselModulePath()));
        LObj::UnloadModule(handle);
    }
    // A normal load after the refused ones shows that they left nothing behind that blocks it.
    const CLoadedModule module;
    EXPECT_NE(module.Handle(), nullptr);
}

TEST(FrameLoad, EntryAnswersThreadReasonsWithoutChanges)
{
    const CLoadedModule module;
    ASSERT_NE(module.Handle(), nullptr);
    // RTLD_NOLOAD finds the library only if it is already loaded, so this cannot bring in a second
    // one. It still adds a reference, which the dlclose at the end has to return.
    void* library = dlopen(TesselModulePath().ToUtf8().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    typedef int (*TEntry)(void*, int);
    const TEntry entry = reinterpret_cast<TEntry>(dlsym(library, "LoamModuleEntry"));
    const int32_t* marker = static_cast<const int32_t*>(dlsym(library, "__LoamObjUsed"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(*marker, 0);
    // All registered names are taken, not just the registry's, so a thread reason that adds, drops
    // or reorders any name shows up.
    const std::vector<LObj::CUnicodeString> before = LObj::Test::GetRegisteredNames();
    EXPECT_EQ(entry(module.Handle(), DLL_THREAD_ATTACH), TRUE);
    EXPECT_EQ(entry(module.Handle(), DLL_THREAD_DETACH), TRUE);
    EXPECT_EQ(LObj::Test::GetRegisteredNames(), before);
    EXPECT_TRUE(LObj::Test::IsModuleRegistered(module.Handle()));
    // Without this the library would stay loaded after the module's scope, and the tests that
    // watch it unload could not run in the same process.
    dlclose(library);
}

TEST(FrameLoad, ASecondCopyUnderAnotherHandleLeavesTheFirstIntact)
{
    const CLoadedModule module;
    ASSERT_NE(module.Handle(), nullptr);
    // With no rows the copy would have nothing to collide with, and the loop over the names would
    // check nothing.
    if (module.Names().empty()) {
        GTEST_SKIP() << "no registry row is built yet";
    }
    // A writable array, because mkdtemp replaces the six X characters in place.
    char folderTemplate[] = "/tmp/tessel-copy-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    {
        // The block closes both streams, so the copy is completely written before the loader opens
        // it.
        std::ifstream from(TesselModulePath().ToUtf8(), std::ios::binary);
        std::ofstream to(folder + "/libtessel.so", std::ios::binary);
        to << from.rdbuf();
    }
    const LObj::CUnicodeString copyPath = LObj::CUnicodeString::FromUtf8(folder + "/libtessel.so");
    // The load profile names the image core, to be found beside the module: without it nothing loads.
    EXPECT_EQ(LObj::LoadModule(copyPath), nullptr);
    // The same path is loaded again below, so the first attempt must not leave it loaded.
    EXPECT_FALSE(LObj::Test::IsLoaded(copyPath));
    ASSERT_EQ(symlink((ProgramFolder() + "libgesso.so").c_str(), (folder + "/libgesso.so").c_str()), 0);

    // Its rows are the first copy's rows already: the framework refuses them and the load fails.
    const HINSTANCE copy = LObj::LoadModule(copyPath);
    EXPECT_EQ(copy, nullptr);
    EXPECT_FALSE(LObj::Test::GetLastLoadReports().empty());
    LObj::UnloadModule(copy);
    for (const LObj::CUnicodeString& name : module.Names()) {
        // Being registered is not enough: creating an object also shows that the first copy's rows
        // still lead to working code.
        EXPECT_TRUE(LObj::Test::IsRegistered(name)) << name.ToUtf8();
        EXPECT_FALSE(LObj::DoCreateObject(name).IsNull()) << name.ToUtf8();
    }
    EXPECT_TRUE(LObj::Test::IsResourceModuleRegistered(module.Handle()));
    EXPECT_TRUE(LObj::Test::IsModuleRegistered(module.Handle()));

    // rmdir removes only an empty folder, so the link and the copy go first. Unlinking the link
    // leaves the library it points to alone.
    unlink((folder + "/libgesso.so").c_str());
    unlink((folder + "/libtessel.so").c_str());
    rmdir(folder.c_str());
}
