// The inverted colour planes of an RGB image, split and merged row by row through readers and writers, 16 pixels
// a step.
#include "colorcomponentsmerger.h"
#include "bgrlanes.h"
#include "objectmodel.h"

namespace Image {

namespace {

// Takes an RGB image apart into complemented gray planes and puts such planes together again. The
// image functions check the sizes, then walk the rows through readers and writers, leaving the
// pixel work to the two row functions. ProcessInvertedPlanes joins both directions around a
// caller's function. Planes run red, green, blue while the pixel bytes run blue, green, red, and
// split and merge must keep the same mapping. Complementing twice restores a byte, which is why
// one operation serves both ways.
void SizeOf(const IImage* image, int& width, int& height)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    if (info == nullptr) {
        LObj::GenerateInternalError("colorcomponentsmerger", 20);
    }
    width = info->GetWidth();
    height = info->GetHeight();
}

// Each plane must be gray and at least as large as the RGB image.
void CheckPlanes(const IImage* const (&planes)[3], int width, int height)
{
    for (const IImage* plane : planes) {
        int w = 0, h = 0;
        // SizeOf passes the pointer through CheckedPointer before GetColority is called on it.
        SizeOf(plane, w, h);
        if (plane->GetColority() != C_Gray) {
            LObj::GenerateInternalError("colorcomponentsmerger", 31);
        }
        // Larger planes are accepted: with a 100 x 50 image and a 120 x 60 plane, only the top
        // left 100 x 50 pixels take part.
        if (w < width || h < height) {
            LObj::GenerateInternalError("colorcomponentsmerger", 34);
        }
    }
}

} // namespace

// Whole groups of 16 pixels go through the vector loop and the rest through the plain one: a width
// of 35 takes two steps and then 3 single pixels. Both loops must give the same bytes.
void SplitRGBRowToInvertedPlanes(const CRGBColor* source, int width, uint8_t* plane1, uint8_t* plane2, uint8_t* plane3)
{
    const uint8_t* bytes = &source->Blue;
    // Exclusive or with all ones turns each byte v into 255 - v, so 200 becomes 55.
    const __m128i ones = _mm_set1_epi8(-1);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m128i blue, green, red;
        LoadBGR16(bytes + 3 * x, blue, green, red);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane1 + x), _mm_xor_si128(red, ones));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane2 + x), _mm_xor_si128(green, ones));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane3 + x), _mm_xor_si128(blue, ones));
    }
    for (; x < width; ++x) {
        // The complement is computed as an int, and the cast keeps its low byte: ~200 is -201,
        // stored as 55.
        plane3[x] = static_cast<uint8_t>(~bytes[3 * x]);
        plane2[x] = static_cast<uint8_t>(~bytes[3 * x + 1]);
        plane1[x] = static_cast<uint8_t>(~bytes[3 * x + 2]);
    }
}

// The exact reverse of SplitRGBRowToInvertedPlanes, with the same division into groups of 16 and a
// remainder.
void MergeInvertedRowsToRGB(const uint8_t* plane1, const uint8_t* plane2, const uint8_t* plane3, int width,
    CRGBColor* target)
{
    uint8_t* bytes = reinterpret_cast<uint8_t*>(target);
    const __m128i ones = _mm_set1_epi8(-1);
    int x = 0;
    // The bound keeps each 16-byte load inside the first width bytes of a plane's row.
    for (; x + 16 <= width; x += 16) {
        const __m128i red = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane1 + x)), ones);
        const __m128i green = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane2 + x)), ones);
        const __m128i blue = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(plane3 + x)), ones);
        StoreBGR16(blue, green, red, bytes + 3 * x);
    }
    for (; x < width; ++x) {
        bytes[3 * x] = static_cast<uint8_t>(~plane3[x]);
        bytes[3 * x + 1] = static_cast<uint8_t>(~plane2[x]);
        bytes[3 * x + 2] = static_cast<uint8_t>(~plane1[x]);
    }
}

void SplitRGBToInvertedPlanes(const IImage* rgb, IImage* plane1, IImage* plane2, IImage* plane3)
{
    int width = 0, height = 0;
    SizeOf(rgb, width, height);
    CheckPlanes({ plane1, plane2, plane3 }, width, height);
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(rgb);
    const LObj::CPtr<IGrayImageWriter> writers[3] = { GetGrayWriter(plane1), GetGrayWriter(plane2),
        GetGrayWriter(plane3) };
    // Every line taken for a row is released before the next row starts, so one line per image is
    // held at a time.
    for (int y = 0; y < height; ++y) {
        const CRGBColor* source = reader->GetLine(y);
        SplitRGBRowToInvertedPlanes(source, width, &writers[0]->GetLineBuffer(y)->Value,
            &writers[1]->GetLineBuffer(y)->Value, &writers[2]->GetLineBuffer(y)->Value);
        reader->ReleaseLine(y);
        for (const LObj::CPtr<IGrayImageWriter>& writer : writers) {
            writer->ReleaseLine(y);
        }
    }
}

// The size comes from the target, so rgb must already exist with its final dimensions; its pixels
// are overwritten in full.
void MergeInvertedPlanesToRGB(IImage* rgb, const IImage* plane1, const IImage* plane2, const IImage* plane3)
{
    int width = 0, height = 0;
    SizeOf(rgb, width, height);
    CheckPlanes({ plane1, plane2, plane3 }, width, height);
    const LObj::CPtr<IGrayImageReader> readers[3] = { GetGrayReader(plane1), GetGrayReader(plane2),
        GetGrayReader(plane3) };
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(rgb);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p1 = &readers[0]->GetLine(y)->Value;
        const uint8_t* p2 = &readers[1]->GetLine(y)->Value;
        const uint8_t* p3 = &readers[2]->GetLine(y)->Value;
        MergeInvertedRowsToRGB(p1, p2, p3, width, writer->GetLineBuffer(y));
        for (const LObj::CPtr<IGrayImageReader>& reader : readers) {
            reader->ReleaseLine(y);
        }
        writer->ReleaseLine(y);
    }
}

// The source itself is left unchanged. process runs once for a gray image, otherwise three times,
// for the red, green and blue planes in that order, which matters if it keeps state between calls.
LObj::CPtr<IImage> ProcessInvertedPlanes(const IImage* image, const std::function<void(IImage* plane)>& process)
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    // Gray values are already ink density, so they need no inversion.
    if (image->GetColority() == C_Gray) {
        LObj::CPtr<IImage> copy = services->CreateWritableCopy(image, 4);
        process(copy.Ptr());
        return copy;
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    // The merge writes every pixel: the result needs no copy of the source.
    LObj::CPtr<IImage> result = services->CreateWritableRGBImage(info.Ptr(), 4);
    LObj::CPtr<IImage> planes[3];
    for (LObj::CPtr<IImage>& plane : planes) {
        plane = services->CreateWritableGrayImage(info.Ptr(), 4);
    }
    SplitRGBToInvertedPlanes(image, planes[0].Ptr(), planes[1].Ptr(), planes[2].Ptr());
    for (LObj::CPtr<IImage>& plane : planes) {
        process(plane.Ptr());
    }
    // The merge checks the planes again, so process must leave each one gray and no smaller than
    // the image.
    MergeInvertedPlanesToRGB(result.Ptr(), planes[0].Ptr(), planes[1].Ptr(), planes[2].Ptr());
    return result;
}

} // namespace Image
