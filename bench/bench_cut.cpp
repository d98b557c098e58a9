// Cutting a non-rectangular region (an ellipse with a rectangular hole) out of the A4 pages, beside a
// region-of-interest copy with a mask in OpenCV and a clip with a masked fill in Leptonica.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "icutparams.h"

namespace {

using Bench::CBytes;

// The region's bounding rectangle and its mask over that rectangle (1 = inside).
const LObj::CRect CutRect(300, 400, 2180, 3100);

// Takes page coordinates and tests the pixel's centre, hence the half added to each. The ellipse
// fills CutRect, centred at (1240, 1750) with half axes 940 and 1350; the hole covers columns 940
// to 1539 and rows 1250 to 2249.
bool Inside(int x, int y)
{
    const double cx = (CutRect.left + CutRect.right) / 2.0;
    const double cy = (CutRect.top + CutRect.bottom) / 2.0;
    const double dx = (x + 0.5 - cx) / (CutRect.Width() / 2.0);
    const double dy = (y + 0.5 - cy) / (CutRect.Height() / 2.0);
    const bool hole = std::abs(x + 0.5 - cx) < 300 && std::abs(y + 0.5 - cy) < 500;
    return dx * dx + dy * dy <= 1.0 && !hole;
}

// Built once and used for our region, OpenCV's mask and Leptonica's mask, so all three cut exactly
// the same pixels.
const std::vector<uint8_t>& Mask()
{
    static std::vector<uint8_t> mask;
    if (mask.empty()) {
        mask.resize(static_cast<size_t>(CutRect.Width()) * CutRect.Height());
        for (int y = 0; y < CutRect.Height(); ++y) {
            for (int x = 0; x < CutRect.Width(); ++x) {
                // The mask is indexed from the rectangle's corner while Inside wants page
                // coordinates: entry (0, 0) is page pixel (300, 400).
                mask[static_cast<size_t>(y) * CutRect.Width() + x] = Inside(CutRect.left + x, CutRect.top + y) ? 1 : 0;
            }
        }
    }
    return mask;
}

// Turns the mask into runs and keeps the finished parameters, so only the first call pays for
// building them.
const Image::ICutParams* Params()
{
    static LObj::CPtr<Image::ICutParams> params;
    if (params.IsNull()) {
        std::vector<int16_t> lines;
        const std::vector<uint8_t>& mask = Mask();
        for (int y = 0; y < CutRect.Height(); ++y) {
            const uint8_t* row = mask.data() + static_cast<size_t>(y) * CutRect.Width();
            // The loop has no step of its own: the body moves x past a single outside pixel or
            // past a whole run.
            for (int x = 0; x < CutRect.Width();) {
                if (!row[x]) {
                    ++x;
                    continue;
                }
                const int start = x;
                // The bound is tested before the pixel, so a run that touches the right edge does
                // not read beyond its row.
                while (x < CutRect.Width() && row[x]) {
                    ++x;
                }
                // Runs are relative to the rectangle and their end is exclusive. The middle row, y
                // = 1350, gives 0..640 and 1240..1880, with the hole between them.
                lines.push_back(static_cast<int16_t>(start));
                lines.push_back(static_cast<int16_t>(x));
            }
            // A row without runs still gets its terminator, as SetLines is told to expect one line
            // for each row of the rectangle.
            lines.push_back(Image::RLE_END);
            lines.push_back(-1);
        }
        const auto region = Bench::Create<Image::IRegion>(L"Image.Region");
        region->SetLines(lines.data(), CutRect.Height(), LObj::CPoint(CutRect.left, CutRect.top));
        params = Bench::Create<Image::ICutParams>(L"Image.CutParams");
        params->SetRegion(region.Ptr());
        // Has to match the white that OpenCVCut and LeptonicaCut put outside the region, or the
        // checks would differ there.
        params->SetFillColor(Image::CColor::White());
    }
    return params.Ptr();
}

LObj::CPtr<Image::IImage> Cut(const Image::IImage* page) { return Bench::RunByName(L"Image.CutTransformer", page, Params()); }

const cv::Mat& MaskMat()
{
    static cv::Mat mat;
    if (mat.empty()) {
        // The first Mat only wraps the vector's memory; clone gives the kept one its own. The
        // mask's 1 is enough, since copyTo accepts any nonzero value.
        mat = cv::Mat(CutRect.Height(), CutRect.Width(), CV_8UC1, const_cast<uint8_t*>(Mask().data())).clone();
    }
    return mat;
}

// White outside the region: brightness 255 in OpenCV's pages.
cv::Mat OpenCVCut(const cv::Mat& page)
{
    // Size and type must equal those of the copied rectangle: otherwise copyTo would reallocate
    // the result and lose the white background.
    cv::Mat out(CutRect.Height(), CutRect.Width(), page.type(), cv::Scalar::all(255));
    page(cv::Rect(CutRect.left, CutRect.top, CutRect.Width(), CutRect.Height())).copyTo(out, MaskMat());
    return out;
}

// Leptonica: the rectangle clipped, then the pixels outside the region set (white; for 1 bpp, cleared).
PIX* OutsideMask()
{
    // Kept for later calls, so callers must not destroy it.
    static PIX* pix = nullptr;
    if (pix == nullptr) {
        pix = pixCreate(CutRect.Width(), CutRect.Height(), 1);
        for (int y = 0; y < CutRect.Height(); ++y) {
            l_uint32* row = pixGetData(pix) + y * pixGetWpl(pix);
            for (int x = 0; x < CutRect.Width(); ++x) {
                // The sense is opposite to Mask, because pixSetMasked paints where the bit is 1. A
                // new pix is all zeros, so only outside pixels need setting.
                if (!Mask()[static_cast<size_t>(y) * CutRect.Width() + x]) {
                    SET_DATA_BIT(row, x);
                }
            }
        }
    }
    return pix;
}

// The caller owns the returned pix; Agree and Drop destroy it.
PIX* LeptonicaCut(PIX* page)
{
    BOX* box = boxCreate(CutRect.left, CutRect.top, CutRect.Width(), CutRect.Height());
    PIX* out = pixClipRectangle(page, box, nullptr);
    boxDestroy(&box);
    // At 1 bpp zero is white, while at 8 and 32 bpp white has all bits set.
    if (pixGetDepth(out) == 1) {
        pixSetMasked(out, OutsideMask(), 0);
    } else {
        pixSetMasked(out, OutsideMask(), 0xFFFFFFFF);
    }
    return out;
}

// Takes over theirs and destroys it once the difference text is made. Brightness is true for gray
// pages, where our ink must be flipped to meet Leptonica's brightness.
std::string Agree(const Image::IImage* ours, PIX* theirs, bool brightness)
{
    CBytes bytes = Bench::Bytes(ours);
    if (brightness) {
        bytes = Bench::Inverted(bytes);
    }
    const std::string text = Bench::Differences(bytes, Bench::Bytes(theirs));
    pixDestroy(&theirs);
    return text;
}

void Drop(PIX* pix) { pixDestroy(&pix); }

const bool gray = Bench::Add(Bench::CComparison("gray_cut_region")
        .Ours([] { Bench::ReadEveryRow(Cut(Bench::GrayPage()).Ptr()); })
        .Theirs("opencv", [] { OpenCVCut(Bench::GrayMat()); })
        .Theirs("leptonica", [] { Drop(LeptonicaCut(Bench::GrayPix())); })
        .Check([] { return Bench::Differences(Bench::Inverted(Bench::Bytes(Cut(Bench::GrayPage()).Ptr())), Bench::Bytes(OpenCVCut(Bench::GrayMat()))); })
        .Check([] { return Agree(Cut(Bench::GrayPage()).Ptr(), LeptonicaCut(Bench::GrayPix()), true); })
        .Requires(L"Image.CutTransformer")
        .Requires(L"Image.Region"));

const bool rgb = Bench::Add(Bench::CComparison("rgb_cut_region")
        .Ours([] { Bench::ReadEveryRow(Cut(Bench::RGBPage()).Ptr()); })
        .Theirs("opencv", [] { OpenCVCut(Bench::RGBMat()); })
        .Theirs("leptonica", [] { Drop(LeptonicaCut(Bench::RGBPix())); })
        .Check([] { return Bench::Differences(Bench::Bytes(Cut(Bench::RGBPage()).Ptr()), Bench::Bytes(OpenCVCut(Bench::RGBMat()))); })
        .Check([] { return Agree(Cut(Bench::RGBPage()).Ptr(), LeptonicaCut(Bench::RGBPix()), false); })
        .Requires(L"Image.CutTransformer")
        .Requires(L"Image.Region"));

// No flip is needed here: a black pixel is 1 on both sides.
const bool bitonal = Bench::Add(Bench::CComparison("bitonal_cut_region")
        .Ours([] { Bench::ReadEveryRow(Cut(Bench::BWPage()).Ptr()); })
        .Theirs("leptonica", [] { Drop(LeptonicaCut(Bench::BWPix())); })
        .Check([] { return Agree(Cut(Bench::BWPage()).Ptr(), LeptonicaCut(Bench::BWPix()), false); })
        .Requires(L"Image.CutTransformer")
        .Requires(L"Image.Region"));

} // namespace
