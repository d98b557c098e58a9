// The frame remover on the A4 gray page with a 60-pixel dark band and a dark margin of a quarter of the width,
// and on its bitonal form, beside the same chain in Leptonica (threshold, inversion, areas of 15 %, holes, brick
// openings, subtraction, painting through the mask) and OpenCV (threshold, components, flood fill, rectangle
// openings with an empty border, setTo); the painted masks agree. The Chineese matrix, top-hat method, beside
// OpenCV's chain of the same passes; its top-hat alone beside MORPH_BLACKHAT (exact: our ink top-hat is the
// brightness black-hat) and Leptonica's black top-hat (interior: Leptonica's borders differ). The region opening
// alone at a tenth and a fifth of the page's sides, beside Leptonica's composite brick opening.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "ichineesematrixtransformerparams.h"
#include "icolorityconversionparams.h"
#include "igraymorphologyparams.h"

namespace {

using Bench::CBytes;

// The margin and the band are sized to meet opposite fates. The large opening uses a brick 2 * kDx
// + 1 wide, about a fifth of the page, which fits inside a margin of a quarter but not inside a
// 60-pixel band as long as the brick's sides exceed 60. So the chains below leave the margin alone
// and paint the bands.
const int kBand = 60;
const int kMargin = Bench::PageWidth / 4;
const int kDx = static_cast<int>(0.1 * Bench::PageWidth + 0.5);
const int kDy = static_cast<int>(0.1 * Bench::PageHeight + 0.5);
const int kMinimumArea = static_cast<int>(0.15 * Bench::PageWidth * Bench::PageHeight + 0.5);

// The gray page with the margin on the left and the band on the other sides, ink 200.
const Image::IImage* FramedGray()
{
    // Built once, on a writable copy, because the plain gray page is shared by other cases and
    // must stay unchanged.
    static const LObj::CPtr<Image::IImage> page = [] {
        const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
        LObj::CPtr<Image::IImage> copy = services->CreateWritableCopy(Bench::GrayPage(), 4);
        const LObj::CPtr<Image::IGrayImageWriter> writer(dynamic_cast<Image::IGrayImageWriter*>(copy->GetWriter().Ptr()));
        for (int y = 0; y < Bench::PageHeight; ++y) {
            auto* row = reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y));
            for (int x = 0; x < Bench::PageWidth; ++x) {
                if (x < kMargin || x >= Bench::PageWidth - kBand || y < kBand || y >= Bench::PageHeight - kBand) {
                    row[x] = 200;
                }
            }
            writer->ReleaseLine(y);
        }
        return copy;
    }();
    return page.Ptr();
}

const Image::IImage* FramedBW()
{
    static const LObj::CPtr<Image::IImage> page = [] {
        const auto params = Bench::Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
        params->SetThreshold(10);
        const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
        return services->CreateWritableCopy(
            Bench::RunByName(L"Image.ColorityConversionToRLETransformer", FramedGray(), params.Ptr()).Ptr(), 4);
    }();
    return page.Ptr();
}

const cv::Mat& FramedMat()
{
    // The Mat made from the vector only points at its bytes, and the vector dies when the lambda
    // returns; clone() gives the cached Mat its own storage. Inverting first turns ink 200 into
    // brightness 55.
    static const cv::Mat mat = [] {
        const CBytes brightness = Bench::Inverted(Bench::Bytes(FramedGray()));
        return cv::Mat(Bench::PageHeight, Bench::PageWidth, CV_8UC1, const_cast<uint8_t*>(brightness.data())).clone();
    }();
    return mat;
}

// Copies FramedMat pixel by pixel, so that Leptonica and OpenCV start from the same brightness.
// The static PIX is shared by all callers, who must copy it before painting and must not destroy
// it.
PIX* FramedPix()
{
    static PIX* pix = [] {
        PIX* p = pixCreate(Bench::PageWidth, Bench::PageHeight, 8);
        const cv::Mat& mat = FramedMat();
        for (int y = 0; y < Bench::PageHeight; ++y) {
            for (int x = 0; x < Bench::PageWidth; ++x) {
                pixSetPixel(p, x, y, mat.at<uint8_t>(y, x));
            }
        }
        return p;
    }();
    return pix;
}

