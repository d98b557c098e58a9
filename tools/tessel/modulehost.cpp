// Loading the image core and the module beside the host.
#include "modulehost.h"
#include <dlfcn.h>
#include <algorithm>
#include <loamobj/test_hooks.h>

namespace Host {

namespace {

LObj::CUnicodeString HostFolder()
{
    return LObj::FileSystem::GetDrivePath(LObj::FileSystem::GetModuleFileNameW(GetModuleHandleW(nullptr)));
}

HINSTANCE Load(const LObj::CUnicodeString& path)
{
    const HINSTANCE instance = LObj::LoadModule(path);
    if (instance == nullptr) {
        throw CHostError("cannot load \"" + path.ToUtf8() + "\"");
    }
    return instance;
}

} // namespace

CModuleHost::CModuleHost()
{
    const LObj::CUnicodeString folder = HostFolder();
    // The image core and the machine-learning library first, so that the names the module adds can be told from
    // theirs.
    imageCore = Load(folder + L"libgesso.so");
    machineLearning = dlopen((folder + L"libloamml.so").ToUtf8().c_str(), RTLD_NOW | RTLD_GLOBAL);
    const std::vector<LObj::CUnicodeString> before = LObj::Test::GetRegisteredNames();
    try {
        module = Load(folder + L"libtessel.so");
    } catch (...) {
        if (machineLearning != nullptr) {
            dlclose(machineLearning);
        }
        LObj::UnloadModule(imageCore);
        throw;
    }
    for (const LObj::CUnicodeString& name : LObj::Test::GetRegisteredNames()) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            moduleNames.push_back(name);
        }
    }
}

CModuleHost::~CModuleHost()
{
    LObj::UnloadModule(module);
    if (machineLearning != nullptr) {
        dlclose(machineLearning);
    }
    LObj::UnloadModule(imageCore);
}

} // namespace Host
