// The conversion fetchers between bitonal, gray and RGB images, whole strips at a time.
#include "toolset/convertimageformatimpl.h"
#include <cstring>
#include <vector>
#include <emmintrin.h>
#include "toolset/avx2rows.h"
#include "toolset/simdroad.h"

namespace Image {

namespace {

// Produces converted rows on demand for the pairs of RGB, gray and bitonal images. Each
// constructor checks the source's colority and derives the strip height from the width; Fetch then
// gives FetchStrip a function that converts one row. Both conversions to bitonal end in
// EncodeInkRow, the RGB one after computing a row of ink first. Both conversions from bitonal use
// DecodeLine and differ in the bytes for run and gap. Row functions with bitonal output return the
// position behind what they wrote, since such lines vary in length.
const char* const File = "convertimageformatimpl";

// line is the number reported with File, so it tells which constructor refused the source.
void CheckColority(const IImage* source, int colority, int line)
{
    if (source->GetColority() != colority) {
        LObj::GenerateInternalError(File, line);
    }
}

// A bitonal line as pixels: run bytes under the runs, gap bytes elsewhere; every run must follow the
// previous one and lie inside the row (else the internal error at line).
template <class TColor> void DecodeLine(const int16_t* line, TColor* outRow, int width, uint8_t runByte,
    uint8_t gapByte, int errorLine)
{
    // Filling by bytes works for RGB too, because black and white have three equal bytes.
    const size_t pixelBytes = sizeof(TColor);
    uint8_t* out = reinterpret_cast<uint8_t*>(outRow);
    int x = 0;
    for (; line[0] != RLE_END; line += 2) {
        const int start = line[0];
        const int end = line[1];
        // This must precede the fills: a negative difference would become a huge size. A run may
        // start exactly where the last one ended. For width 10 and a run 3 to 6, pixels 0 to 2 and
        // 6 to 9 get the gap byte.
        if (start < x || start >= end || end > width) {
            LObj::Detail::FailInternal(File, errorLine);
        }
        std::memset(out + x * pixelBytes, gapByte, (start - x) * pixelBytes);
        std::memset(out + start * pixelBytes, runByte, (end - start) * pixelBytes);
        x = end;
    }
    std::memset(out + x * pixelBytes, gapByte, (width - x) * pixelBytes);
}

} // namespace

// The three weights add up to 32768, so a pixel with equal components v gives exactly 255 - v.
// Pure red gives a brightness of 76 and so an ink of 179.
void ConvertRGBRowToInk(const CRGBColor* source, CGrayColor* out, int width)
{
    for (int x = 0; x < width; ++x) {
        out[x].Value = InkDensityOf(source[x].Blue, source[x].Green, source[x].Red);
    }
}

// Run ends are exclusive: ink 0, 200, 200, 0 at threshold 128 gives 1, 3 and the terminator.
// Alternating pixels need the most room: width 5 can give three runs, 8 values with the
// terminator.
int16_t* EncodeInkRowScalar(const CGrayColor* ink, int16_t* out, int width, uint8_t threshold)
{
    int x = 0;
    while (x < width) {
        if (ink[x].Value < threshold) {
            ++x;
            continue;
        }
        *out++ = static_cast<int16_t>(x);
        while (x < width && ink[x].Value >= threshold) {
            ++x;
        }
        *out++ = static_cast<int16_t>(x);
    }
    out[0] = RLE_END;
    out[1] = -1;
    return out + 2;
}

int16_t* EncodeInkRow(const CGrayColor* ink, int16_t* out, int width, uint8_t threshold)
{
    // Sixteen pixels at a time: a bit per pixel (black where max(ink, t) == ink), and every bit that
    // differs from its left neighbour is a run boundary. Boundaries alternate start, end.
    const uint8_t* bytes = &ink[0].Value;
    // SSE2 has no unsigned byte comparison, hence the detour through the unsigned maximum.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    // Colour of the pixel just left of x, carried through all the loops. It starts white, so a
    // black first pixel opens a run at 0.
    unsigned previous = 0;
    // On the AVX2 road its 32-pixel steps first, then at most one of 16 here.
    int x = Simd::UseAvx2() ? EncodeInkRowAvx2(bytes, out, width, threshold, previous) : 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + x));
        const unsigned black = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, limit), v)));
        // With pixels 2 and 3 black, black is 0x0C and its shifted copy 0x18; they differ in bits
        // 2 and 4, the run's start and end. The mask drops bit 16, which belongs to the next step
        // and reaches it through previous.
        unsigned boundaries = (black ^ ((black << 1) | previous)) & 0xFFFFu;
        previous = black >> 15;
        while (boundaries != 0) {
            *out++ = static_cast<int16_t>(x + __builtin_ctz(boundaries));
            // Clears the lowest set bit, so boundaries come out from left to right.
            boundaries &= boundaries - 1;
        }
    }
    for (; x < width; ++x) {
        const unsigned black = bytes[x] >= threshold ? 1u : 0u;
        if (black != previous) {
            *out++ = static_cast<int16_t>(x);
            previous = black;
        }
    }
    // A run touching the right edge has no white pixel after it to mark its end, so it is closed
    // at width.
    if (previous != 0) {
        *out++ = static_cast<int16_t>(width);
    }
    out[0] = RLE_END;
    out[1] = -1;
    return out + 2;
}

