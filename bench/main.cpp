// The side-by-side benchmark program: loads the module from the program's own folder, then checks,
// times and reports every comparison (benchcommon.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <loamobj/loamobj.h>
#include "benchcommon.h"

int main(int argc, char** argv)
{
    // The module and the primitives read their road from the environment on first use.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--road=", 7) == 0) {
            setenv("TESSEL_SIMD", argv[i] + 7, 1);
        }
    }
    const std::wstring program = LObj::FileSystem::GetModuleFileNameW(GetModuleHandleW(nullptr)).Str();
    const std::wstring folder = program.substr(0, program.find_last_of(L'/') + 1);
    const HINSTANCE module = LObj::LoadModule(LObj::CUnicodeString(folder + L"libtessel.so"));
    if (module == nullptr) {
        std::fprintf(stderr, "tessel_bench: cannot load %ls\n", (folder + L"libtessel.so").c_str());
        return 1;
    }
    // The module stays loaded until the process ends: comparisons may keep its objects in statics.
    return Bench::RunAll(argc, argv);
}
