// Strokes, skew, rotation and the pixel upscaler beside Leptonica and OpenCV, A4 pages.
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "ipixelupscalerparams.h"
#include "irlestrokesparams.h"
#include "iskewparams.h"
#include "toolset/rotateimpl.h"

namespace {

using Bench::CBytes;

// Consumes the image: the bytes are copied out and the image is destroyed, so temporary results
// can be passed directly. An image that is still needed, such as a cached one, must not go through
// here.
CBytes LeptonicaBytes(PIX* pix)
{
    const CBytes bytes = Bench::Bytes(pix);
    pixDestroy(&pix);
    return bytes;
}

// The bitonal page unpacked for OpenCV: 1 for black.
const cv::Mat& BWMat()
{
    // Unpacked once and shared by the OpenCV strokes. Keeping the values at 0 and 1 lets the
    // morphology results be compared directly with our unpacked bits.
    static const cv::Mat mat = [] {
        const CBytes bits = Bench::Bytes(Bench::BWPage());
        cv::Mat made(Bench::PageHeight, Bench::PageWidth, CV_8UC1);
        std::copy(bits.begin(), bits.end(), made.data);
        return made;
    }();
    return mat;
}

// The kind selects matching operations in Stroked and LeptonicaStroked: the first two filter short
// runs by length, the last two move the ends of runs by a distance.
enum TStroke { S_Black, S_White, S_Expand, S_Contract };

// Here n is a maximum run length for the two filters, but a distance for expansion and
// contraction. LeptonicaStroked turns the same n into brick widths.
LObj::CPtr<Image::IImage> Stroked(TStroke kind, int n)
{
    if (kind == S_Black || kind == S_White) {
        const auto params = Bench::Create<Image::IRLEStrokesFiltrationParams>(L"Image.RLEStrokesFiltrationParams");
        // Mode 0 is checked against Leptonica's opening and mode 1 against its closing, so the
        // numbers must keep this order.
        params->SetMode(kind == S_Black ? 0 : 1);
        params->SetMaxLength(n);
        return Bench::RunByName(L"Image.RLEStrokesFilter", Bench::BWPage(), params.Ptr());
    }
    if (kind == S_Expand) {
        const auto params = Bench::Create<Image::IRLEStrokesExpansionParams>(L"Image.RLEStrokesExpansionParams");
        params->SetDistance(n);
        return Bench::RunByName(L"Image.RLEStrokesExpansionTransformer", Bench::BWPage(), params.Ptr());
    }
    const auto params = Bench::Create<Image::IRLEStrokesContractionParams>(L"Image.RLEStrokesContractionParams");
    params->SetDistance(n);
    return Bench::RunByName(L"Image.RLEStrokesContractionTransformer", Bench::BWPage(), params.Ptr());
}

// The bricks are one pixel high, so the operations act along rows alone. The caller owns the
// result.
PIX* LeptonicaStroked(TStroke kind, int n)
{
    switch (kind) {
    case S_Black:
        // An opening removes black runs shorter than the brick. With n = 5 the brick is 6 wide, so
        // runs of up to 5 pixels vanish and a run of 6 survives.
        return pixOpenBrick(nullptr, Bench::BWPix(), n + 1, 1);
    case S_White:
        // The closing fills white gaps of up to n pixels. The safe variant adds a temporary
        // border, so that pixels near the page edge are not lost.
        return pixCloseSafeBrick(nullptr, Bench::BWPix(), n + 1, 1);
    case S_Expand:
        // A centred brick of 2 * n + 1 adds n pixels at each end of a run; n = 5 needs a width of
        // 11.
        return pixDilateBrick(nullptr, Bench::BWPix(), 2 * n + 1, 1);
    default:
        // Erosion takes n pixels from each end of a run, so with n = 1 a run of 3 leaves 1 pixel
        // and a run of 2 disappears.
        return pixErodeBrick(nullptr, Bench::BWPix(), 2 * n + 1, 1);
    }
}

Bench::CComparison Strokes(const char* operation, TStroke kind, int n)
{
    Bench::CComparison comparison(operation);
    comparison.Ours([kind, n] { Bench::ReadEveryRow(Stroked(kind, n).Ptr()); })
        .Theirs("leptonica", [kind, n] { PIX* out = LeptonicaStroked(kind, n); pixDestroy(&out); });
    // OpenCV joins for expansion and contraction; the two run filters are compared with Leptonica
    // alone.
    if (kind == S_Expand || kind == S_Contract) {
        const auto opencv = [kind, n] {
            cv::Mat out;
            // A kernel of a single row keeps the operation horizontal, like Leptonica's bricks of
            // height 1.
            const cv::Mat row = cv::Mat::ones(1, 2 * n + 1, CV_8U);
            if (kind == S_Expand) {
                cv::dilate(BWMat(), out, row);
            } else {
                // The constant 0 makes the outside of the page white, so a black run touching the
                // edge is shortened there too. OpenCV's default border would leave that end
                // untouched.
                cv::erode(BWMat(), out, row, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
            }
            return out;
        };
        comparison.Theirs("opencv", [opencv] { opencv(); });
        comparison.Check([kind, n, opencv] {
            const CBytes ours = Bench::Bytes(Stroked(kind, n).Ptr());
            // The OpenCV and Leptonica results are each compared with the same output of ours, and
            // the two reports are joined.
            return Bench::Differences(ours, Bench::Bytes(opencv())) + Bench::Differences(ours, LeptonicaBytes(LeptonicaStroked(kind, n)));
        });
    } else {
        comparison.Check([kind, n] {
            return Bench::Differences(Bench::Bytes(Stroked(kind, n).Ptr()), LeptonicaBytes(LeptonicaStroked(kind, n)));
        });
    }
    return comparison.Requires(L"Image.RLEStrokesFilter");
}

// Direction 0 shifts rows sideways and 1 shifts columns, as the counting in SkewAgrees assumes. A
// slope of 1/50 means one pixel of shift for each 50 lines.
LObj::CPtr<Image::IImage> Skewed(int direction)
{
    const auto params = Bench::Create<Image::ISkewParams>(L"Image.SkewParams");
    params->SetDirection(direction);
    params->SetSlope(LObj::rational(1, 50));
    return Bench::RunByName(L"Image.SkewTransformer", Bench::BWPage(), params.Ptr());
}

// Leptonica's page padded by the growth beforehand, so that its shear keeps every pixel.
PIX* PaddedPix(int direction)
{
    // One padded page is kept per direction and reused. The cache owns it, so callers must not
    // destroy the returned image.
    static PIX* padded[2] = { nullptr, nullptr };
    if (padded[direction] == nullptr) {
        // The shift grows across the other dimension: a horizontal shear of a page 3500 rows high
        // moves its last row by about 70 pixels, and 3500 / 50 + 1 reserves 71.
        const int growth = (direction == 0 ? Bench::PageHeight : Bench::PageWidth) / 50 + 1;
        // The space is added on the right for direction 0 and at the bottom for direction 1; the
        // value 0 is white in a bitonal image.
        padded[direction] = pixAddBorderGeneral(Bench::BWPix(), 0, direction == 0 ? growth : 0, 0, direction == 0 ? 0 : growth, 0);
    }
    return padded[direction];
}

PIX* LeptonicaSkewed(int direction)
{
    // Leptonica takes an angle and shifts by its tangent, so the arctangent gives back the slope
    // 1/50 used in Skewed. The two must change together.
    const l_float32 angle = std::atan(1.0f / 50);
    // Ours keeps the top (left) line: Leptonica shears about line 0 the other way round.
    return direction == 0 ? pixHShear(nullptr, PaddedPix(0), 0, -angle, L_BRING_IN_WHITE)
                          : pixVShear(nullptr, PaddedPix(1), 0, angle, L_BRING_IN_WHITE);
}

// Black pixels per line (rows for the horizontal shear, columns for the vertical one): the shears move
// pixels along the lines, so the counts agree though the rounding of the shifts differs.
std::vector<int> CountsPerLine(const CBytes& bits, int width, int height, bool rows)
{
    std::vector<int> counts(rows ? height : width, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each byte is 0 or 1, so adding it counts the black pixels without a test.
            counts[rows ? y : x] += bits[static_cast<size_t>(y) * width + x];
        }
    }
    return counts;
}

std::string SkewAgrees(int direction)
{
    const LObj::CPtr<Image::IImage> ours = Skewed(direction);
    const LObj::CPtr<Image::IImageInfo> info = ours->GetImageInfo();
    // The size is read from the result because the skew can change it. The two images need not be
    // equally wide for direction 0, as just the number of rows sets the length of the vectors; for
    // direction 1 the roles swap.
    const std::vector<int> a = CountsPerLine(Bench::Bytes(ours.Ptr()), info->GetWidth(), info->GetHeight(), direction == 0);
    PIX* theirs = LeptonicaSkewed(direction);
    const std::vector<int> b = CountsPerLine(Bench::Bytes(theirs), pixGetWidth(theirs), pixGetHeight(theirs), direction == 0);
    // The image is released only after its bytes, width and height have been read.
    pixDestroy(&theirs);
    return a == b ? std::string() : "black pixels per line differ";
}

// Builds the rotated page from a fetcher, which supplies both the size and the rows. The 13/10 is
// in degrees, as the 1.3 converted to radians for Leptonica shows, and must match OpenCVRotated.
LObj::CPtr<Image::IImage> Rotated()
{
    const LObj::CPtr<Image::CRotateGrayImpl> fetcher = new Image::CRotateGrayImpl(Bench::GrayPage(), LObj::rational(13, 10));
    const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
    return services->CreateGrayImage(fetcher->GetResultImageInfo(), fetcher.Ptr());
}

// The same inverse map in OpenCV, white (brightness 255) outside.
cv::Mat OpenCVRotated(const cv::Size& size)
{
    int32_t c, s;
    // Sine and cosine come as integers scaled by 32768. Taking them from the same function as our
    // rotation keeps the angle's rounding out of the comparison.
    Image::RotationCosSin(LObj::rational(13, 10), c, s);
    const double wr = size.width - 1, hr = size.height - 1;
    // The offsets make the centres meet. Putting the output centre (wr / 2, hr / 2) into the map
    // cancels the sine and cosine terms and leaves (PageWidth - 1) / 2, which is 500 for a width
    // of 1001; the line below does the same for y.
    const double x0 = (Bench::PageWidth * 32768.0 - s * hr - c * wr - 32768) / 2 / 32768;
    const double y0 = (Bench::PageHeight * 32768.0 - 32768 + s * wr - c * hr) / 2 / 32768;
    const cv::Mat map = (cv::Mat_<double>(2, 3) << c / 32768.0, s / 32768.0, x0, -s / 32768.0, c / 32768.0, y0);
    cv::Mat out;
    // The matrix already leads from output to source. Without the inverse flag OpenCV would invert
    // it first and turn the page the other way.
    cv::warpAffine(Bench::GrayMat(), out, map, size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(255));
    return out;
}

std::string RotationAgrees()
{
    const LObj::CPtr<Image::IImage> ours = Rotated();
    const LObj::CPtr<Image::IImageInfo> info = ours->GetImageInfo();
    const CBytes a = Bench::Bytes(ours.Ptr());
    // OpenCV is given the size of our result, so index i means the same pixel in both arrays. The
    // inversion turns its brightness into ink and its white border into 0.
    const CBytes b = Bench::Inverted(Bench::Bytes(OpenCVRotated(cv::Size(info->GetWidth(), info->GetHeight()))));
    // OpenCV quantises positions to 1/32 pixel: within 8 everywhere, within 1 on 97 % of the pixels.
    size_t close = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // The bytes are promoted to int before the subtraction, so a negative difference is kept
        // and abs sees its true size.
        close += std::abs(a[i] - b[i]) <= 1;
    }
    return Bench::Differences(a, b, 8) + (close >= a.size() * 97 / 100 ? "" : "fewer than 97 % within 1");
}