CConvertFormatImplBase::CConvertFormatImplBase(const IImage* source) : CSimpleTransformationBase(CheckedSource(source, File, 29))
{
}

CConvertRGBToGrayImpl::CConvertRGBToGrayImpl(const IImage* source) : CConvertFormatImplBase(source)
{
    CheckColority(source, C_RGB, 47);
    // The width is set by the base, so the strip height can only be derived in the body.
    rowsPerStrip = GrayStripRows(width);
}

void CConvertRGBToGrayImpl::Fetch(int row, IGrayImageWriter* writer)
{
    FetchStrip<IRGBImageReader>(row, writer, File, 55, [this](const CRGBColor* rgb, CGrayColor* out, int) {
        ConvertRGBRowToInk(rgb, out, width);
    });
}

CConvertRGBToRLEImpl::CConvertRGBToRLEImpl(const IImage* source) : CConvertFormatImplBase(source)
{
    CheckColority(source, C_RGB, 81);
    rowsPerStrip = RLEStripRows(width);
}

void CConvertRGBToRLEImpl::Fetch(int row, IRLEImageWriter* writer)
{
    // Scratch for one row, overwritten by each row of the strip and local to the call, so separate
    // fetches do not share it.
    std::vector<CGrayColor> ink(static_cast<size_t>(width));
    FetchStrip<IRGBImageReader>(row, writer, File, 89, [&](const CRGBColor* rgb, int16_t* out, int) {
        ConvertRGBRowToInk(rgb, ink.data(), width);
        return EncodeInkRow(ink.data(), out, width, threshold);
    });
}

CConvertGrayToRGBImpl::CConvertGrayToRGBImpl(const IImage* source) : CConvertFormatImplBase(source)
{
    CheckColority(source, C_Gray, 249);
    rowsPerStrip = RGBStripRows(width);
}

void CConvertGrayToRGBImpl::Fetch(int row, IRGBImageWriter* writer)
{
    FetchStrip<IGrayImageReader>(row, writer, File, 257, [this](const CGrayColor* gray, CRGBColor* out, int) {
        for (int x = 0; x < width; ++x) {
            // Ink 0 becomes 255, white. With three equal components, ConvertRGBRowToInk gives the
            // same gray value back.
            const uint8_t brightness = static_cast<uint8_t>(255 - gray[x].Value);
            out[x] = CRGBColor{ brightness, brightness, brightness };
        }
    });
}

CConvertGrayToRLEImpl::CConvertGrayToRLEImpl(const IImage* source) : CConvertFormatImplBase(source)
{
    CheckColority(source, C_Gray, 281);
    if (width < 1) {
        LObj::GenerateInternalError(File, 282);
    }
    rowsPerStrip = RLEStripRows(width);
}

void CConvertGrayToRLEImpl::Fetch(int row, IRLEImageWriter* writer)
{
    // The return keeps a null writer from reaching FetchStrip even if the error call comes back.
    if (writer == nullptr) {
        LObj::GenerateInternalError(File, 289);
        return;
    }
    FetchStrip<IGrayImageReader>(row, writer, File, 289, [this](const CGrayColor* gray, int16_t* out, int) {
        return EncodeInkRow(gray, out, width, threshold);
    });
}

CConvertRLEToRGBImpl::CConvertRLEToRGBImpl(const IImage* source) : CConvertFormatImplBase(source)
{
    CheckColority(source, C_BW, 372);
    rowsPerStrip = RGBStripRows(width);
}

void CConvertRLEToRGBImpl::Fetch(int row, IRGBImageWriter* writer)
{
    FetchStrip<IRLEImageReader>(row, writer, File, 380, [this](const int16_t* line, CRGBColor* out, int) {
        // RGB bytes are brightness, so black runs are 0 and gaps 255.
        DecodeLine(line, out, width, 0, 255, 390);
    });
}

CConvertRLEToGrayImpl::CConvertRLEToGrayImpl(const IImage* source) : CConvertFormatImplBase(source)
{
    CheckColority(source, C_BW, 420);
    rowsPerStrip = GrayStripRows(width);
}

void CConvertRLEToGrayImpl::Fetch(int row, IGrayImageWriter* writer)
{
    FetchStrip<IRLEImageReader>(row, writer, File, 428, [this](const int16_t* line, CGrayColor* out, int) {
        // Gray is ink, so the two bytes are the reverse of the RGB case: 255 under the runs, 0
        // elsewhere.
        DecodeLine(line, out, width, 255, 0, 440);
    });
}

} // namespace Image