PIX* FramedBWPix()
{
    // Leptonica sets a pixel to 1 when its value is below the threshold. Ink 10 is brightness 245
    // and becomes 1; ink 9 is brightness 246 and stays 0.
    static PIX* pix = pixThresholdToBinary(FramedPix(), 246);
    return pix;
}

// The frame mask (1 = painted) by Leptonica's chain from the bitonal page (1 = ink of 10 or more).
PIX* LeptonicaFrame(PIX* bitonal)
{
    // This setting is global to Leptonica, so the chain sets it itself instead of relying on what
    // ran before. It makes pixels outside the image count as off in erosion, like the zero border
    // in OpenRect.
    resetMorphBoundaryCondition(ASYMMETRIC_MORPH_BC);
    PIX* paper = pixInvert(nullptr, bitonal);
    // Keeps only paper components of at least 15 % of the page, which drops small light specks
    // lying inside the frame.
    PIX* large = pixSelectByArea(paper, static_cast<l_float32>(kMinimumArea), 8, L_SELECT_IF_GTE, nullptr);
    // Text and pictures are holes in the large paper component. Adding them back makes the page
    // solid, so that its content is not taken for frame. The fill is 4-connected because the
    // components are 8-connected.
    PIX* holes = pixHolesByFilling(large, 4);
    PIX* page = pixOr(nullptr, large, holes);
    // Opens in place, cutting off parts of the page area narrower than 21 pixels in either
    // direction.
    pixOpenBrick(page, page, 21, 21);
    PIX* rest = pixInvert(nullptr, page);
    // What survives this opening is wide and high enough to hold the whole brick. Subtracting it
    // leaves just the thin parts of the non-page area as the mask to paint.
    PIX* thick = pixOpenCompBrick(nullptr, rest, 2 * kDx + 1, 2 * kDy + 1);
    PIX* frame = pixSubtract(nullptr, rest, thick);
    pixDestroy(&paper);
    pixDestroy(&large);
    pixDestroy(&holes);
    pixDestroy(&page);
    pixDestroy(&rest);
    pixDestroy(&thick);
    return frame;
}

PIX* LeptonicaGray()
{
    PIX* bitonal = pixThresholdToBinary(FramedPix(), 246);
    PIX* frame = LeptonicaFrame(bitonal);
    PIX* out = pixCopy(nullptr, FramedPix());
    // On the 8-bit page paper is 255; in the bitonal chain below it is 0, since there 1 means ink.
    pixPaintThroughMask(out, frame, 0, 0, 255);
    pixDestroy(&bitonal);
    pixDestroy(&frame);
    return out;
}

PIX* LeptonicaBW()
{
    PIX* frame = LeptonicaFrame(FramedBWPix());
    PIX* out = pixCopy(nullptr, FramedBWPix());
    pixPaintThroughMask(out, frame, 0, 0, 0);
    pixDestroy(&frame);
    return out;
}

cv::Mat OpenRect(const cv::Mat& mask, int width, int height)
{
    cv::Mat out;
    // The zero border is passed explicitly because OpenCV's default border value does not take
    // part in erosion, and a strip along the page's edge could then survive by leaning on the
    // outside.
    cv::morphologyEx(mask, out, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(width, height)),
        cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    return out;
}

