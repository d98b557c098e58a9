// Deriche's second-order recursive Gaussian in fixed point (coefficients scaled by 2048) for gray and RGB
// images: a row pass, the same pass over a transposed copy, and a lazy transposition back.
// Bitonal images come back as themselves.
#pragma once
#include <cstdint>
#include "tesselapi.h"
#include "common/keepgeometry.h"

namespace Image {

// Holds one element inside and moves to the framework's heap when more are needed; never shrinks.
template <class T> class CGrowingBuffer {
public:
    CGrowingBuffer() = default;
    ~CGrowingBuffer()
    {
        if (data != &inside) {
            LObj::doFree(data);
        }
    }
    CGrowingBuffer(const CGrowingBuffer&) = delete;
    CGrowingBuffer& operator=(const CGrowingBuffer&) = delete;

    // Room for count elements; the old contents are not kept.
    T* Reserve(int count);

private:
    T inside{};
    T* data = &inside;
    int capacity = 1;
};

// A 16-byte unit of the lanes' work memory.
struct alignas(16) CLaneBlock {
    uint8_t Bytes[16];
};

// The fixed-point coefficients (scaled by 2048) of one sigma.
struct CIntegerGaussCoefficients {
    int32_t A0 = 0, A1 = 0, A2 = 0, A3 = 0, B1 = 0, B2 = 0, C1 = 0, C2 = 0;
};

// One row of channels interleaved samples (gray 1, RGB 3) smoothed in place; causal has room for the row.
template <int Channels>
void SmoothIntegerRow(const CIntegerGaussCoefficients& k, uint8_t* row, int width, int64_t* causal);

// One object serves one call at a time: the coefficients and work buffers of the call are its fields.
class CGaussSmoothingIntegerCalculationsTransformer : public CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) override;

    // Internal error unless sigma >= 1 and every coefficient is a finite float within the int32 range.
    void InitCoefficients(double sigma);
    void Smooth(LObj::CPtr<IImage>& result, const IImage* image);
    const CIntegerGaussCoefficients& Coefficients() const { return coefficients; }

private:
    template <int Channels> void RowPass(IImage* image, int64_t* causal);

    CIntegerGaussCoefficients coefficients;
    // The causal outputs of a row, three per pixel for RGB. Kept wide: see SmoothIntegerRow.
    CGrowingBuffer<int64_t[3]> rgbBuffer;
    CGrowingBuffer<int64_t> grayBuffer;
    // Eight rows at a time where the coefficients allow (integergausslanes).
    CGrowingBuffer<CLaneBlock> laneBuffer;
};

} // namespace Image
