// Canny edges and gradient magnitudes through the loader: fixtures whose edges are known, colour and
// bitonal sources converted first, converter chains, the parameters, and every failure of the primitives
// with no block of theirs left behind.
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include <ipp/ipp.h>
#include "icannyedgedetectionparams.h"
#include "icolorityconversionparams.h"
#include "izerocrossedgedetectorparams.h"
#include "support/stripinvariance.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Fixture that runs both transformers against a stubbed ipp. The detector, the gradient and params
// are made anew for each test, so params starts at its defaults and a test that needs other
// thresholds sets them itself before it calls Edges.
class Canny : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTessel();
        // Forced statuses and call counts live in the stub, not in the fixture, so they are
        // cleared on both sides of each test. One left behind would make calls of the next test
        // fail or spoil its counts.
        ippStub_Reset();
        detector = Create<Image::IImageTransformer>(L"Image.CannyEdgeDetector");
        gradient = Create<Image::IImageTransformer>(L"Image.GradientMagnitudeCalculator");
        params = Create<Image::ICannyEdgeDetectionParams>(L"Image.CannyEdgeDetectionParams");
    }
    void TearDown() override { ippStub_Reset(); }

    LObj::CPtr<Image::IImage> Edges(const Image::IImage* image, Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        LObj::CPtr<Image::IImage> result;
        detector->Transform(result, image, params.Ptr(), chain);
        return result;
    }
    // Unlike Edges, this passes on the caller's parameter object, null by default, so a test can
    // hand over nothing at all or an object of another type.
    LObj::CPtr<Image::IImage> Gradient(const Image::IImage* image, const LObj::IObject* with = nullptr,
        Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        LObj::CPtr<Image::IImage> result;
        gradient->Transform(result, image, with, chain);
        return result;
    }

    LObj::CPtr<Image::IImageTransformer> detector;
    LObj::CPtr<Image::IImageTransformer> gradient;
    LObj::CPtr<Image::ICannyEdgeDetectionParams> params;
};

// Row lines of a bitonal image as text.
std::vector<std::string> Lines(const Image::IImage* image)
{
    const int h = image->GetImageInfo()->GetHeight();
    // The runs are read straight from the RLE reader, so the image must be bitonal and its reader
    // must have that interface. A row without a run gives an empty string, and runs are written
    // half-open: [0,30) covers columns 0 to 29.
    const LObj::CPtr<Image::IRLEImageReader> reader(dynamic_cast<Image::IRLEImageReader*>(image->GetReader().Ptr()));
    std::vector<std::string> lines;
    for (int y = 0; y < h; ++y) {
        lines.push_back(LineText(reader->GetLine(y)));
        reader->ReleaseLine(y);
    }
    return lines;
}

TEST_F(Canny, KnownEdges)
{
    EXPECT_EQ(params->GetLowThreshold(), 30);
    EXPECT_EQ(params->GetHighThreshold(), 60);
    // A uniform page: no run anywhere.
    const LObj::CPtr<Image::IImage> flat = MakeGrayImage(30, 8, std::vector<uint8_t>(240, 140));
    const LObj::CPtr<Image::IImage> none = Edges(flat.Ptr());
    EXPECT_EQ(none->GetColority(), Image::C_BW);
    EXPECT_EQ(Lines(none.Ptr()), std::vector<std::string>(8, ""));
    EXPECT_EQ(ReadPixels(Gradient(flat.Ptr()).Ptr()).Data, std::vector<uint8_t>(240, 0));
    // A horizontal step across the width: one run [0, w) on the upper row of the plateau pair.
    std::vector<uint8_t> step(30 * 8, 0);
    // Rows 0 to 3 stay 0 and rows 4 to 7 become 200. Rows 3 and 4 both border on the step, yet the
    // edge is expected on row 3 alone, one pixel thick.
    std::fill(step.begin() + 30 * 4, step.end(), 200);
    std::vector<std::string> expected(8, "");
    expected[3] = "[0,30)";
    EXPECT_EQ(Lines(Edges(MakeGrayImage(30, 8, step).Ptr()).Ptr()), expected);
    // A vertical step near the right border: runs that end at the width.
    std::vector<uint8_t> right(12 * 5, 0);
    for (int y = 0; y < 5; ++y) {
        // Only column 11 is 255, so the step lies between columns 10 and 11. The edge is again on
        // the side that comes first, which gives the run [10,11): column 10 alone.
        right[y * 12 + 11] = 255;
    }
    EXPECT_EQ(Lines(Edges(MakeGrayImage(12, 5, right).Ptr()).Ptr()), std::vector<std::string>(5, "[10,11)"));
    // 1 x 1 and 2 x 2 images have no gradient and no edge.
    EXPECT_EQ(Lines(Edges(MakeGrayImage(1, 1, { 255 }).Ptr()).Ptr()), std::vector<std::string>(1, ""));
    EXPECT_EQ(Lines(Edges(MakeGrayImage(2, 2, { 0, 255, 255, 0 }).Ptr()).Ptr()).size(), 2u);
}

