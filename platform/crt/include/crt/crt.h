// The C runtime's 15-bit random generator, per thread, and the Windows critical section.
// Module code draws only through crt_rand/crt_srand.
#pragma once
#include <pthread.h>
#include <stdint.h>

#define CRT_API __attribute__((visibility("default")))
#define CRT_RAND_MAX 32767

extern "C" {
CRT_API int crt_rand(void);
CRT_API void crt_srand(unsigned seed);

// A recursive mutex, as on Windows. Using a section that was never initialised, or was deleted,
// prints a message and aborts: it is a programming error, and this layer sits below the error reports.
typedef struct CRITICAL_SECTION {
    pthread_mutex_t Mutex;
    uint32_t State;
} CRITICAL_SECTION;

CRT_API void InitializeCriticalSection(CRITICAL_SECTION* section);
CRT_API void EnterCriticalSection(CRITICAL_SECTION* section);
CRT_API void LeaveCriticalSection(CRITICAL_SECTION* section);
CRT_API void DeleteCriticalSection(CRITICAL_SECTION* section);
}
