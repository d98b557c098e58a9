// Inversion, colority conversion and the bitonal transposition beside OpenCV and Leptonica.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "icolorityconversionparams.h"
#include "iinversionparams.h"
#include "rle/rleimage.h"

namespace {

using Bench::CBytes;

// The parameter object keeps its defaults, as the plain inversion needs no setting. The result may
// be lazy, so callers push it through ReadEveryRow or Bytes to make the work happen.
LObj::CPtr<Image::IImage> Inversion(const Image::IImage* page)
{
    const auto params = Bench::Create<Image::IInversionParams>(L"Image.InversionParams");
    return Bench::RunByName(L"Image.InversionTransformer", page, params.Ptr());
}

// The flag decides which way the gray runs. With false the result holds ink density and is checked
// against InkOfFormula as it stands; with true it holds brightness and is checked against the
// formula inverted.
LObj::CPtr<Image::IImage> ToGray(const Image::IImage* page, bool brightness)
{
    const auto params = Bench::Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
    params->SetInvertedGray(brightness);
    return Bench::RunByName(L"Image.ColorityConversionToGrayTransformer", page, params.Ptr());
}

// The threshold counts ink, not brightness, and is inclusive: at 128 a gray pixel with ink 128
// turns black and one with 127 stays white, which is what ThresholdOfFormula expects.
LObj::CPtr<Image::IImage> ToBitonal(const Image::IImage* page, uint8_t threshold)
{
    const auto params = Bench::Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
    params->SetThreshold(threshold);
    return Bench::RunByName(L"Image.ColorityConversionToRLETransformer", page, params.Ptr());
}

// pixDestroy wants the address of a pointer, so the by-value parameter lets a call's result be
// dropped directly. Only this local copy is nulled: a caller's own variable still points at the
// freed pix and must not be used again.
void Drop(PIX* pix) { pixDestroy(&pix); }

// The reference gray of the fixed-point formula, as ink density.
CBytes InkOfFormula(const CBytes& bgr)
{
    // Three interleaved bytes make one pixel, so the result has a third of the input's length and
    // pixel i starts at byte 3 * i.
    CBytes ink(bgr.size() / 3);
    for (size_t i = 0; i < ink.size(); ++i) {
        ink[i] = Image::InkDensityOf(bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
    }
    return ink;
}

// An ink level. OpenCV and Leptonica hold brightness, so their calls derive their own limits from
// it: 255 - 128 = 127 and 256 - 128 = 128.
const uint8_t Threshold = 128;

CBytes ThresholdOfFormula(const CBytes& ink)
{
    CBytes black(ink.size());
    for (size_t i = 0; i < ink.size(); ++i) {
        // Writes 1 for black and 0 for white, the form in which bitonal pages are compared below.
        black[i] = ink[i] >= Threshold ? 1 : 0;
    }
    return black;
}

// Brings a 0/255 mask down to the 0/1 of the bitonal pages: 255 / 255 = 1 and 0 stays 0. The
// divisor must not be zero. The bytes are taken by value, so the caller's array stays unchanged.
CBytes Scaled(CBytes bytes, uint8_t divisor)
{
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(b / divisor);
    }
    return bytes;
}

// The bitonal page as one block, for the transposition routine while no transposing transformer is registered.
const CRLEImage& BWPageBlock()
{
    // Filled on the first call and shared by the timed run and the check, so later calls only test
    // IsEmpty and return it.
    static CRLEImage block;
    if (block.IsEmpty()) {
        const Image::IImage* page = Bench::BWPage();
        // The cast yields null unless the page's reader is an RLE one, so the page has to be
        // bitonal.
        LObj::CPtr<Image::IRLEImageReader> reader(dynamic_cast<Image::IRLEImageReader*>(page->GetReader().Ptr()));
        std::vector<int16_t> words;
        for (int y = 0; y < Bench::PageHeight; ++y) {
            const int16_t* line = reader->GetLine(y);
            // RLESkipLine points just past the line's terminator, so the terminator is copied too.
            // BytesOf relies on it to find where one row ends and the next begins.
            words.insert(words.end(), line, RLESkipLine(line));
            // The line is given back only after its words are copied; its pointer is not used
            // afterwards.
            reader->ReleaseLine(y);
        }
        // The block is sized in pairs of words: a row with two runs takes two pairs and a
        // terminator pair, 6 words or 3 units.
        block.SetData(CRLEImageData::Create(static_cast<int>(words.size() / 2)));
        std::copy(words.begin(), words.end(), block.GetLines());
        block.GetData()->SetSize(Bench::PageWidth, Bench::PageHeight);
    }
    return block;
}

// Unpacks the runs to one byte per pixel, 0 for white and 1 for black, so that a bare CRLEImage
// can be compared like the other pages.
CBytes BytesOf(const CRLEImage& image)
{
    CBytes bytes(static_cast<size_t>(image.GetWidth()) * image.GetHeight(), 0);
    const int16_t* line = image.GetLines();
    // The inner loop stops on the terminator, and this step of two words moves past it. Without it
    // each later row would meet the same terminator and come out blank.
    for (int y = 0; y < image.GetHeight(); ++y, line += 2) {
        for (; line[0] != Image::RLE_END; line += 2) {
            // The run's end is exclusive: in row 2 of an image 100 wide, the run 5..8 fills bytes
            // 205, 206 and 207.
            std::fill(bytes.begin() + static_cast<size_t>(y) * image.GetWidth() + line[0],
                bytes.begin() + static_cast<size_t>(y) * image.GetWidth() + line[1], 1);
        }
    }
    return bytes;
}

// A clockwise quarter turn is the transposition mirrored left to right.
CBytes MirroredRows(const CBytes& bytes, int width)
{
    // The width is that of the transposed image, which is the page's height. For rows 1 2 3 and 4
    // 5 6 the transposition is 1 4, 2 5, 3 6, and mirroring gives 4 1, 5 2, 6 3, the clockwise
    // turn.
    CBytes out(bytes.size());
    for (size_t row = 0; row < bytes.size() / width; ++row) {
        std::reverse_copy(bytes.begin() + row * width, bytes.begin() + (row + 1) * width, out.begin() + row * width);
    }
    return out;
}

// Inversion and colour to gray: each side makes a new result every call, as a user does (ours a lazy image
// made by reading every row, OpenCV a Mat constructed empty, Leptonica a new pix), and touches only its
// source and that result. Repeated, both get the block the call before freed back from the allocator, warm
// and without page faults; no side keeps a destination from call to call.
const bool registered[] = {
    Bench::Add(Bench::CComparison("gray_inversion")
        .Requires(L"Image.InversionTransformer")
        .Ours([] { Bench::ReadEveryRow(Inversion(Bench::GrayPage()).Ptr()); })
        .Theirs("opencv", [] { cv::Mat out; cv::bitwise_not(Bench::GrayMat(), out); })
        .Theirs("leptonica", [] { Drop(pixInvert(nullptr, Bench::GrayPix())); })
        .Check([] {
            const CBytes ours = Bench::Bytes(Inversion(Bench::GrayPage()).Ptr());
            cv::Mat out;
            cv::bitwise_not(Bench::GrayMat(), out);
            PIX* pix = pixInvert(nullptr, Bench::GrayPix());
            // The bytes are taken out before the pix is dropped, as the comparison runs after it
            // is gone.
            const CBytes leptonica = Bench::Bytes(pix);
            Drop(pix);
            // The others hold brightness, so their inverse is our ink inverted.
            return Bench::Differences(ours, Bench::Inverted(Bench::Bytes(Bench::GrayPage())))
                + Bench::Differences(ours, Bench::Inverted(Bench::Bytes(out)))
                + Bench::Differences(ours, Bench::Inverted(leptonica));
        })),
    Bench::Add(Bench::CComparison("rgb_inversion")
        .Requires(L"Image.InversionTransformer")
        .Ours([] { Bench::ReadEveryRow(Inversion(Bench::RGBPage()).Ptr()); })
        .Theirs("opencv", [] { cv::Mat out; cv::bitwise_not(Bench::RGBMat(), out); })
        .Theirs("leptonica", [] { Drop(pixInvert(nullptr, Bench::RGBPix())); })
        .Check([] {
            // Colour needs no flip between the sides, unlike gray: a channel value of 200 becomes
            // 55 in all three results.
            const CBytes ours = Bench::Bytes(Inversion(Bench::RGBPage()).Ptr());
            cv::Mat out;
            cv::bitwise_not(Bench::RGBMat(), out);
            PIX* pix = pixInvert(nullptr, Bench::RGBPix());
            const CBytes leptonica = Bench::Bytes(pix);
            Drop(pix);
            return Bench::Differences(ours, Bench::Inverted(Bench::Bytes(Bench::RGBPage())))
                + Bench::Differences(ours, Bench::Bytes(out)) + Bench::Differences(ours, leptonica);
        })),
    Bench::Add(Bench::CComparison("rgb_to_gray")
        .Requires(L"Image.ColorityConversionToGrayTransformer")
        .Ours([] { Bench::ReadEveryRow(ToGray(Bench::RGBPage(), false).Ptr()); })
        .Theirs("opencv", [] { cv::Mat out; cv::cvtColor(Bench::RGBMat(), out, cv::COLOR_BGR2GRAY); })
        .Theirs("leptonica", [] { Drop(pixConvertRGBToGray(Bench::RGBPix(), 0.299f, 0.587f, 0.114f)); })
        .Check([] {
            const CBytes ours = Bench::Bytes(ToGray(Bench::RGBPage(), false).Ptr());
            cv::Mat out;
            cv::cvtColor(Bench::RGBMat(), out, cv::COLOR_BGR2GRAY);
            // The weights go in as red, green, blue, the same ones OpenCV uses for COLOR_BGR2GRAY,
            // so the two differ from the formula only by rounding.
            PIX* pix = pixConvertRGBToGray(Bench::RGBPix(), 0.299f, 0.587f, 0.114f);
            const CBytes leptonica = Bench::Bytes(pix);
            Drop(pix);
            // Exact against the fixed-point formula; the others round their own way.
            return Bench::Differences(ours, InkOfFormula(Bench::Bytes(Bench::RGBPage())))
                + Bench::Differences(ours, Bench::Inverted(Bench::Bytes(out)), 1)
                + Bench::Differences(ours, Bench::Inverted(leptonica), 1);
        })),
    Bench::Add(Bench::CComparison("rgb_to_brightness_gray")
        .Requires(L"Image.ColorityConversionToGrayTransformer")
        .Ours([] { Bench::ReadEveryRow(ToGray(Bench::RGBPage(), true).Ptr()); })
        .Theirs("opencv", [] { cv::Mat out; cv::cvtColor(Bench::RGBMat(), out, cv::COLOR_BGR2GRAY); })
        .Check([] {
            const CBytes ours = Bench::Bytes(ToGray(Bench::RGBPage(), true).Ptr());
            cv::Mat out;
            cv::cvtColor(Bench::RGBMat(), out, cv::COLOR_BGR2GRAY);
            // Brightness compares with OpenCV directly, within one level, while the ink formula
            // must be inverted and then match exactly.
            return Bench::Differences(ours, Bench::Inverted(InkOfFormula(Bench::Bytes(Bench::RGBPage()))))
                + Bench::Differences(ours, Bench::Bytes(out), 1);
        })),
    Bench::Add(Bench::CComparison("gray_to_bitonal")
        .Requires(L"Image.ColorityConversionToRLETransformer")
        .Ours([] { Bench::ReadEveryRow(ToBitonal(Bench::GrayPage(), Threshold).Ptr()); })
        // Brightness at most 255 - t is ink of at least t.
        .Theirs("opencv", [] { cv::Mat out; cv::threshold(Bench::GrayMat(), out, 255 - Threshold, 255, cv::THRESH_BINARY_INV); })
        .Theirs("leptonica", [] { Drop(pixThresholdToBinary(Bench::GrayPix(), 256 - Threshold)); })
        .Check([] {
            const CBytes ours = Bench::Bytes(ToBitonal(Bench::GrayPage(), Threshold).Ptr());
            cv::Mat out;
            // The inverse mode writes 255 where brightness is at most 127, that is, where ink is
            // at least 128.
            cv::threshold(Bench::GrayMat(), out, 255 - Threshold, 255, cv::THRESH_BINARY_INV);
            // Leptonica blackens pixels strictly below its limit, so it takes 128 where OpenCV
            // takes 127: brightness 127 is black and 128 is white in both.
            PIX* pix = pixThresholdToBinary(Bench::GrayPix(), 256 - Threshold);
            const CBytes leptonica = Bench::Bytes(pix);
            Drop(pix);
            return Bench::Differences(ours, ThresholdOfFormula(Bench::Bytes(Bench::GrayPage())))
                + Bench::Differences(ours, Scaled(Bench::Bytes(out), 255)) + Bench::Differences(ours, leptonica);
        })),
    Bench::Add(Bench::CComparison("bitonal_inversion")
        .Requires(L"Image.InversionTransformer")
        .Ours([] { Bench::ReadEveryRow(Inversion(Bench::BWPage()).Ptr()); })
        .Theirs("leptonica", [] { Drop(pixInvert(nullptr, Bench::BWPix())); })
        .Check([] {
            const CBytes ours = Bench::Bytes(Inversion(Bench::BWPage()).Ptr());
            PIX* pix = pixInvert(nullptr, Bench::BWPix());
            const CBytes leptonica = Bench::Bytes(pix);
            Drop(pix);
            CBytes flipped = Bench::Bytes(Bench::BWPage());
            for (uint8_t& b : flipped) {
                // Bitonal bytes are 0 or 1, so the lowest bit alone swaps black and white;
                // subtracting from 255 would leave that range.
                b ^= 1;
            }
            return Bench::Differences(ours, flipped) + Bench::Differences(ours, leptonica);
        })),
    Bench::Add(Bench::CComparison("bitonal_transpose")
        .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.BWImageTransposingTransformer", Bench::BWPage(), nullptr).Ptr()); })
        .Theirs("leptonica", [] { Drop(pixRotate90(Bench::BWPix(), 1)); })
        .Check([] {
            PIX* pix = pixRotate90(Bench::BWPix(), 1);
            const CBytes leptonica = Bench::Bytes(pix);
            Drop(pix);
            const auto ours = Bench::RunByName(L"Image.BWImageTransposingTransformer", Bench::BWPage(), nullptr);
            // The transposed rows are PageHeight pixels long. Mirroring happens here, outside the
            // timing, because Leptonica's call is a full clockwise rotation.
            return Bench::Differences(MirroredRows(Bench::Bytes(ours.Ptr()), Bench::PageHeight), leptonica);
        })
        .Requires(L"Image.BWImageTransposingTransformer")),
    // The block routine alone, without the copies in and out of the image core.
    Bench::Add(Bench::CComparison("bitonal_transpose_block")
        .Ours([] {
            // A new result for every call; only the source block is kept between calls.
            CRLEImage transposed;
            CRLEImage::Transpose(BWPageBlock(), transposed);
        }, "tessel-routine")
        .Theirs("leptonica", [] { Drop(pixRotate90(Bench::BWPix(), 1)); })
        .Check([] {
            PIX* pix = pixRotate90(Bench::BWPix(), 1);
            const CBytes leptonica = Bench::Bytes(pix);
            Drop(pix);
            CRLEImage transposed;
            CRLEImage::Transpose(BWPageBlock(), transposed);
            // The routine returns a bare block and not an image, hence BytesOf in place of
            // Bench::Bytes.
            return Bench::Differences(MirroredRows(BytesOf(transposed), Bench::PageHeight), leptonica);
        })),
};

} // namespace