TEST_F(Canny, ColourAndBitonalSourcesAreConvertedFirst)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(2, 37, 21, 4);
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "..####....", "..####....", "..........", "...###...." });
    // Does by hand the conversion that both transformers are expected to do themselves. The
    // polarity is set explicitly, so that the comparison does not hang on the default of the
    // conversion parameters.
    const auto toGray = [](const Image::IImage* image) {
        const LObj::CPtr<Image::IImageTransformer> converter = Create<Image::IImageTransformer>(L"Image.ColorityConversionToGrayTransformer");
        const auto conversion = Create<Image::IColorityConversionParams>(L"Image.ColorityConversionParams");
        conversion->SetInvertedGray(false);
        LObj::CPtr<Image::IImage> gray;
        converter->Transform(gray, image, conversion.Ptr(), nullptr);
        return gray;
    };
    for (const Image::IImage* image : { rgb.Ptr(), bw.Ptr() }) {
        const LObj::CPtr<Image::IImage> gray = toGray(image);
        EXPECT_SAME_IMAGE(Edges(image).Ptr(), Edges(gray.Ptr()).Ptr());
        EXPECT_SAME_IMAGE(Gradient(image).Ptr(), Gradient(gray.Ptr()).Ptr());
    }
    // The chain gets the conversion's steps, then the transformer's identity.
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    Edges(rgb.Ptr(), chain.Ptr());
    const std::vector<std::string> cannySteps = DescribeSteps(chain.Ptr());
    ASSERT_FALSE(cannySteps.empty());
    EXPECT_EQ(cannySteps.back(), "identity 37x21");
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> second = MakeChain();
    Gradient(rgb.Ptr(), nullptr, second.Ptr());
    EXPECT_EQ(DescribeSteps(second.Ptr()), cannySteps);
}

TEST_F(Canny, SameRowsWhateverStripsTheSourceComesIn)
{
    for (int colority : { 0, 1, 2 }) {
        const LObj::CPtr<Image::IImage> page = MakeRandomImage(colority, 300, 40, 12);
        ExpectStripInvariant(page.Ptr(), [&](const Image::IImage* source) { return Edges(source); });
        ExpectStripInvariant(page.Ptr(), [&](const Image::IImage* source) { return Gradient(source); });
    }
}

TEST_F(Canny, GradientIgnoresItsParameters)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 40, 9, 3);
    // A transformer that reads its parameters would refuse an object of this type, as the detector
    // does; the gradient must give the same pixels as with null.
    const auto foreign = Create<Image::IZeroCrossEdgeDetectorParams>(L"Image.ZeroCrossEdgeDetectorParams");
    EXPECT_SAME_IMAGE(Gradient(gray.Ptr(), foreign.Ptr()).Ptr(), Gradient(gray.Ptr()).Ptr());
    // The 3 x 3 fixture: 63 around an impulse.
    EXPECT_EQ(ReadPixels(Gradient(MakeGrayImage(3, 3, { 0, 0, 0, 0, 255, 0, 0, 0, 0 }).Ptr()).Ptr()).Data,
        std::vector<uint8_t>({ 63, 63, 63, 63, 0, 63, 63, 63, 63 }));
}

