// The RGB-to-brightness fetcher of the conversion to gray.
#include "rgbtograyinvertedfetcher.h"
#include <ipp/ipp.h>
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// 3735, 19235 and 9798 over 32768 for blue, green and red: exact in single precision.
const Ipp32f BrightnessWeights[3] = { 0.113983154296875f, 0.587005615234375f, 0.29901123046875f };

} // namespace

CRGBToGrayInvertedFetcher::CRGBToGrayInvertedFetcher(const IImage* source)
{
    if (CheckedPointer(source)->GetColority() != C_RGB) {
        LObj::GenerateInternalError("rgbtograyinvertedfetcher", 20);
    }
    GetRGBReader(source, reader);
    const LObj::CPtr<IImageInfo> info = source->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    ippInit();
}

void CRGBToGrayInvertedFetcher::Fetch(int row, IGrayImageWriter* writer)
{
    if (row < 0 || row >= height) {
        LObj::GenerateInternalError("rgbtograyinvertedfetcher", 32);
        return;
    }
    const CRGBColor* source = reader->GetLine(row);
    CGrayColor* out = CheckedPointer(writer)->GetLineBuffer(row);
    const IppiSize size = { width, 1 };
    const IppStatus status = ippiColorToGray_8u_C3C1R(reinterpret_cast<const Ipp8u*>(source), 3 * width,
        reinterpret_cast<Ipp8u*>(out), width, size, BrightnessWeights);
    // Warnings too: a status other than success leaves the row to the fixed-point formula.
    if (status != ippStsNoErr) {
        for (int x = 0; x < width; ++x) {
            out[x].Value = static_cast<uint8_t>(255 - InkDensityOf(source[x].Blue, source[x].Green, source[x].Red));
        }
    }
    reader->ReleaseLine(row);
    writer->ReleaseLine(row);
}

} // namespace Image
