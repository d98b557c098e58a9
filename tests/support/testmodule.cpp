// The module under test, loaded once per process from the test program's folder.
#include "testmodule.h"
#include <gtest/gtest.h>

namespace TestSupport {

std::string ProgramFolder()
{
    return LObj::FileSystem::GetDrivePath(LObj::FileSystem::GetModuleFileNameW(GetModuleHandleW(nullptr))).ToUtf8();
}

LObj::CUnicodeString TesselModulePath()
{
    return LObj::CUnicodeString::FromUtf8(ProgramFolder() + "libtessel.so");
}

HINSTANCE TesselModule()
{
    // Never unloaded, so that objects made from it stay valid to the end of the process.
    static const HINSTANCE module = LObj::LoadModule(TesselModulePath());
    return module;
}

void LoadTessel()
{
    ASSERT_NE(TesselModule(), nullptr) << "libtessel.so would not load from " << ProgramFolder();
}

} // namespace TestSupport