TEST_F(Canny, ParametersAndTheirArchive)
{
    params->SetLowThreshold(7);
    params->SetHighThreshold(250);
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    EXPECT_EQ(bytes, std::vector<uint8_t>({ 0, 7, 250 }));
    const auto loaded = Create<Image::ICannyEdgeDetectionParams>(L"Image.CannyEdgeDetectionParams");
    // Low 90 above high 20 is loaded without complaint: the order of the thresholds is no rule of
    // the parameter object. The detector checks it when it runs.
    DeserializeBytes(loaded.Ptr(), { 0, 90, 20 });
    EXPECT_EQ(loaded->GetLowThreshold(), 90);
    EXPECT_EQ(loaded->GetHighThreshold(), 20);
}

// Lets the calls before the failing one succeed (a forced status 0 counts as one call each), then fails
// whatever comes next.
void FailAfter(const std::vector<std::pair<const char*, int>>& before, IppStatus status)
{
    for (const auto& call : before) {
        // The count tells repeated calls apart: a name listed with 2 succeeds twice, and its third
        // call falls to the wildcard below.
        ippStub_ForceStatus(call.first, 0, call.second);
    }
    // The wildcard has no limit of calls. The named entries must win over it for as long as they
    // have calls left, or the first call would fail in every case.
    ippStub_ForceStatus("*", status, -1);
}

