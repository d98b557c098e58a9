// The module handle, the raw hook's check of it, and the paths found from the module's own file.
#include <gtest/gtest.h>
#include <loamobj/test_hooks.h>
#include "frame/moduleinstance.h"
#include "support/testsupport.h"

namespace {

// Runs f inside a static part, as a load does, and gives back what it recorded.
template <class F> std::vector<LObj::Test::CReport> Recorded(F f)
{
    LObj::BeginStaticPart();
    f();
    std::vector<LObj::Test::CReport> reports = LObj::Test::GetRecordedReports();
    LObj::EndStaticPart();
    return reports;
}

} // namespace

TEST(FrameModuleInstance, WithoutALoadTheExecutableStandsForTheModule)
{
    // The unit program has no raw hook of its own: the executable's handle is taken and kept.
    EXPECT_EQ(Image::GetModuleInstance(), GetModuleHandleW(nullptr));
    EXPECT_EQ(Image::GetModuleInstance(), GetModuleHandleW(nullptr));
    const LObj::CUnicodeString path = Image::GetModuleFilePath();
    EXPECT_EQ(path, LObj::FileSystem::GetModuleFileNameW(GetModuleHandleW(nullptr)));
    const LObj::CUnicodeString folder = Image::GetModuleFolder();
    ASSERT_FALSE(folder.IsEmpty());
    EXPECT_EQ(folder[folder.Length() - 1], L'/');
    EXPECT_EQ(path.Str().compare(0, folder.Str().size(), folder.Str()), 0);
    EXPECT_EQ(path.Str().find(L'/', folder.Str().size()), std::wstring::npos);
}

TEST(FrameModuleInstance, SharedFilesFolderIsFoundFromTheModulesFolder)
{
    LObj::Test::ClearSharedFilesRoot();
    EXPECT_EQ(Image::GetModuleSharedFilesFolder(L"Image.Patterns", L""),
        LObj::GetSharedFilesFolder(Image::GetModuleFolder(), L"Image.Patterns", L""));
    LObj::Test::SetSharedFilesRoot(L"/tmp/shared-root");
    EXPECT_EQ(Image::GetModuleSharedFilesFolder(L"Image.Patterns", L""), LObj::CUnicodeString(L"/tmp/shared-root/Image.Patterns/"));
    EXPECT_EQ(Image::GetModuleSharedFilesFolder(L"Image.Patterns", L"Models"),
        LObj::CUnicodeString(L"/tmp/shared-root/Image.Patterns/Models/"));
    LObj::Test::ClearSharedFilesRoot();
}

TEST(FrameModuleInstance, RawHookRefusesAnotherHandleButStoresIt)
{
    const HINSTANCE own = Image::GetModuleInstance();
    int other = 0;
    const HINSTANCE another = &other;

    // The same handle again: no report; every call answers TRUE and the hook balances the static part.
    std::vector<LObj::Test::CReport> reports = Recorded([&] {
        EXPECT_EQ(Image::RawModuleEntryHook(own, DLL_PROCESS_ATTACH, nullptr), TRUE);
        EXPECT_EQ(Image::RawModuleEntryHook(own, DLL_THREAD_ATTACH, nullptr), TRUE);
        EXPECT_EQ(Image::RawModuleEntryHook(own, DLL_THREAD_DETACH, nullptr), TRUE);
        EXPECT_EQ(Image::RawModuleEntryHook(own, DLL_PROCESS_DETACH, nullptr), TRUE);
    });
    EXPECT_TRUE(reports.empty());

    // Another handle: reported, and stored all the same.
    reports = Recorded([&] {
        Image::RawModuleEntryHook(another, DLL_PROCESS_ATTACH, nullptr);
        Image::RawModuleEntryHook(another, DLL_PROCESS_DETACH, nullptr);
    });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Kind, LObj::Test::CReport::K_InternalError);
    EXPECT_EQ(reports[0].File, "loamobjstatic");
    EXPECT_EQ(reports[0].Line, 29);
    EXPECT_EQ(Image::GetModuleInstance(), another);

    reports = Recorded([&] {
        Image::RawModuleEntryHook(own, DLL_PROCESS_ATTACH, nullptr);
        Image::RawModuleEntryHook(own, DLL_PROCESS_DETACH, nullptr);
    });
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(Image::GetModuleInstance(), own);
    // The hook left no static part open: reports throw again.
    EXPECT_INTERNAL_ERROR(LObj::GenerateInternalError("probe", 1), "probe", 1);
}
