// The image core as a module: its two exported symbols, its entry, and every class registered by name.
#include <dlfcn.h>
#include <gesso/gesso.h>
#include <gtest/gtest.h>
#include <loamobj/test_hooks.h>
#include "support/testsupport.h"

namespace {

// Treats the image library as a loaded module: finds its exported symbols, calls its entry with
// the attach and detach reasons, and creates each listed class by name. Process attach and detach
// change the module's registration but leave its classes registered, so the second test can still
// create them whichever test runs first.
TEST(GessoModule, ExportsTheMarkerAndTheEntry)
{
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so no load can
    // hide a missing link. The handle still counts as a reference, hence the dlclose at the end.
    void* library = dlopen("libgesso.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "linked into this program";
    const int32_t* marker = static_cast<const int32_t*>(dlsym(library, "__LoamObjUsed"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(*marker, 0);
    typedef int (*TEntry)(void*, int);
    TEntry entry = reinterpret_cast<TEntry>(dlsym(library, "LoamModuleEntry"));
    ASSERT_NE(entry, nullptr);
    Dl_info info;
    // The entry expects the module's base address, and dladdr finds it from any symbol inside the
    // library.
    ASSERT_NE(dladdr(marker, &info), 0);
    EXPECT_EQ(entry(info.dli_fbase, DLL_THREAD_ATTACH), TRUE);
    EXPECT_EQ(entry(info.dli_fbase, DLL_THREAD_DETACH), TRUE);
    // Attach registers the module with the framework, detach withdraws it; the classes stay with the statics.
    EXPECT_EQ(entry(info.dli_fbase, DLL_PROCESS_ATTACH), TRUE);
    EXPECT_TRUE(LObj::Test::IsModuleRegistered(info.dli_fbase));
    EXPECT_EQ(entry(info.dli_fbase, DLL_PROCESS_DETACH), TRUE);
    EXPECT_FALSE(LObj::Test::IsModuleRegistered(info.dli_fbase));
    EXPECT_TRUE(LObj::Test::IsRegistered(L"Image.ImageServices"));
    dlclose(library);
}

TEST(GessoModule, RegistersEveryClassOfTheImageCore)
{
    const wchar_t* names[] = {L"Image.ImageServices", L"Image.ImageInfoEditor", L"Image.MetadataEntry", L"Image.Region",
        L"Image.AlgorithmClass", L"Image.CoordinatesConvertersCreator", L"Image.CompoundCoordinatesConverter",
        L"Image.ImageTransformationServices", L"Image.ColorityLayersSplittingParams", L"Image.ReplacePaintRegions",
        L"Image.StretchTransformer", L"Image.StretchParams", L"Image.RotationalImageTransformer", L"Image.RotationParams",
        L"Image.MainBinarizer", L"Image.BinarizationParams", L"Image.TextureSmoother",
        L"Image.RemovePerspectiveDistortion", L"Image.SheetCropHypotesesGeneratorNew",
        L"Image.SheetCropHypotesesGeneratorParamsNew", L"Image.Private.Image", L"Image.Private.ImageMetadata"};
    for (const wchar_t* name : names) {
        EXPECT_TRUE(LObj::Test::IsRegistered(name)) << LObj::CUnicodeString(name).ToUtf8();
        LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
        ASSERT_FALSE(object.IsNull()) << LObj::CUnicodeString(name).ToUtf8();
        LObj::CUnicodeString registered;
        EXPECT_TRUE(LObj::GetRegisteredName(object.Ptr(), registered));
        EXPECT_EQ(registered, LObj::CUnicodeString(name)) << "one class per name";
        // A count of 1 means that the local pointer is the sole owner: neither creation nor the
        // name lookup kept a reference.
        EXPECT_EQ(LObj::Test::GetRefCount(object.Ptr()), 1);
    }
}

} // namespace