TEST_F(Canny, EveryFailureIsReportedAndNoBlockIsLeft)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 20, 10, 1);
    const char* const sizeX = "ippiFilterSobelNegVertBorderGetBufferSize";
    const char* const sizeY = "ippiFilterSobelHorizBorderGetBufferSize";
    const char* const cannySize = "ippiCannyGetSize";
    const char* const m8 = "ippsMalloc_8u";
    const char* const m16 = "ippsMalloc_16s";
    const char* const sobelX = "ippiFilterSobelNegVertBorder_8u16s_C1R";
    const char* const sobelY = "ippiFilterSobelHorizBorder_8u16s_C1R";
    // Each row lists the calls that succeed; the one after them fails, and line is the place the
    // report must name. Together the rows walk through the detector's order: three size queries,
    // two 8u blocks, a 16s block, the first Sobel, a second 16s block, the second Sobel, a third
    // 8u block and the Canny call. With m8 at 2, m16 at 1 and sobelX at 1, for example, it is the
    // second 16s allocation that fails.
    const struct {
        std::vector<std::pair<const char*, int>> before;
        int line;
    } cases[] = {
        { {}, 125 },
        { { { sizeX, 1 } }, 130 },
        { { { sizeX, 1 }, { sizeY, 1 } }, 135 },
        { { { sizeX, 1 }, { sizeY, 1 }, { cannySize, 1 } }, 140 },
        { { { sizeX, 1 }, { sizeY, 1 }, { cannySize, 1 }, { m8, 1 } }, 143 },
        { { { sizeX, 1 }, { sizeY, 1 }, { cannySize, 1 }, { m8, 2 } }, 147 },
        { { { sizeX, 1 }, { sizeY, 1 }, { cannySize, 1 }, { m8, 2 }, { m16, 1 } }, 154 },
        { { { sizeX, 1 }, { sizeY, 1 }, { cannySize, 1 }, { m8, 2 }, { m16, 1 }, { sobelX, 1 } }, 157 },
        { { { sizeX, 1 }, { sizeY, 1 }, { cannySize, 1 }, { m8, 2 }, { m16, 2 }, { sobelX, 1 } }, 163 },
        { { { sizeX, 1 }, { sizeY, 1 }, { cannySize, 1 }, { m8, 2 }, { m16, 2 }, { sobelX, 1 }, { sobelY, 1 } }, 166 },
        { { { sizeX, 1 }, { sizeY, 1 }, { cannySize, 1 }, { m8, 3 }, { m16, 2 }, { sobelX, 1 }, { sobelY, 1 } }, 177 },
    };
    // Taken once the source image exists, so later counts are compared with this baseline and not
    // with zero.
    const int live = ippStub_GetLiveAllocations();
    for (const auto& c : cases) {
        // The allocators ignore warnings; every other call fails on one as well.
        const bool allocation = c.line == 140 || c.line == 143 || c.line == 147 || c.line == 157 || c.line == 166;
        for (IppStatus status : { -4, 3 }) {
            if (allocation && status > 0) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "line " << c.line << ", status " << status);
            ippStub_Reset();
            FailAfter(c.before, status);
            EXPECT_INTERNAL_ERROR(Edges(gray.Ptr()), "cannyedgedetector", c.line);
            ippStub_Reset();
            EXPECT_EQ(ippStub_GetLiveAllocations(), live);
        }
    }
    // Thresholds: 0 < low < high, checked once the derivatives are made.
    const std::pair<int, int> thresholds[] = { { 0, 60 }, { 60, 60 }, { 61, 60 }, { 255, 0 } };
    // The pairs break the rule in turn by a low of 0, by equality, by a low just above high, and
    // by a high of 0.
    for (const auto& t : thresholds) {
        params->SetLowThreshold(static_cast<unsigned char>(t.first));
        params->SetHighThreshold(static_cast<unsigned char>(t.second));
        EXPECT_INTERNAL_ERROR(Edges(gray.Ptr()), "cannyedgedetector", 170);
        // One horizontal Sobel call and no Canny call place the check between the two. The counts
        // are read before the reset, which clears them for the next pair.
        EXPECT_EQ(ippStub_GetCallCount("ippiFilterSobelHorizBorder_8u16s_C1R"), 1);
        EXPECT_EQ(ippStub_GetCallCount("ippiCanny_16s8u_C1R"), 0);
        EXPECT_EQ(ippStub_GetLiveAllocations(), live);
        ippStub_Reset();
    }
    params->SetLowThreshold(1);
    params->SetHighThreshold(2);
    EXPECT_NO_REPORT(Edges(gray.Ptr()));
    // Five frees match the three 8u and two 16s allocations of a complete run. The reset that
    // ended the loop makes the count cover this run alone.
    EXPECT_EQ(ippStub_GetCallCount("ippsFree"), 5);
    EXPECT_EQ(ippStub_GetLiveAllocations(), live);
}

TEST_F(Canny, BadInputIsReported)
{
    LObj::CPtr<Image::IImage> result;
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 8, 8, 1);
    EXPECT_INTERNAL_ERROR(detector->Transform(result, nullptr, params.Ptr(), nullptr), "cannyedgedetector", 26);
    EXPECT_INTERNAL_ERROR(detector->Transform(result, gray.Ptr(), nullptr, nullptr), "errors", 148);
    const auto other = Create<Image::IZeroCrossEdgeDetectorParams>(L"Image.ZeroCrossEdgeDetectorParams");
    EXPECT_INTERNAL_ERROR(detector->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(gradient->Transform(result, nullptr, nullptr, nullptr), "gradientmagnitudecalculator", 27);
    // A side of 2 is refused in either direction, while the 3 x 3 fixture above is accepted. The
    // detector has no such limit and takes even 1 x 1.
    EXPECT_INTERNAL_ERROR(Gradient(MakeRandomImage(1, 2, 5, 1).Ptr()), "gradienthelper", 27);
    EXPECT_INTERNAL_ERROR(Gradient(MakeRandomImage(2, 5, 2, 1).Ptr()), "gradienthelper", 27);
}

} // namespace
