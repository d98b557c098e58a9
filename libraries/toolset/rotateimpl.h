// Rotation by a rational number of degrees in Q15 fixed point (32768 = 1): the rotated size, the shared set-up
// (size limits, cosine and sine, the source position of the result's first pixel, the result's info), and the
// gray row fetcher that samples the source bilinearly, paper white outside it.
#pragma once
#include "objectmodel.h"
#include "pixeltraits.h"

namespace Image {

CSize ComputeRotatedSize(CSize size, const LObj::rational& angle);
// Cosine and sine of the angle in Q15, rounded half away from zero.
void RotationCosSin(const LObj::rational& angle, int32_t& c, int32_t& s);

class CRotateImplBase {
public:
    CRotateImplBase(const IImage* source, const LObj::rational& angle);
    const IImageInfo* GetResultImageInfo() const { return resultInfo.Ptr(); }
    // The origin in Q15: the source position of result pixel (0, 0). Taken in 64 bits: it passes 32 bits for
    // large sides at some angles.
    int64_t GetOriginX() const { return x0; }
    int64_t GetOriginY() const { return y0; }

protected:
    LObj::CPtr<const IImage> sourceImage;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int32_t c = 32768;
    int32_t s = 0;
    int64_t x0 = 0;
    int64_t y0 = 0;
    int resultWidth = 0;
    int resultHeight = 0;
    int rowsPerStrip = 1;
    LObj::CPtr<IImageInfo> resultInfo;
};

template <class TColor> class CRotateImpl : public CPixelTraits<TColor>::Fetcher, public CRotateImplBase {
public:
    CRotateImpl(const IImage* source, const LObj::rational& angle);
    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override;

private:
    TColor background{};
};

typedef CRotateImpl<CGrayColor> CRotateGrayImpl;
extern template class CRotateImpl<CGrayColor>;

} // namespace Image