cv::Mat OpenCV()
{
    cv::Mat paper;
    // OpenCV keeps values strictly above the threshold, so 245 here splits the levels exactly
    // where 246 does in Leptonica: 246 is paper, 245 is ink.
    cv::threshold(FramedMat(), paper, 245, 255, cv::THRESH_BINARY);
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(paper, labels, stats, centroids, 8, CV_32S);
    // A table from component label to mask byte. Label 0 is the background and keeps its 0, so the
    // loop starts at 1.
    std::vector<uint8_t> keep(static_cast<size_t>(count), 0);
    for (int i = 1; i < count; ++i) {
        keep[static_cast<size_t>(i)] = stats.at<int>(i, cv::CC_STAT_AREA) >= kMinimumArea ? 255 : 0;
    }
    cv::Mat page(labels.size(), CV_8UC1);
    for (int y = 0; y < labels.rows; ++y) {
        const int* in = labels.ptr<int>(y);
        uint8_t* out = page.ptr<uint8_t>(y);
        for (int x = 0; x < labels.cols; ++x) {
            out[x] = keep[static_cast<size_t>(in[x])];
        }
    }
    cv::Mat outside;
    // The empty one-pixel border joins all background that touches any edge, so a single fill from
    // the corner reaches it. Whatever is still 0 afterwards is an enclosed hole; the inversion
    // turns just those pixels to 255, and the inner rectangle drops the border again before the
    // OR.
    cv::copyMakeBorder(page, outside, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::floodFill(outside, cv::Point(0, 0), cv::Scalar(255), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    page |= ~outside(cv::Rect(1, 1, page.cols, page.rows));
    const cv::Mat rest = ~OpenRect(page, 21, 21);
    // Masks hold 0 or 255, so AND with the complement is the subtraction of the opened area, as in
    // Leptonica's chain.
    const cv::Mat frame = rest & ~OpenRect(rest, 2 * kDx + 1, 2 * kDy + 1);
    cv::Mat out = FramedMat().clone();
    out.setTo(255, frame);
    return out;
}

LObj::CPtr<Image::IImage> Ours(const Image::IImage* page)
{
    return Bench::RunByName(L"Image.HalvardFrameRemover", page, nullptr);
}

// Where each result differs from its page: the painted mask.
CBytes Painted(const CBytes& before, const CBytes& after)
{
    CBytes mask(before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // A painted pixel that already had the paper value counts as unchanged. Both masks are
        // taken against the same page, so this affects them alike.
        mask[i] = before[i] != after[i];
    }
    return mask;
}

std::string FrameAgreement(bool gray)
{
    const Image::IImage* page = gray ? FramedGray() : FramedBW();
    const CBytes before = Bench::Bytes(page);
    const CBytes ours = Bench::Bytes(Ours(page).Ptr());
    PIX* lept = gray ? LeptonicaGray() : LeptonicaBW();
    CBytes theirs = Bench::Bytes(lept);
    pixDestroy(&lept);
    if (gray) {
        theirs = Bench::Inverted(theirs);
    }
    std::string differences = Bench::Differences(Painted(before, ours), Painted(before, theirs));
    if (gray) {
        // OpenCV's result is compared byte by byte and not only as a mask, so the painted value
        // and the untouched pixels are checked too.
        differences += Bench::Differences(ours, Bench::Inverted(Bench::Bytes(OpenCV())));
    }
    return differences;
}

bool AddFrame(bool gray)
{
    Bench::CComparison comparison(gray ? "frame_remover_gray" : "frame_remover_bitonal");
    comparison.Requires(L"Image.HalvardFrameRemover")
        .Ours([=] { Bench::ReadEveryRow(Ours(gray ? FramedGray() : FramedBW()).Ptr()); })
        .Theirs("leptonica", [=] {
            PIX* out = gray ? LeptonicaGray() : LeptonicaBW();
            pixDestroy(&out);
        })
        .Check([=] { return FrameAgreement(gray); });
    // OpenCV's chain starts from the gray page, so the bitonal case has Leptonica as its only
    // peer.
    if (gray) {
        comparison.Theirs("opencv", [] { OpenCV(); });
    }
    return Bench::Add(comparison);
}

LObj::CPtr<Image::IImage> OursChineese()
{
    static const LObj::CPtr<Image::IChineeseMatrixTransformerParams> params = [] {
        auto p = Bench::Create<Image::IChineeseMatrixTransformerParams>(L"Image.ChineeseMatrixTransformerParams");
        p->SetMethod(1);
        return p;
    }();
    return Bench::RunByName(L"Image.ChineeseMatrixTransformer", Bench::RGBPage(), params.Ptr());
}

cv::Mat OpenCVChineese()
{
    cv::Mat gray, hat, histogram, stretched, rgb, out;
    cv::cvtColor(Bench::RGBMat(), gray, cv::COLOR_BGR2GRAY);
    // The black-hat is the closing minus the image: high on dark strokes narrower than 41 pixels,
    // near zero on even background.
    cv::morphologyEx(gray, hat, cv::MORPH_BLACKHAT, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(41, 41)));
    const int channels[] = { 0 };
    const int bins[] = { 256 };
    const float range[] = { 0, 256 };
    const float* ranges[] = { range };
    cv::calcHist(&hat, 1, channels, cv::Mat(), histogram, 1, bins, ranges);
    // The same cut points and levels table as ours, from the histogram.
    const double n = static_cast<double>(hat.total());
    double s = 0;
    int light = 0, dark = 255;
    // Each loop steps past the last level it counted. If level 0 alone holds 95 % of the pixels,
    // light stops at 1; if levels 255 down to 120 hold the first 1 %, dark stops at 119.
    while (s < std::floor(n * 0.9 + 0.5) && light < 255) {
        s += histogram.at<float>(light++);
    }
    s = 0;
    while (s < std::floor(n * 0.01 + 0.5) && dark > 0) {
        s += histogram.at<float>(dark--);
    }
    cv::Mat table(1, 256, CV_8UC1);
    for (int v = 0; v < 256; ++v) {
        // Levels up to light become 255 and levels from dark on become 0, so strokes turn dark on
        // white. With light 1 and dark 101, level 51 gives t = 0.5, a power of about 0.371 and the
        // value 160. The divisor is held at 1 or more in case the cut points meet or cross.
        const double t = std::min(1.0, std::max(0.0, (v - light) / std::max(1.0, double(dark - light))));
        table.at<uint8_t>(v) = static_cast<uint8_t>(255 - 255 * std::pow(t, 1 / 0.7));
    }
    cv::LUT(hat, table, stretched);
    cv::cvtColor(stretched, rgb, cv::COLOR_GRAY2BGR);
    cv::addWeighted(rgb, 0.5, Bench::RGBMat(), 0.5, 0, out);
    return out;
}

LObj::CPtr<Image::IImage> OursTopHat()
{
    static const LObj::CPtr<Image::IGrayMorphologyParams> params = [] {
        auto p = Bench::Create<Image::IGrayMorphologyParams>(L"Image.GrayMorphologyParams");
        p->SetOperation(Image::GMO_WhiteTopHat);
        // Radius 20 is the 41-pixel square used by both peers.
        p->SetRadius(20);
        return p;
    }();
    return Bench::RunByName(L"Image.GrayMorphologyTransformer", Bench::GrayPage(), params.Ptr());
}

cv::Mat OpenCVTopHat()
{
    cv::Mat out;
    cv::morphologyEx(Bench::GrayMat(), out, cv::MORPH_BLACKHAT, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(41, 41)));
    return out;
}