// The gray page reduced to a half and a third outside the timing, the upscaler's input.
const Image::IImage* SmallPage(int mode)
{
    static LObj::CPtr<Image::IImage> pages[2];
    // Mode 1 uses the first slot, the half-size page; another mode uses the second, reduced to a
    // third. The reference lets the assignment below fill the cache, which also keeps the returned
    // pointer valid.
    LObj::CPtr<Image::IImage>& page = pages[mode == 1 ? 0 : 1];
    if (page.IsNull()) {
        const auto params = Bench::Create<Image::IStretchParams>(L"Image.StretchParams");
        params->SetScale(mode == 1 ? 0.5 : 1.0 / 3);
        page = Bench::RunByName(L"Image.StretchTransformer", Bench::GrayPage(), params.Ptr());
    }
    return page.Ptr();
}

const cv::Mat& SmallMat(int mode)
{
    static cv::Mat mats[2];
    cv::Mat& mat = mats[mode == 1 ? 0 : 1];
    if (mat.empty()) {
        const LObj::CPtr<Image::IImageInfo> info = SmallPage(mode)->GetImageInfo();
        // OpenCV is given brightness, like the other gray matrices here, so the ink of the small
        // page is inverted.
        const CBytes bytes = Bench::Inverted(Bench::Bytes(SmallPage(mode)));
        // The size comes from the reduced image itself, so rounding of a side that does not divide
        // evenly is taken over as it is.
        mat = cv::Mat(info->GetHeight(), info->GetWidth(), CV_8UC1);
        std::copy(bytes.begin(), bytes.end(), mat.data);
    }
    return mat;
}

