// The C runtime's 15-bit random generator, per thread; module code draws only through these.
#pragma once

#define CRT_API __attribute__((visibility("default")))
#define CRT_RAND_MAX 32767

extern "C" {
CRT_API int crt_rand(void);
CRT_API void crt_srand(unsigned seed);
}