// Drops 20 pixels, the radius of the 41-pixel brick, from every side. It expects one byte per
// pixel and rows of exactly PageWidth bytes, so it suits gray pages only.
CBytes Interior(const CBytes& bytes)
{
    CBytes out;
    for (int y = 20; y < Bench::PageHeight - 20; ++y) {
        out.insert(out.end(), bytes.begin() + static_cast<long>(y) * Bench::PageWidth + 20,
            bytes.begin() + static_cast<long>(y) * Bench::PageWidth + Bench::PageWidth - 20);
    }
    return out;
}

std::string TopHatAgreement()
{
    // Ours is stored as 255 minus the ink top-hat.
    const CBytes ours = Bench::Inverted(Bench::Bytes(OursTopHat().Ptr()));
    PIX* lept = pixTophat(Bench::GrayPix(), 41, 41, L_TOPHAT_BLACK);
    const CBytes theirs = Bench::Bytes(lept);
    pixDestroy(&lept);
    return Bench::Differences(ours, Bench::Bytes(OpenCVTopHat())) + Bench::Differences(Interior(ours), Interior(theirs));
}

// The non-page area of the framed page (margin and bands) as a region and as a Leptonica mask.
LObj::CPtr<Image::IRegion> FrameArea()
{
    const auto area = Bench::Create<Image::IRegion>(L"Image.Region");
    area->SetRect(LObj::CRect(0, 0, Bench::PageWidth, Bench::PageHeight));
    const auto paper = Bench::Create<Image::IRegion>(L"Image.Region");
    paper->SetRect(LObj::CRect(kMargin, kBand, Bench::PageWidth - kBand, Bench::PageHeight - kBand));
    area->Subtract(paper.Ptr());
    return area;
}

