// Rows between files and images: file samples hold brightness and R, G, B; gray memory holds ink
// density and colour memory B, G, R; a bitonal file's ink bits become the line's black runs.
#include <cstring>
#include <loamobj/factory.h>
#include "gessoerror.h"
#include "imagefilecommon.h"

namespace Image {
namespace ImageFile {

namespace {

// Converts single rows between the sample layout of files and the line layout of images.
// CImageBuilder creates a writable image and keeps a typed writer for it, CImageRowSource keeps a
// typed reader, and whichever typed pointer is set decides which row calls are accepted. Gray and
// colour rows pass through CFileSamples, which the templates FillRow and ReadRow choose by colour
// type; bitonal rows pass through BitsToRuns on the way in and SetBits on the way out. Each row
// borrows a line buffer by GetLineBuffer or GetLine and gives it back with ReleaseLine before the
// call returns.
template <class TColor> struct CFileSamples;

// The same inversion serves both ways: brightness 255, white, is ink density 0, and 0 is 255.
template <> struct CFileSamples<CGrayColor> {
    // step is the distance between pixels in the file row, so a gray image can be filled from RGB
    // triples with step 3, taking the first sample of each.
    static void FromFile(const uint8_t* s, int step, CGrayColor* row, int width)
    {
        for (int x = 0; x < width; x++) {
            row[x].Value = static_cast<uint8_t>(255 - s[x * step]);
        }
    }
    static void ToFile(const CGrayColor* row, int width, uint8_t* s)
    {
        for (int x = 0; x < width; x++) {
            s[x] = static_cast<uint8_t>(255 - row[x].Value);
        }
    }
};

template <> struct CFileSamples<CRGBColor> {
    // step must be at least 3 here; fields are set by name, so the order of the colours in memory
    // does not matter to this code.
    static void FromFile(const uint8_t* s, int step, CRGBColor* row, int width)
    {
        for (int x = 0; x < width; x++) {
            const uint8_t* p = s + x * step;
            row[x].Red = p[0];
            row[x].Green = p[1];
            row[x].Blue = p[2];
        }
    }
    static void ToFile(const CRGBColor* row, int width, uint8_t* s)
    {
        for (int x = 0; x < width; x++) {
            s[3 * x] = row[x].Red;
            s[3 * x + 1] = row[x].Green;
            s[3 * x + 2] = row[x].Blue;
        }
    }
};

template <class TColor, class TWriter>
void FillRow(TWriter* writer, int y, const uint8_t* samples, int pixelStep, int width)
{
    TColor* row = writer->GetLineBuffer(y);
    CFileSamples<TColor>::FromFile(samples, pixelStep, row, width);
    writer->ReleaseLine(y);
}

template <class TColor, class TReader> void ReadRow(TReader* reader, int y, uint8_t* samples, int width)
{
    const TColor* row = reader->GetLine(y);
    CFileSamples<TColor>::ToFile(row, width, samples);
    reader->ReleaseLine(y);
}

// Runs of ink bits as (start, end) pairs followed by the terminator; returns the end of the line.
int16_t* BitsToRuns(const uint8_t* bits, bool oneIsBlack, int width, int16_t* out)
{
    // Turns either polarity into 1 for ink, so the rest of the function knows one case.
    const uint8_t flip = oneIsBlack ? 0x00 : 0xFF;
    // Start of the open run, or -1 while on white; it carries over from byte to byte, which lets a
    // run cross byte borders.
    int runStart = -1;
    const int bytes = (width + 7) / 8;
    for (int i = 0; i < bytes; i++) {
        uint8_t ink = static_cast<uint8_t>(bits[i] ^ flip);
        const int x0 = 8 * i;
        if (x0 + 8 > width) {
            // Clears the padding after the last pixel, and has to follow the flip, which would
            // turn zero padding into ink. For width 10 the second byte has x0 = 8, the shift is 6
            // and the mask 0xC0.
            ink &= static_cast<uint8_t>(0xFF << (x0 + 8 - width));
        }
        // Whole bytes that continue the current state are skipped.
        if (ink == (runStart < 0 ? 0x00 : 0xFF)) {
            continue;
        }
        for (int b = 0; b < 8; b++) {
            const bool black = (ink & (0x80 >> b)) != 0;
            if (black && runStart < 0) {
                runStart = x0 + b;
            } else if (!black && runStart >= 0) {
                *out++ = static_cast<int16_t>(runStart);
                *out++ = static_cast<int16_t>(x0 + b);
                runStart = -1;
            }
        }
    }
    // Reached with an open run only when the width is a multiple of 8; otherwise the masked
    // padding has already closed the run at width. Positions are 16-bit, so the width has to fit
    // int16_t.
    if (runStart >= 0) {
        *out++ = static_cast<int16_t>(runStart);
        *out++ = static_cast<int16_t>(width);
    }
    *out++ = RLE_END;
    *out++ = -1;
    return out;
}

// Sets the pixels from start up to but not including end, and ORs them in, so the buffer must be
// cleared beforehand. For 5 to 20 the first loop sets 5 to 7, memset fills byte 1, and the last
// loop sets 16 to 19.
void SetBits(uint8_t* bits, int start, int end)
{
    while (start < end && (start & 7) != 0) {
        bits[start >> 3] |= static_cast<uint8_t>(0x80 >> (start & 7));
        start++;
    }
    if (end - start >= 8) {
        std::memset(bits + (start >> 3), 0xFF, static_cast<size_t>((end - start) >> 3));
        start += (end - start) & ~7;
    }
    while (start < end) {
        bits[start >> 3] |= static_cast<uint8_t>(0x80 >> (start & 7));
        start++;
    }
}

} // namespace

CImageBuilder::CImageBuilder(const LObj::CUnicodeString& path, const CFileImageHeader& header) : header(header)
{
    // Done before any image is created, so a bad size fails without an allocation for it.
    CheckSize(path, header.Colority, header.Width, header.Height);
    LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"Image.ImageServices");
    IImageServices* services = LObj::CheckCast<IImageServices>(object.Ptr());
    LObj::CPtr<IImageInfo> info = services->CreateImageInfo(header.Width, header.Height, header.XResolution,
        header.YResolution, nullptr, nullptr);
    // One typed writer is set and the other two have to stay null, since SetRow and SetBitonalRow
    // tell the kind of image by them.
    switch (header.Colority) {
    case C_BW:
        image = services->CreateWritableBWImage(info.Ptr());
        writer = image->GetWriter();
        rleWriter = LObj::CheckCast<IRLEImageWriter>(writer.Ptr());
        break;
    case C_Gray:
        image = services->CreateWritableGrayImage(info.Ptr());
        writer = image->GetWriter();
        grayWriter = LObj::CheckCast<IGrayImageWriter>(writer.Ptr());
        break;
    default:
        image = services->CreateWritableRGBImage(info.Ptr());
        writer = image->GetWriter();
        rgbWriter = LObj::CheckCast<IRGBImageWriter>(writer.Ptr());
        break;
    }
}

void CImageBuilder::SetRow(int y, const uint8_t* samples, int pixelStep)
{
    if (grayWriter != nullptr) {
        FillRow<CGrayColor>(grayWriter, y, samples, pixelStep, header.Width);
    } else if (rgbWriter != nullptr) {
        FillRow<CRGBColor>(rgbWriter, y, samples, pixelStep, header.Width);
    } else {
        // A bitonal image ends here; its rows must come through SetBitonalRow.
        Gesso::Fail(1011);
    }
}

void CImageBuilder::SetBitonalRow(int y, const uint8_t* bits, bool oneIsBlack)
{
    Gesso::Require(rleWriter != nullptr, 1012);
    // The widest line, terminator included, fits the (width + 3) / 2 words of the buffer.
    int16_t* line = rleWriter->GetLineBuffer(y);
    // For width 10 the worst line alternates black and white: five runs and the terminator, six
    // pairs, which is (10 + 3) / 2.
    int16_t* end = BitsToRuns(bits, oneIsBlack, header.Width, line);
    // The line's length varies with its runs, so the end, just past the terminator, is set before
    // the line is released.
    rleWriter->SetLineEnd(y, end);
    rleWriter->ReleaseLine(y);
}

CImageRowSource::CImageRowSource(const IImage* image)
{
    Gesso::Require(image != nullptr, 1013);
    colority = image->GetColority();
    LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    xResolution = info->GetHorizontalResolution();
    yResolution = info->GetVerticalResolution();
    reader = image->GetReader();
    switch (colority) {
    case C_BW:
        rleReader = LObj::CheckCast<IRLEImageReader>(reader.Ptr());
        break;
    case C_Gray:
        grayReader = LObj::CheckCast<IGrayImageReader>(reader.Ptr());
        break;
    case C_RGB:
        rgbReader = LObj::CheckCast<IRGBImageReader>(reader.Ptr());
        break;
    // Unlike the builder, which treats every other colority as RGB, an unknown one is refused
    // here.
    default:
        Gesso::Fail(1014);
    }
}

void CImageRowSource::GetRow(int y, uint8_t* samples)
{
    if (grayReader != nullptr) {
        ReadRow<CGrayColor>(grayReader, y, samples, width);
    } else if (rgbReader != nullptr) {
        ReadRow<CRGBColor>(rgbReader, y, samples, width);
    } else {
        Gesso::Fail(1015);
    }
}

void CImageRowSource::GetBitonalRow(int y, uint8_t* bits, bool oneIsBlack)
{
    Gesso::Require(rleReader != nullptr, 1016);
    const int bytes = (width + 7) / 8;
    std::memset(bits, 0, static_cast<size_t>(bytes));
    const int16_t* line = rleReader->GetLine(y);
    // The core checks lines on commit; the bounds here only keep a broken line from overrunning.
    const int maxRuns = MaxRLELineWords(width) - 1;
    for (int r = 0; r < maxRuns && line[2 * r] != RLE_END; r++) {
        // Both ends are clamped to the row, so a run from -3 to 5 sets pixels 0 to 4; one left
        // empty by the clamp is dropped.
        const int start = line[2 * r] < 0 ? 0 : line[2 * r];
        const int end = line[2 * r + 1] > width ? width : line[2 * r + 1];
        if (start < end) {
            SetBits(bits, start, end);
        }
    }
    rleReader->ReleaseLine(y);
    // The inversion covers whole bytes, so the padding bits become 1 in this polarity.
    if (!oneIsBlack) {
        for (int i = 0; i < bytes; i++) {
            bits[i] = static_cast<uint8_t>(~bits[i]);
        }
    }
}

void CImageRowSource::GetBitonalRowAsGray(int y, uint8_t* samples)
{
    // The member serves as scratch space kept between calls, so one source must not run this from
    // two threads at once.
    bits.resize(static_cast<size_t>((width + 7) / 8));
    GetBitonalRow(y, bits.data(), true);
    for (int x = 0; x < width; x++) {
        // Ink becomes brightness 0 and paper 255, as in a gray file row.
        samples[x] = (bits[x >> 3] & (0x80 >> (x & 7))) != 0 ? 0 : 255;
    }
}

} // namespace ImageFile
} // namespace Image
