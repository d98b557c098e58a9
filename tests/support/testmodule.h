// The module under test as the module tests reach it: libtessel.so beside the test program, loaded through the
// framework's loader once for the whole process and kept loaded.
#pragma once
#include <string>
#include <loamobj/loamobj.h>

namespace TestSupport {

// The folder of the running test program, with a trailing '/'; the module and the host are built there too.
std::string ProgramFolder();
LObj::CUnicodeString TesselModulePath();
// The module's handle: loaded on the first call and never unloaded; null when it would not load.
HINSTANCE TesselModule();
// For a fixture's SetUp: loads the module if need be; a module that would not load fails the test.
void LoadTessel();

} // namespace TestSupport
