/* The image-processing primitives the module names, with test hooks that force statuses. */
#pragma once
#include <stdint.h>

#define IPP_API __attribute__((visibility("default")))

typedef uint8_t Ipp8u;
typedef int16_t Ipp16s;
typedef float Ipp32f;
typedef int IppStatus;
typedef struct {
    int width;
    int height;
} IppiSize;

enum {
    ippStsNoErr = 0,
    ippStsNullPtrErr = -1,
    ippStsSizeErr = -2,
    ippStsStepErr = -3,
    ippStsBadArgErr = -4,
    ippStsMemAllocErr = -5
};

enum { kIppMask3x3 = 33, kIppType8u = 1, kIppType16s = 7, kIppBorderRepl = 1 };

#ifdef __cplusplus
extern "C" {
#endif

IPP_API IppStatus ippInit(void);
IPP_API IppStatus ippiColorToGray_8u_C3C1R(const Ipp8u* src, int srcStep, Ipp8u* dst, int dstStep, IppiSize roi,
    const Ipp32f coeffs[3]);
IPP_API IppStatus ippiFilterSobelNegVertBorderGetBufferSize(IppiSize roi, int mask, int srcType, int dstType,
    int channels, int* size);
IPP_API IppStatus ippiFilterSobelHorizBorderGetBufferSize(IppiSize roi, int mask, int srcType, int dstType,
    int channels, int* size);
IPP_API IppStatus ippiCannyGetSize(IppiSize roi, int* size);
IPP_API Ipp8u* ippsMalloc_8u(int len);
IPP_API Ipp16s* ippsMalloc_16s(int len);
IPP_API void ippsFree(void* p);
IPP_API IppStatus ippiFilterSobelNegVertBorder_8u16s_C1R(const Ipp8u* src, int srcStep, Ipp16s* dst, int dstStep,
    IppiSize roi, int mask, int borderType, Ipp8u borderValue, Ipp8u* buffer);
IPP_API IppStatus ippiFilterSobelHorizBorder_8u16s_C1R(const Ipp8u* src, int srcStep, Ipp16s* dst, int dstStep,
    IppiSize roi, int mask, int borderType, Ipp8u borderValue, Ipp8u* buffer);
IPP_API IppStatus ippiCanny_16s8u_C1R(Ipp16s* dx, int dxStep, Ipp16s* dy, int dyStep, Ipp8u* edges, int edgeStep,
    IppiSize roi, Ipp32f low, Ipp32f high, Ipp8u* buffer);

/* Test hooks, thread-safe.
 * ForceStatus: the next `calls` calls of `function` ("*" for all; calls -1 = until reset) return `status`.
 * A forced error writes no output; a forced warning does the work and then returns it. A named force
 * takes precedence over "*". The allocators give null for a forced error and ignore warnings;
 * ippsFree is never forced.
 * GetCallCount("*") gives the total over all functions. Reset clears forces, pending allocation
 * failures and call counts; live allocations stay counted, since those blocks still exist. */
IPP_API void ippStub_ForceStatus(const char* function, IppStatus status, int calls);
IPP_API void ippStub_FailNextAllocations(int n);
IPP_API int ippStub_GetCallCount(const char* function);
IPP_API int ippStub_GetLiveAllocations(void);
IPP_API void ippStub_Reset(void);
/* ForceRoad: the vector road of the primitives until reset: 0 the SSE2 baseline, 1 AVX2 (only where the
 * processor has it), -1 the process's own choice (AVX2 where the processor has it, unless the environment
 * holds TESSEL_SIMD=sse2). Returns 1 when AVX2 is now taken, else 0. Reset also ends a forced road. */
IPP_API int ippStub_ForceRoad(int road);

#ifdef __cplusplus
}
#endif
