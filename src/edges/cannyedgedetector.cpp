// The Canny edge detector, registered as "Image.CannyEdgeDetector". Five blocks of the primitives'
// allocator, each of the image's size, are held for the call and given back however it ends.
#include "cannyedgedetector.h"
#include <algorithm>
#include <cstring>
#include <ipp/ipp.h>
#include "frame/registration.h"
#include "icannyedgedetectionparams.h"
#include "toolset/bitonallinescratch.h"
#include "toolset/convertimageformatimpl.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// The blocks of one call, freed in the order source, x derivative, y derivative, edges, work buffer.
struct CIppBlocks {
    // All five start as null, because a check that fails halfway through DetectEdges destroys the
    // struct with the later blocks not yet allocated.
    Ipp8u* Source = nullptr;
    Ipp16s* Dx = nullptr;
    Ipp16s* Dy = nullptr;
    Ipp8u* Edges = nullptr;
    Ipp8u* Work = nullptr;

    CIppBlocks() = default;
    // A copy would hold the same five pointers and free each block a second time.
    CIppBlocks(const CIppBlocks&) = delete;
    CIppBlocks& operator=(const CIppBlocks&) = delete;
    ~CIppBlocks()
    {
        ippsFree(Source);
        ippsFree(Dx);
        ippsFree(Dy);
        ippsFree(Edges);
        ippsFree(Work);
    }
};

// Turns a failed condition into an internal error. The number is chosen by the caller and tells
// the checks apart, so each call passes its own.
void Require(bool condition, int line)
{
    if (!condition) {
        LObj::GenerateInternalError("cannyedgedetector", line);
    }
}

} // namespace

void CCannyEdgeDetector::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    Require(image != nullptr, 26);
    // The conversion receives the converters too and runs before this step appends its own, so the
    // two are offered in the order in which the image passes through them.
    const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(image, converters);
    AppendConverter(converters, this, image, params);
    const ICannyEdgeDetectionParams* thresholds = CheckCast<ICannyEdgeDetectionParams>(params);
    DetectEdges(result, gray.Ptr(), thresholds);
}

// Lays the gray image out as one packed buffer, derives it in x and y, lets the primitives pick
// the edges and encodes their byte mask as a bitonal image.
void CCannyEdgeDetector::DetectEdges(LObj::CPtr<IImage>& result, const IImage* grayImage,
    const ICannyEdgeDetectionParams* params)
{
    Require(CheckedPointer(grayImage)->GetColority() == C_Gray, 116);
    const LObj::CPtr<IImageInfo> info = grayImage->GetImageInfo();
    const int w = CheckedPointer(info.Ptr())->GetWidth();
    const int h = info->GetHeight();
    const IppiSize roi = { w, h };
    // Sides stay below 32767, so the pixel count fits an int.
    const int pixels = w * h;
    int sobelX = 0;
    int sobelY = 0;
    int canny = 0;
    // The primitives report warnings as positive statuses and errors as negative ones; comparing
    // with 0 makes both fatal.
    Require(ippiFilterSobelNegVertBorderGetBufferSize(roi, kIppMask3x3, kIppType8u, kIppType16s, 1, &sobelX) == 0, 125);
    Require(ippiFilterSobelHorizBorderGetBufferSize(roi, kIppMask3x3, kIppType8u, kIppType16s, 1, &sobelY) == 0, 130);
    Require(ippiCannyGetSize(roi, &canny) == 0, 135);
    CIppBlocks blocks;
    // The three filters run one after another and keep nothing in the work buffer between calls,
    // so one block of the largest size serves them all: needs of 4000, 5000 and 3000 bytes give
    // 5000.
    blocks.Work = ippsMalloc_8u(std::max(sobelX, std::max(sobelY, canny)));
    Require(blocks.Work != nullptr, 140);
    blocks.Source = ippsMalloc_8u(pixels);
    Require(blocks.Source != nullptr, 143);
    CopyImageToBuffer(grayImage, blocks.Source);
    // A 3 x 3 Sobel sum of bytes reaches 4 * 255 = 1020 on either side of zero, hence signed
    // 16-bit values.
    blocks.Dx = ippsMalloc_16s(pixels);
    Require(blocks.Dx != nullptr, 147);
    // Steps are in bytes: for a width of 100 the source advances 100 per row and the derivative
    // 200. The replicated border supplies the neighbours outside the image, so the buffer needs no
    // margin.
    Require(ippiFilterSobelNegVertBorder_8u16s_C1R(blocks.Source, w, blocks.Dx, 2 * w, roi, kIppMask3x3,
                kIppBorderRepl, 0, blocks.Work) == 0, 154);
    blocks.Dy = ippsMalloc_16s(pixels);
    Require(blocks.Dy != nullptr, 157);
    Require(ippiFilterSobelHorizBorder_8u16s_C1R(blocks.Source, w, blocks.Dy, 2 * w, roi, kIppMask3x3,
                kIppBorderRepl, 0, blocks.Work) == 0, 163);
    blocks.Edges = ippsMalloc_8u(pixels);
    Require(blocks.Edges != nullptr, 166);
    const float low = static_cast<float>(CheckedPointer(params)->GetLowThreshold());
    const float high = static_cast<float>(params->GetHighThreshold());
    // Compared after narrowing to float, as the primitives will see them. Equal thresholds, a low
    // one of 0 and values that are not numbers all fail here.
    Require(0.0f < low && low < high, 170);
    Require(ippiCanny_16s8u_C1R(blocks.Dx, 2 * w, blocks.Dy, 2 * w, blocks.Edges, w, roi, low, high, blocks.Work) == 0,
        177);
    EdgesToBitonal(result, blocks.Edges, info.Ptr());
}

// The buffer must hold width * height bytes. Rows are packed without padding, which is what lets
// DetectEdges pass the plain width as the step.
void CCannyEdgeDetector::CopyImageToBuffer(const IImage* grayImage, uint8_t* buffer)
{
    const LObj::CPtr<IImageInfo> info = grayImage->GetImageInfo();
    const int w = info->GetWidth();
    const int h = info->GetHeight();
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(grayImage);
    for (int y = 0; y < h; ++y) {
        std::memcpy(buffer + static_cast<size_t>(y) * w, reader->GetLine(y), static_cast<size_t>(w));
        reader->ReleaseLine(y);
    }
}

void CCannyEdgeDetector::EdgesToBitonal(LObj::CPtr<IImage>& result, const uint8_t* edges, const IImageInfo* imageInfo)
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    LObj::CPtr<IImage> target = services->CreateWritableBWImage(imageInfo);
    const LObj::CPtr<IRLEImageWriter> writer = GetRLEWriter(target.Ptr());
    const int w = imageInfo->GetWidth();
    const int h = imageInfo->GetHeight();
    const CBitonalLineScratch scratch(2 * static_cast<size_t>(MaxRLELineWords(w)));
    int16_t* line = scratch.Data();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const CGrayColor*>(edges + static_cast<size_t>(y) * w);
        // EncodeInkRow returns the end of what it wrote, so the difference is the row's length in
        // 16-bit words. The scratch line is overwritten for every row.
        writer->PutLine(y, line, static_cast<int>(EncodeInkRow(row, line, w, 1) - line));
    }
    // Assigned last, so the caller's pointer keeps its former image until every row has been
    // written.
    result = target;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CCannyEdgeDetector)
