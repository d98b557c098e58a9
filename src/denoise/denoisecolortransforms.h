// The denoise family's colour planes: an RGB image split into luma Y and the colour differences Cb and Cr
// (12-bit fixed point, Cb and Cr centred on 127.5), and three such planes merged back through 65,536-entry tables.
#pragma once
#include <cstdint>
#include <vector>
#include "tesselapi.h"

namespace Image {

class CYCbCrPlanes {
public:
    LObj::CPtr<IImage> GetY() const { return y; }
    LObj::CPtr<IImage> GetCb() const { return cb; }
    LObj::CPtr<IImage> GetCr() const { return cr; }
    void Set(const LObj::CPtr<IImage>& newY, const LObj::CPtr<IImage>& newCb, const LObj::CPtr<IImage>& newCr);

private:
    // Released Cr, Cb, Y.
    LObj::CPtr<IImage> y, cb, cr;
};

// Three writable gray images of the image's size and resolution; the image must be RGB.
void SplitRGBToYCbCrPlanes(CYCbCrPlanes& planes, const IImage* image);

// One row of the split, for the planes and for tests.
void SplitRGBRowToYCbCr(const CRGBColor* source, int width, uint8_t* y, uint8_t* cb, uint8_t* cr);

class CYCbCrToRGBConverter {
public:
    // The result takes the source's description when one is given.
    explicit CYCbCrToRGBConverter(const IImageInfo* sourceInfo = nullptr) : sourceInfo(sourceInfo) {}
    void BuildTables();
    void MergePlanes(const IImage* y, const IImage* cb, const IImage* cr);
    LObj::CPtr<IImage> GetResult() const { return result; }
    // One row of the merge, after BuildTables.
    void MergeRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, CRGBColor* target) const;

private:
    LObj::CPtr<const IImageInfo> sourceInfo;
    LObj::CPtr<IImage> result;
    std::vector<uint8_t> red;         // Y * 256 + Cr
    std::vector<uint8_t> blue;        // Y * 256 + Cb
    std::vector<int16_t> greenShift;  // Cb * 256 + Cr
    std::vector<uint8_t> greenClamp;  // 768 entries, clamp(i - 256, 0, 255)
};

} // namespace Image
