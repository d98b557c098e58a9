// Module and file paths, and where the shared-files folder is found.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>
#include <fstream>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include <loamobj/test_hooks.h>

namespace {

using LObj::CUnicodeString;

std::string RealPath(const char* path)
{
    // With a null buffer realpath allocates the result, which is freed below. On failure it
    // returns null, which becomes an empty string; freeing null does nothing.
    char* resolved = realpath(path, nullptr);
    std::string result(resolved != nullptr ? resolved : "");
    free(resolved);
    return result;
}

TEST(FileSystemTest, ModuleFileNames)
{
    const HINSTANCE executable = GetModuleHandleW(nullptr);
    ASSERT_NE(executable, nullptr);
    EXPECT_EQ(GetModuleHandleW(L"Gesso.dll"), nullptr);
    // The link /proc/self/exe leads to the running program, so its resolved target is the expected
    // path.
    EXPECT_EQ(LObj::FileSystem::GetModuleFileNameW(executable).ToUtf8(), RealPath("/proc/self/exe"));

    Dl_info info;
    // The address of a framework function leads dladdr to the library that holds it, and the
    // library's base address then serves as its module handle.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&LObj::doAlloc), &info), 0);
    const std::string framework = LObj::FileSystem::GetModuleFileNameW(info.dli_fbase).ToUtf8();
    // The dynamic linker reports the name the library was loaded by, which may be relative or a
    // link, so it is resolved before comparing.
    EXPECT_EQ(framework, RealPath(info.dli_fname));
    EXPECT_EQ(framework.substr(framework.rfind('/') + 1), "libloamobj.so");
    EXPECT_EQ(LObj::FileSystem::GetModuleFileNameW(nullptr), L"");
    int onTheStack = 0;
    // A stack address lies in no loaded module; the answer is an empty path, as for null.
    EXPECT_EQ(LObj::FileSystem::GetModuleFileNameW(&onTheStack), L"");
}

TEST(FileSystemTest, PathHelpers)
{
    // The path is cut after its last slash, so a folder comes back unchanged and a bare name gives
    // nothing. A backslash does not count as a separator.
    EXPECT_EQ(LObj::FileSystem::GetDrivePath(L"/opt/tessel/libtessel.so"), L"/opt/tessel/");
    EXPECT_EQ(LObj::FileSystem::GetDrivePath(L"/opt/tessel/"), L"/opt/tessel/");
    EXPECT_EQ(LObj::FileSystem::GetDrivePath(L"libtessel.so"), L"");
    EXPECT_EQ(LObj::FileSystem::GetDrivePath(L"a\\b"), L"");

    // The dot is dropped and ".." cancels b, which leaves /a/c. Below, a doubled slash shrinks to
    // one, a trailing slash stays, and ".." at the root has nothing to remove.
    EXPECT_EQ(LObj::FileSystem::MakeFullPath(L"/a/./b/../c"), L"/a/c");
    EXPECT_EQ(LObj::FileSystem::MakeFullPath(L"/a//b/"), L"/a/b/");
    EXPECT_EQ(LObj::FileSystem::MakeFullPath(L"/../x"), L"/x");
    EXPECT_EQ(LObj::FileSystem::MakeFullPath(L"/"), L"/");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = cwd;
    // A relative path is put after the current folder. When that is the root, its slash is left
    // out of the expected text, which would otherwise start with two.
    EXPECT_EQ(LObj::FileSystem::MakeFullPath(L"x/../y").ToUtf8(), (here == "/" ? "" : here) + "/y");

    // An array, because mkstemp writes the generated name over the X characters.
    char name[] = "/tmp/loamobj-access-XXXXXX";
    const int fd = mkstemp(name);
    close(fd);
    EXPECT_TRUE(LObj::FileSystem::AccessFile(CUnicodeString::FromUtf8(name), 0xFF00FF00));
    // The path exists but is a folder, and that does not count as an accessible file.
    EXPECT_FALSE(LObj::FileSystem::AccessFile(L"/tmp", 0));
    EXPECT_FALSE(LObj::FileSystem::AccessFile(L"/nonexistent/file", 0));
    EXPECT_FALSE(LObj::FileSystem::AccessFile(L"", 0));
    unlink(name);
}

TEST(FileSystemTest, SharedFilesRootComesFromOverrideThenVariableThenModuleFolder)
{
    // The variable and the override are process-wide, so both are cleared first; a value from the
    // environment would change the results.
    unsetenv("LOAM_SHARED_FILES");
    LObj::Test::ClearSharedFilesRoot();
    EXPECT_EQ(LObj::GetSharedFilesFolder(L"/opt/tessel/", L"Image.Patterns", L""), L"/opt/tessel/SharedFiles/Image.Patterns/");
    EXPECT_EQ(LObj::GetSharedFilesFolder(L"/opt/tessel/", L"Image.Patterns", L"v2"),
        L"/opt/tessel/SharedFiles/Image.Patterns/v2/");
    // A variable that is set but empty counts as unset, so the module folder is used.
    setenv("LOAM_SHARED_FILES", "", 1);
    EXPECT_EQ(LObj::GetSharedFilesFolder(L"/m/", L"P", L""), L"/m/SharedFiles/P/");
    setenv("LOAM_SHARED_FILES", "/srv/shared", 1);
    // A root from the variable is used as it is, without the SharedFiles level that the module
    // folder gets.
    EXPECT_EQ(LObj::GetSharedFilesFolder(L"/m/", L"P", L""), L"/srv/shared/P/");
    setenv("LOAM_SHARED_FILES", "/srv/shared/", 1);
    // With or without a trailing slash in the variable, one slash joins the parts.
    EXPECT_EQ(LObj::GetSharedFilesFolder(L"/m/", L"P", L""), L"/srv/shared/P/");
    LObj::Test::SetSharedFilesRoot(L"/test/root");
    EXPECT_EQ(LObj::GetSharedFilesFolder(L"/m/", L"P", L"s"), L"/test/root/P/s/");
    // The variable was still set beneath the override, so clearing the override brings it back.
    LObj::Test::ClearSharedFilesRoot();
    EXPECT_EQ(LObj::GetSharedFilesFolder(L"/m/", L"P", L""), L"/srv/shared/P/");
    unsetenv("LOAM_SHARED_FILES");
    EXPECT_EQ(LObj::GetSharedFilesFolder(L"/m/", L"P", L""), L"/m/SharedFiles/P/");
}

} // namespace
