// Windows-style names and the export marker shared by the framework and its modules.
#pragma once
#include <cstdint>

#define LOAM_API __attribute__((visibility("default")))

typedef void* HINSTANCE;
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

enum { DLL_PROCESS_DETACH = 0, DLL_PROCESS_ATTACH = 1, DLL_THREAD_ATTACH = 2, DLL_THREAD_DETACH = 3 };

// The executable's handle when name is null; named lookups give null.
extern "C" LOAM_API HINSTANCE GetModuleHandleW(const wchar_t* name);