Bench::CComparison Upscaling(const char* operation, int mode)
{
    // The factor undoes the reduction in SmallPage, 2 for a half and 3 for a third, and sets
    // OpenCV's output size. No check is attached, since the interpolations follow different rules.
    const int factor = mode == 1 ? 2 : 3;
    return Bench::CComparison(operation)
        .Requires(L"Image.PixelUpscaler")
        .Ours([mode] {
            static const auto params = [mode] {
                const auto made = Bench::Create<Image::IPixelUpscalerParams>(L"Image.PixelUpscalerParams");
                made->SetMode(mode);
                return made;
            }();
            Bench::ReadEveryRow(Bench::RunByName(L"Image.PixelUpscaler", SmallPage(mode), params.Ptr()).Ptr());
        })
        .Theirs("opencv-lanczos4", [mode, factor] { cv::Mat out; cv::resize(SmallMat(mode), out, cv::Size(), factor, factor, cv::INTER_LANCZOS4); })
        .Theirs("opencv-cubic", [mode, factor] { cv::Mat out; cv::resize(SmallMat(mode), out, cv::Size(), factor, factor, cv::INTER_CUBIC); });
}

// The initialisers register the comparisons during static initialisation. The number in each
// stroke name repeats the n passed beside it, so the two should be edited together.
const bool registered[] = {
    Bench::Add(Strokes("bw_black_filter_1", S_Black, 1)),
    Bench::Add(Strokes("bw_black_filter_5", S_Black, 5)),
    Bench::Add(Strokes("bw_white_filter_1", S_White, 1)),
    Bench::Add(Strokes("bw_white_filter_5", S_White, 5)),
    Bench::Add(Strokes("bw_expand_1", S_Expand, 1)),
    Bench::Add(Strokes("bw_expand_5", S_Expand, 5)),
    Bench::Add(Strokes("bw_contract_1", S_Contract, 1)),
    Bench::Add(Strokes("bw_contract_5", S_Contract, 5)),
    Bench::Add(Bench::CComparison("bw_skew_horizontal")
            .Requires(L"Image.SkewTransformer")
            .Ours([] { Bench::ReadEveryRow(Skewed(0).Ptr()); })
            .Theirs("leptonica", [] { PIX* out = LeptonicaSkewed(0); pixDestroy(&out); })
            .Check([] { return SkewAgrees(0); })),
    Bench::Add(Bench::CComparison("bw_skew_vertical")
            .Requires(L"Image.SkewTransformer")
            .Ours([] { Bench::ReadEveryRow(Skewed(1).Ptr()); })
            .Theirs("leptonica", [] { PIX* out = LeptonicaSkewed(1); pixDestroy(&out); })
            .Check([] { return SkewAgrees(1); })),
    Bench::Add(Bench::CComparison("gray_rotate_1.3")
            .Ours([] { Bench::ReadEveryRow(Rotated().Ptr()); }, "tessel-routine")
            .Theirs("opencv", [] {
                // The output size is taken from our rotated image, so that OpenCV fills the same
                // number of pixels.
                const LObj::CPtr<Image::IImageInfo> info = Rotated()->GetImageInfo();
                OpenCVRotated(cv::Size(info->GetWidth(), info->GetHeight()));
            })
            .Theirs("leptonica", [] { PIX* out = pixRotateAMGray(Bench::GrayPix(), 1.3f * 3.14159265f / 180, 255); pixDestroy(&out); })
            .Check(RotationAgrees)),
    Bench::Add(Upscaling("gray_upscale_mode1", 1)),
    Bench::Add(Upscaling("gray_upscale_mode5", 5)),
};

} // namespace
