// Bitonal morphology, edge noise and the fast Hough transform on A4 pages: brick dilation, erosion, opening and
// closing beside Leptonica's brick operations (outside off, as ours: bit-exact) and OpenCV on the page as 0/255
// (border 0); edge noise along rows, columns and one diagonal beside Leptonica's vertical erosion; the fast Hough on
// the gray page stretched to 800 x 512 and padded to 1824 x 512 beside cv::HoughLines on it binarized (another
// transform: a speed reference).
#include <opencv2/imgproc.hpp>
#include "benchcommon.h"
#include "imorphologicaledgenoiseparams.h"
#include "imorphologicalfilteringparams.h"
#include "toolset/nonmaximumsuppression.h"

namespace {

using Bench::CBytes;

// One entry describes the same brick twice: Kind, Shape and Size go to our filter, Width and
// Height to the other libraries. The two descriptions must match or the bit-exact check fails: the
// 15x1 opening has Size 14 and a horizontal shape, so Width is 14 + 1 = 15 and Height stays 1.
struct CBrick {
    const char* Operation;
    int Kind; // Image::TMorphologicalOperation
    int Shape;
    int Size;
    int Width; // of the brick, Size + 1 along each of the shape's directions
    int Height;
};

// The registered lambdas keep references to these elements, so the table has to live as long as
// the comparisons do, which its namespace scope ensures. Each Size is even, which gives the bricks
// odd sides and a centre pixel.
const CBrick bricks[] = {
    { "bw_dilate_3x3", Image::MO_Dilation, Image::SES_Square, 2, 3, 3 },
    { "bw_erode_3x3", Image::MO_Erosion, Image::SES_Square, 2, 3, 3 },
    { "bw_open_15x1", Image::MO_Opening, Image::SES_Horizontal, 14, 15, 1 },
    { "bw_close_1x15", Image::MO_Closing, Image::SES_Vertical, 14, 1, 15 },
    { "bw_erode_1x15", Image::MO_Erosion, Image::SES_Vertical, 14, 1, 15 },
    { "bw_dilate_27x27", Image::MO_Dilation, Image::SES_Square, 26, 27, 27 },
};

LObj::CPtr<Image::IImage> Ours(const CBrick& brick)
{
    const auto params = Bench::Create<Image::IMorphologicalFilteringParams>(L"Image.MorphologicalFilteringParams");
    params->SetOperation(brick.Kind);
    params->SetShape(brick.Shape);
    params->SetSize(brick.Size);
    return Bench::RunByName(L"Image.MorphologicalFilter", Bench::BWPage(), params.Ptr());
}

// Each call allocates a new PIX, because the destination passed is null, and the caller must
// destroy it. The default branch serves closing, so a new kind of operation needs its own case or
// it would be closed without notice.
PIX* Leptonica(const CBrick& brick)
{
    switch (brick.Kind) {
    case Image::MO_Dilation:
        return pixDilateBrick(nullptr, Bench::BWPix(), brick.Width, brick.Height);
    case Image::MO_Erosion:
        return pixErodeBrick(nullptr, Bench::BWPix(), brick.Width, brick.Height);
    case Image::MO_Opening:
        return pixOpenBrick(nullptr, Bench::BWPix(), brick.Width, brick.Height);
    default:
        return pixCloseBrick(nullptr, Bench::BWPix(), brick.Width, brick.Height);
    }
}

// The page as 0/255 for OpenCV, black 255.
const cv::Mat& Mask()
{
    static const cv::Mat mat = [] {
        const CBytes bits = Bench::Bytes(Bench::BWPage());
        // A newly allocated Mat has no gaps between its rows, which is why the loop can fill it
        // with one flat index in the order of the unpacked page.
        cv::Mat made(Bench::PageHeight, Bench::PageWidth, CV_8UC1);
        for (size_t i = 0; i < bits.size(); ++i) {
            made.data[i] = bits[i] != 0 ? 255 : 0;
        }
        return made;
    }();
    return mat;
}

// Makes a single pass only: a kind other than dilation is eroded. Opening and closing need two
// passes, so RegisterBricks keeps them away from here.
cv::Mat OpenCV(const CBrick& brick)
{
    const cv::Mat kernel = cv::Mat::ones(brick.Height, brick.Width, CV_8U);
    cv::Mat out;
    if (brick.Kind == Image::MO_Dilation) {
        cv::dilate(Mask(), out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    } else {
        // The border value must be given: with OpenCV's default the outside never affects an
        // erosion, and black touching the page edge would survive. With 0 the outside counts as
        // white and eats into it, as in the other two libraries.
        cv::erode(Mask(), out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    }
    // Brings 0/255 down to the 0/1 that Bench::Bytes gives for a bitonal page; otherwise each
    // black pixel would count as a difference.
    for (int i = 0; i < out.rows * out.cols; ++i) {
        out.data[i] = out.data[i] != 0 ? 1 : 0;
    }
    return out;
}

bool RegisterBricks()
{
    for (const CBrick& brick : bricks) {
        Bench::CComparison comparison(brick.Operation);
        comparison.Ours([&brick] { Bench::ReadEveryRow(Ours(brick).Ptr()); })
            .Theirs("leptonica", [&brick] { PIX* out = Leptonica(brick); pixDestroy(&out); });
        // OpenCV joins only for dilation and erosion; opening and closing are compared with
        // Leptonica alone.
        const bool basic = brick.Kind == Image::MO_Dilation || brick.Kind == Image::MO_Erosion;
        if (basic) {
            comparison.Theirs("opencv", [&brick] { OpenCV(brick); });
        }
        // The brick is captured by reference because it lives in the static table, but basic by
        // value because it is gone after this turn of the loop.
        comparison.Check([&brick, basic] {
            const CBytes ours = Bench::Bytes(Ours(brick).Ptr());
            PIX* pix = Leptonica(brick);
            // The bytes are taken before the PIX is destroyed. Texts from both comparisons are
            // joined, and an empty result means that our output equals each of the others.
            std::string differences = Bench::Differences(ours, Bench::Bytes(pix));
            pixDestroy(&pix);
            if (basic) {
                differences += Bench::Differences(ours, Bench::Bytes(OpenCV(brick)));
            }
            return differences;
        });
        Bench::Add(comparison.Requires(L"Image.MorphologicalFilter"));
    }
    return true;
}

// Initialising this constant is what runs the registration. It stands after the table that the
// loop reads.
const bool bricksRegistered = RegisterBricks();

// Edge noise of one pass: rows (0), columns (1) or the diagonals (2), steps of 2 pixels.
LObj::CPtr<Image::IImage> Noised(int pass)
{
    const auto params = Bench::Create<Image::IMorphologicalEdgeNoiseParams>(L"Image.MorphologicalEdgeNoiseParams");
    // Only the weight of the chosen pass is nonzero, so each comparison times one direction alone:
    // pass 1 gives weights 0, 0.5 and 0.
    params->SetHorizontalWeight(pass == 0 ? 0.5 : 0);
    params->SetVerticalWeight(pass == 1 ? 0.5 : 0);
    params->SetDiagonalWeight(pass == 2 ? 0.5 : 0);
    params->SetShrinkProbability(0.3);
    params->SetGrowProbability(0.3);
    params->SetNoiseSize(3);
    return Bench::RunByName(L"Image.MorphologicalEdgeNoiseClass", Bench::BWPage(), params.Ptr());
}

bool RegisterNoise()
{
    // The order must follow the pass numbers that Noised understands, since the loop index picks
    // both the name and the weight.
    const char* names[] = { "bw_edge_noise_rows", "bw_edge_noise_columns", "bw_edge_noise_diagonals" };
    for (int pass = 0; pass < 3; ++pass) {
        Bench::Add(Bench::CComparison(names[pass])
                       .Ours([pass] { Bench::ReadEveryRow(Noised(pass).Ptr()); })
                       .Theirs("leptonica", [] { PIX* out = pixErodeBrick(nullptr, Bench::BWPix(), 1, 15); pixDestroy(&out); })
                       .Check([pass] {
                           const CBytes a = Bench::Bytes(Noised(pass).Ptr());
                           // The noise has no counterpart to compare with, so the check asks only
                           // for repeatability: the same page and parameters must give the same
                           // bytes twice.
                           return a == Bench::Bytes(Noised(pass).Ptr()) ? std::string() : "two calls differ";
                       })
                       .Requires(L"Image.MorphologicalEdgeNoiseClass"));
    }
    return true;
}

const bool noiseRegistered = RegisterNoise();

// The padding is (1824 - 800) / 2 = 512 columns on each side, as wide as the image is high, and
// the page takes columns 512 to 1311.
const int houghWidth = 800;
const int houghPadded = 1824;
const int houghHeight = 512;

// The gray page stretched to 800 x 512 (ink), padded with white to 1824 columns.
const cv::Mat& HoughInk()
{
    static const cv::Mat mat = [] {
        cv::Mat small;
        cv::resize(Bench::GrayMat(), small, cv::Size(houghWidth, houghHeight), 0, 0, cv::INTER_AREA);
        // The values are ink, not brightness, so 0 is white paper here.
        cv::Mat padded(houghHeight, houghPadded, CV_8UC1, cv::Scalar(0));
        cv::Mat ink = 255 - small;
        // The copy lands in padded because the rectangle has exactly the size and type of ink.
        // With another size copyTo would allocate a new matrix for the temporary view and leave
        // padded blank.
        ink.copyTo(padded(cv::Rect((houghPadded - houghWidth) / 2, 0, houghWidth, houghHeight)));
        return padded;
    }();
    return mat;
}

const Image::IImage* HoughImage()
{
    // The static pointer owns the image for the rest of the run, so the raw pointer returned stays
    // valid and callers must not release it.
    static const LObj::CPtr<Image::IImage> image = [] {
        const cv::Mat& ink = HoughInk();
        const auto services = Bench::Create<Image::IImageServices>(L"Image.ImageServices");
        LObj::CPtr<Image::IImage> made = services->CreateWritableGrayImage(ink.cols, ink.rows, 300);
        // Holds the writer during the loop; the cast below yields a plain pointer that keeps
        // nothing alive.
        const LObj::CPtr<LObj::IObject> object = made->GetWriter();
        auto* writer = dynamic_cast<Image::IGrayImageWriter*>(object.Ptr());
        for (int y = 0; y < ink.rows; ++y) {
            // Copies one byte per pixel through the address of the first pixel's Value. Each line
            // is released before the next is requested.
            std::copy(ink.ptr<uint8_t>(y), ink.ptr<uint8_t>(y) + ink.cols, &writer->GetLineBuffer(y)->Value);
            writer->ReleaseLine(y);
        }
        return made;
    }();
    return image.Ptr();
}

const cv::Mat& HoughBinary()
{
    static const cv::Mat mat = [] {
        cv::Mat out;
        // Ink above 127 becomes 255 and the rest 0: 127 itself goes to 0. HoughLines takes each
        // nonzero pixel as a point that votes.
        cv::threshold(HoughInk(), out, 127, 255, cv::THRESH_BINARY);
        return out;
    }();
    return mat;
}

const bool houghRegistered = Bench::Add(
    Bench::CComparison("fast_hough_1824x512")
        .Ours([] { Bench::ReadEveryRow(Bench::RunByName(L"Image.FastHoughTransformerTransformer", HoughImage(), nullptr).Ptr()); })
        .Theirs("opencv", [] {
            std::vector<cv::Vec2f> lines;
            // Steps of one pixel in distance and one degree in angle; only lines with more than
            // 200 votes are kept.
            cv::HoughLines(HoughBinary(), lines, 1, CV_PI / 180, 200);
        })
        .Check([] {
            const LObj::CPtr<Image::IImage> result =
                Bench::RunByName(L"Image.FastHoughTransformerTransformer", HoughImage(), nullptr);
            const LObj::CPtr<Image::IImageInfo> info = result->GetImageInfo();
            // Only the size is checked, as the two transforms give different kinds of output. The
            // width stays 1824 and the height becomes 2 * 512 - 1 = 1023.
            return info->GetWidth() == houghPadded && info->GetHeight() == 2 * houghHeight - 1 ? std::string()
                                                                                               : "wrong result size";
        })
        .Requires(L"Image.FastHoughTransformerTransformer"));

} // namespace

namespace {

// Block maxima of radius 5 on the gray page, beside OpenCV's 11 x 11 dilation compared with the page (a maximum of
// another definition: a speed reference).
const bool blockMaximaRegistered = Bench::Add(
    Bench::CComparison("gray_block_maxima_r5")
        .Ours([] {
            Image::CNonMaximumSuppression suppression(5, 5);
            LObj::CArray<Image::CLocalMaximum> maxima;
            suppression.FindLocalMaxima(Bench::GrayPage(), maxima);
        }, "tessel-routine")
        .Theirs("opencv", [] {
            cv::Mat dilated, peaks;
            cv::dilate(Bench::GrayMat(), dilated, cv::Mat::ones(11, 11, CV_8U));
            // The window includes the pixel itself, so its maximum is never below the pixel and
            // "greater or equal" marks exactly those that reach it. On a flat patch that is the
            // highest in its window, all pixels are marked, not just one.
            cv::compare(Bench::GrayMat(), dilated, peaks, cv::CMP_GE);
        }));

} // namespace