PIX* FrameAreaPix()
{
    static PIX* pix = [] {
        PIX* p = pixCreate(Bench::PageWidth, Bench::PageHeight, 1);
        pixSetAll(p);
        // The same rectangle as in FrameArea, given here as origin and size instead of two
        // corners: the height loses the band twice, the width loses the margin and one band.
        pixRasterop(p, kMargin, kBand, Bench::PageWidth - kBand - kMargin, Bench::PageHeight - 2 * kBand, PIX_CLR, nullptr, 0, 0);
        return p;
    }();
    return pix;
}

// The region opening's cost by its size: a tenth and a fifth of the page's sides.
bool AddOpening(int percent)
{
    // Integer division truncates, unlike the rounding in kDx: a side of 2487 would give 248 here
    // and 249 there.
    const int dx = Bench::PageWidth * percent / 100, dy = Bench::PageHeight * percent / 100;
    return Bench::Add(Bench::CComparison("region_opening_" + std::to_string(percent) + "pct")
                          .Ours([=] {
                              // Inflate changes the region itself, so each run needs a new one.
                              // Shrinking comes first and growing second; the reverse order would
                              // be a closing. Growing by dx on each side matches a brick of 2 * dx
                              // + 1.
                              const LObj::CPtr<Image::IRegion> region = FrameArea();
                              region->Inflate(-dx, -dy);
                              region->Inflate(dx, dy);
                          }, "tessel-region")
                          .Theirs("leptonica", [=] {
                              resetMorphBoundaryCondition(ASYMMETRIC_MORPH_BC);
                              PIX* out = pixOpenCompBrick(nullptr, FrameAreaPix(), 2 * dx + 1, 2 * dy + 1);
                              pixDestroy(&out);
                          }));
}

// The elements are initialised in order, and each registers its case as a side effect. The frame
// and the 41-pixel top-hat cases carry a check; the region openings and the whole matrix chain are
// only timed.
const bool registered[] = { AddFrame(true), AddFrame(false), AddOpening(10), AddOpening(20),
    Bench::Add(Bench::CComparison("chineese_matrix_tophat")
                   .Requires(L"Image.ChineeseMatrixTransformer")
                   .Ours([] { Bench::ReadEveryRow(OursChineese().Ptr()); })
                   .Theirs("opencv", [] { OpenCVChineese(); })),
    Bench::Add(Bench::CComparison("chineese_tophat_41")
                   .Ours([] { Bench::ReadEveryRow(OursTopHat().Ptr()); }, "tessel-graymorphology")
                   .Theirs("opencv", [] { OpenCVTopHat(); })
                   .Theirs("leptonica", [] {
                       PIX* out = pixTophat(Bench::GrayPix(), 41, 41, L_TOPHAT_BLACK);
                       pixDestroy(&out);
                   })
                   .Check(TopHatAgreement)) };

} // namespace
