// Paths of modules and files, and the shared-files folder.
#include <dlfcn.h>
#include <limits.h>
#include <mutex>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "loamobj/factory.h"
#include "loamobj/test_hooks.h"

namespace {

// The executable's handle: an opaque address that GetModuleFileNameW recognises.
char executableHandle;

// The lock guards both fields. A separate flag tells whether an override is in force.
struct CSharedRoot {
    std::mutex lock;
    bool set = false;
    LObj::CUnicodeString path;
};

CSharedRoot& SharedRoot()
{
    // Allocated once and not destroyed, so it stays usable by code that runs during process exit.
    static CSharedRoot* root = new CSharedRoot;
    return *root;
}

// Resolves symbolic links, so the path must exist; on failure the result is empty. The buffer
// comes from malloc inside realpath and is released here after the copy.
LObj::CUnicodeString RealPath(const char* path)
{
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) {
        return LObj::CUnicodeString();
    }
    const LObj::CUnicodeString result = LObj::CUnicodeString::FromUtf8(resolved);
    free(resolved);
    return result;
}

} // namespace

// Only a null name, meaning the executable, yields a handle; a lookup by module name gives null.
HINSTANCE GetModuleHandleW(const wchar_t* name)
{
    return name == nullptr ? static_cast<HINSTANCE>(&executableHandle) : nullptr;
}

namespace LObj {

namespace FileSystem {

// Apart from the executable's marker, a handle is taken as an address inside a loaded object,
// which dladdr maps back to that object's file.
CUnicodeString GetModuleFileNameW(HINSTANCE instance)
{
    if (instance == nullptr) {
        return CUnicodeString();
    }
    if (instance == static_cast<HINSTANCE>(&executableHandle)) {
        return RealPath("/proc/self/exe");
    }
    Dl_info info;
    if (dladdr(instance, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
        return CUnicodeString();
    }
    return RealPath(info.dli_fname);
}

// The slash is kept, so a file name can be appended directly: "/a/b.txt" gives "/a/", and "b.txt"
// gives an empty string.
CUnicodeString GetDrivePath(const CUnicodeString& path)
{
    const size_t slash = path.Str().rfind(L'/');
    return slash == std::wstring::npos ? CUnicodeString() : CUnicodeString(path.Str().substr(0, slash + 1));
}

// True just for a regular file that the process may read; folders fail S_ISREG, and the mode is
// ignored.
bool AccessFile(const CUnicodeString& path, uint32_t /*mode*/)
{
    const std::string utf8 = path.ToUtf8();
    struct stat status;
    return !utf8.empty() && stat(utf8.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(utf8.c_str(), R_OK) == 0;
}

CUnicodeString MakeFullPath(const CUnicodeString& path)
{
    std::wstring full = path.Str();
    if (full.empty() || full[0] != L'/') {
        std::vector<char> cwd(PATH_MAX + 1);
        if (getcwd(cwd.data(), cwd.size()) == nullptr) {
            // Without a current folder there is nothing to resolve against, so the path goes back
            // unchanged.
            return path;
        }
        full = CUnicodeString::FromUtf8(cwd.data()).Str() + L"/" + full;
    }
    // Lexical: "." and ".." segments go, symbolic links stay as they are.
    std::vector<std::wstring> segments;
    // The text starts with a slash here, so the first segment begins at 1. "/a/./b/../c" leaves
    // the segments a and c.
    size_t start = 1;
    while (start <= full.size()) {
        size_t end = full.find(L'/', start);
        if (end == std::wstring::npos) {
            end = full.size();
        }
        const std::wstring segment = full.substr(start, end - start);
        if (segment == L"..") {
            // A ".." at the root has nothing to remove and is ignored, so "/../a" becomes "/a".
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != L".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::wstring result;
    for (const std::wstring& segment : segments) {
        result += L"/" + segment;
    }
    // A trailing slash survives, and a path with no segments left becomes "/". An empty input
    // therefore gives the current folder with a slash at its end.
    if (result.empty() || full.back() == L'/') {
        result += L"/";
    }
    return CUnicodeString(result);
}

} // namespace FileSystem

// The root is the test override, else the environment variable, else a folder beside the module;
// an empty value passes the choice on. With moduleFolder "/opt/app/", name "Fonts" and no subName
// the last case gives "/opt/app/SharedFiles/Fonts/". Nothing is created on disk.
CUnicodeString GetSharedFilesFolder(const CUnicodeString& moduleFolder, const CUnicodeString& name,
    const CUnicodeString& subName)
{
    std::wstring root;
    {
        CSharedRoot& shared = SharedRoot();
        std::lock_guard<std::mutex> guard(shared.lock);
        if (shared.set) {
            root = shared.path.Str();
        }
    }
    if (root.empty()) {
        const char* variable = getenv("LOAM_SHARED_FILES");
        if (variable != nullptr && variable[0] != '\0') {
            root = CUnicodeString::FromUtf8(variable).Str();
        }
    }
    if (root.empty()) {
        // No separator is added, so moduleFolder has to end in a slash, as GetDrivePath returns
        // it.
        root = moduleFolder.Str() + L"SharedFiles";
    }
    if (root.back() != L'/') {
        root += L'/';
    }
    std::wstring folder = root + name.Str() + L"/";
    if (!subName.IsEmpty()) {
        folder += subName.Str() + L"/";
    }
    return CUnicodeString(folder);
}

namespace Test {

void SetSharedFilesRoot(const CUnicodeString& path)
{
    CSharedRoot& shared = SharedRoot();
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.set = true;
    shared.path = path;
}

void ClearSharedFilesRoot()
{
    CSharedRoot& shared = SharedRoot();
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.set = false;
    shared.path = CUnicodeString();
}

} // namespace Test

} // namespace LObj
