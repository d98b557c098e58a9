// The zero-cross edge detector through the loader: the rule list against a reference on images near 128
// in every mode and at distances 1 to 3, the worked examples, the parameters and their archive, bad input.
#include <cstdlib>
#include <vector>
#include <gtest/gtest.h>
#include <crt/crt.h>
#include "icannyedgedetectionparams.h"
#include "izerocrossedgedetectorparams.h"
#include "support/stripinvariance.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// The rule list, written out: each test whose crossing is too weak hands on to the next.
int ReferenceStrength(const CPixels& p, int x, int y, int n, int t)
{
    const int w = p.Width;
    const int h = p.Height;
    // Columns closer than n to either side lack a pixel at distance n and are never edges. With n
    // at least 1 the guard also covers the direct neighbours read below.
    if (x < n || x >= w - n) {
        return 0;
    }
    const auto c = [&](int dx) { return static_cast<int>(p.At(x + dx, y)); };
    const auto v = [&](int dy) { return static_cast<int>(p.At(x, y + dy)); };
    // Where the row n above or n below is missing, the column tests are left out, and && stops
    // before v can read outside the image. The row tests still apply.
    const bool column = y - n >= 0 && y + n < h;
    // The crossing is looked for at the direct neighbours, but the strength is the difference of
    // the two pixels n away; the centre does not count in it. The edge belongs to the pixel below
    // 128, and a centre above 128 is never one.
    if ((c(0) < 128 && c(1) > 128) || (c(-1) > 128 && c(0) < 128)) {
        // Strictly greater, so a returned strength is at least 1 and 0 can mean no edge. The first
        // test that is strong enough wins, even if a later one would give a larger value.
        if (std::abs(c(n) - c(-n)) > t) {
            return std::abs(c(n) - c(-n));
        }
    }
    if (column && ((c(0) < 128 && v(1) > 128) || (v(-1) > 128 && c(0) < 128))) {
        if (std::abs(v(-n) - v(n)) > t) {
            return std::abs(v(-n) - v(n));
        }
    }
    // The remaining tests concern only a centre of exactly 128 whose two neighbours lie on
    // opposite sides of it.
    if (c(0) != 128) {
        return 0;
    }
    if ((c(-1) < 128 && c(1) > 128) || (c(-1) > 128 && c(1) < 128)) {
        if (std::abs(c(n) - c(-n)) > t) {
            return std::abs(c(n) - c(-n));
        }
    }
    if (column && ((v(-1) < 128 && v(1) > 128) || (v(-1) > 128 && v(1) < 128))) {
        if (std::abs(v(-n) - v(n)) > t) {
            return std::abs(v(-n) - v(n));
        }
    }
    return 0;
}

CPixels Reference(const CPixels& p, int n, int t, bool gray)
{
    CPixels out = MakePixels(gray ? 1 : 0, p.Width, p.Height);
    for (int y = 0; y < p.Height; ++y) {
        for (int x = 0; x < p.Width; ++x) {
            const int s = ReferenceStrength(p, x, y, n, t);
            // The strength is a difference of two bytes, at most 255, so it fits the gray pixel.
            out.At(x, y) = static_cast<uint8_t>(gray ? s : (s > 0 ? 1 : 0));
        }
    }
    return out;
}

// Values spread around 128, so that crossings and values of exactly 128 are frequent.
LObj::CPtr<Image::IImage> NearZero(int width, int height, unsigned seed, int spread)
{
    crt_srand(seed);
    std::vector<uint8_t> inks(static_cast<size_t>(width) * height);
    for (auto& v : inks) {
        // Gives 2 * spread + 1 values with 128 in the middle: spread 3 yields 125 to 131. A spread
        // of 128 or more would wrap around in the byte. The seed is set on each call, so a page
        // can be repeated.
        v = static_cast<uint8_t>(128 - spread + crt_rand() % (2 * spread + 1));
    }
    return MakeGrayImage(width, height, inks);
}

class ZeroCross : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTessel();
        detector = Create<Image::IImageTransformer>(L"Image.ZeroCrossEdgeDetector");
        params = Create<Image::IZeroCrossEdgeDetectorParams>(L"Image.ZeroCrossEdgeDetectorParams");
    }

    LObj::CPtr<Image::IImage> Detect(const Image::IImage* image, Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        LObj::CPtr<Image::IImage> result;
        detector->Transform(result, image, params.Ptr(), chain);
        return result;
    }

    LObj::CPtr<Image::IImageTransformer> detector;
    LObj::CPtr<Image::IZeroCrossEdgeDetectorParams> params;
};

TEST_F(ZeroCross, FollowsTheRuleListInEveryModeAndDistance)
{
    // Two sizes sit at the limits. An image 3 wide has only column 1 to examine at distance 1 and
    // none beyond, and one 2 high never has a row on both sides, so only row crossings remain.
    const struct {
        int width, height, spread;
    } sizes[] = { { 9, 7, 3 }, { 40, 11, 6 }, { 67, 9, 30 }, { 3, 12, 2 }, { 33, 2, 4 } };
    unsigned seed = 1;
    for (const auto& s : sizes) {
        const LObj::CPtr<Image::IImage> image = NearZero(s.width, s.height, seed++, s.spread);
        const CPixels pixels = ReadPixels(image.Ptr());
        for (int n = 1; n <= 3; ++n) {
            for (int t : { 0, 2, 5 }) {
                for (int mode = 0; mode <= 2; ++mode) {
                    // The detector refuses an image whose sides are both at most n, so there would
                    // be no result to compare.
                    if (s.width <= n && s.height <= n) {
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << ", distance " << n
                                                    << ", threshold " << t << ", mode " << mode);
                    params->SetDistance(n);
                    params->SetContrastThreshold(static_cast<unsigned char>(t));
                    params->SetOutputMode(mode);
                    const LObj::CPtr<Image::IImage> result = Detect(image.Ptr());
                    // Mode 1 gives the strengths in gray. Modes 0 and 2 both give a bitonal image
                    // and are held to the same reference.
                    EXPECT_EQ(result->GetColority(), mode == 1 ? Image::C_Gray : Image::C_BW);
                    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), Reference(pixels, n, t, mode == 1));
                }
            }
        }
    }
}

TEST_F(ZeroCross, SameRowsWhateverStripsTheSourceComesIn)
{
    const LObj::CPtr<Image::IImage> page = NearZero(300, 30, 5, 20);
    params->SetDistance(2);
    params->SetContrastThreshold(4);
    for (int mode : { 0, 1 }) {
        params->SetOutputMode(mode);
        // The helper hands back the pixels, so they are checked against the reference too and not
        // only between strip layouts. At distance 2 an edge depends on rows two above and two
        // below, which may lie in another strip.
        const CPixels whole = ExpectStripInvariant(page.Ptr(), [&](const Image::IImage* source) { return Detect(source); });
        EXPECT_SAME_PIXELS(whole, Reference(ReadPixels(page.Ptr()), 2, 4, mode == 1));
    }
}

TEST_F(ZeroCross, WorkedExamples)
{
    // Uniform 128 and an image that never changes sign: no edges.
    EXPECT_IMAGE_ART(Detect(MakeGrayImage(6, 3, std::vector<uint8_t>(18, 128)).Ptr()).Ptr(),
        { "......", "......", "......" });
    EXPECT_IMAGE_ART(Detect(MakeGrayImage(6, 2, { 1, 50, 127, 100, 20, 127, 0, 90, 110, 127, 3, 60 }).Ptr()).Ptr(),
        { "......", "......" });
    // Distance 1, threshold 0: 100 beside 160 is an edge at the 100 when its neighbours differ.
    params->SetOutputMode(1);
    // At column 1 the crossing is from 100 to 160 and the strength is 160 - 90 = 70. Column 2 is
    // above 128, and the outer columns have no partner on one side.
    EXPECT_EQ(ReadPixels(Detect(MakeGrayImage(4, 1, { 90, 100, 160, 170 }).Ptr()).Ptr()).Data,
        std::vector<uint8_t>({ 0, 70, 0, 0 }));
    // Now both neighbours of the 100 are 160, so the strength is 0, which is not above the
    // threshold.
    EXPECT_EQ(ReadPixels(Detect(MakeGrayImage(4, 1, { 160, 100, 160, 170 }).Ptr()).Ptr()).Data,
        std::vector<uint8_t>({ 0, 0, 0, 0 }));
    // A strength equal to the threshold is no edge; the column test then gets its turn.
    params->SetContrastThreshold(5);
    // At the centre the row gives 130 - 125 = 5, not above 5. The column gives 200 - 100 = 100,
    // and that is returned.
    EXPECT_EQ(ReadPixels(Detect(MakeGrayImage(3, 3, { 0, 100, 0, 125, 100, 130, 0, 200, 0 }).Ptr()).Ptr()).Data,
        std::vector<uint8_t>({ 0, 0, 0, 0, 100, 0, 0, 0, 0 }));
    // A run of edges up to the last column the distance allows.
    params->SetOutputMode(0);
    params->SetContrastThreshold(0);
    // Columns 3 and 4 are 100 with a 200 on one side and a 100 on the other, strength 100 each.
    // Mode and threshold had to be set back, as the calls above left them at 1 and 5.
    EXPECT_IMAGE_ART(Detect(MakeGrayImage(6, 1, { 200, 200, 200, 100, 100, 200 }).Ptr()).Ptr(), { "...##." });
}

TEST_F(ZeroCross, ImagesNoHigherThanTheDistanceHaveOnlyRowCrossings)
{
    // The rows past the bottom are absent, never read.
    params->SetDistance(3);
    params->SetOutputMode(1);
    const LObj::CPtr<Image::IImage> image = NearZero(20, 2, 9, 5);
    EXPECT_SAME_PIXELS(ReadPixels(Detect(image.Ptr()).Ptr()), Reference(ReadPixels(image.Ptr()), 3, 0, true));
    // Gray output is 0 wherever there is no edge.
    EXPECT_EQ(ReadPixels(Detect(MakeGrayImage(5, 1, std::vector<uint8_t>(5, 128)).Ptr()).Ptr()).Data,
        std::vector<uint8_t>(5, 0));
}

TEST_F(ZeroCross, ConverterAndSize)
{
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    Detect(NearZero(12, 5, 3, 4).Ptr(), chain.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 12x5" });
    CSize size;
    // The result size can be asked for without parameters and is the size of the source.
    EXPECT_TRUE(detector->GetResultSize(CSize(12, 5), nullptr, size));
    EXPECT_EQ(size, CSize(12, 5));
}

const wchar_t* const archiveName = L"zero-cross archive";

TEST_F(ZeroCross, ParametersAndTheirArchive)
{
    EXPECT_EQ(params->GetContrastThreshold(), 0);
    EXPECT_EQ(params->GetDistance(), 1);
    EXPECT_EQ(params->GetOutputMode(), 0);
    params->SetContrastThreshold(200);
    params->SetDistance(49);
    params->SetOutputMode(2);
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    const auto loaded = Create<Image::IZeroCrossEdgeDetectorParams>(L"Image.ZeroCrossEdgeDetectorParams");
    DeserializeBytes(loaded.Ptr(), bytes, archiveName);
    EXPECT_EQ(loaded->GetContrastThreshold(), 200);
    EXPECT_EQ(loaded->GetDistance(), 49);
    EXPECT_EQ(loaded->GetOutputMode(), 2);
    ASSERT_EQ(bytes.size(), 7u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 200);
    EXPECT_EQ(bytes[2], 49);
    // A stored mode above 2 (unsigned) is refused on loading; a distance is loaded as it stands.
    std::vector<uint8_t> bad = bytes;
    bad[6] = 3;
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), bad, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
    std::vector<uint8_t> zero = bytes;
    zero[2] = 0;
    // The setter refuses a distance of 0, so loading an archive is how this test gets one into the
    // object.
    DeserializeBytes(loaded.Ptr(), zero, archiveName);
    EXPECT_EQ(loaded->GetDistance(), 0);
    // ... and the detector refuses it when it runs: 0 would read outside the row, a negative one size nothing.
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(detector->Transform(result, NearZero(8, 8, 1, 3).Ptr(), loaded.Ptr(), nullptr),
        "zerocrossedgedetector", 160);
    // Saving a mode above 2 is an internal error.
    params->SetOutputMode(3);
    EXPECT_INTERNAL_ERROR(SerializeBytes(params.Ptr()), "zerocrossedgedetectorparams", 22);
}

TEST_F(ZeroCross, BadInputIsReported)
{
    LObj::CPtr<Image::IImage> result;
    const LObj::CPtr<Image::IImage> gray = NearZero(8, 8, 2, 3);
    for (int distance : { 0, -1, 50 }) {
        EXPECT_INTERNAL_ERROR(params->SetDistance(distance), "zerocrossedgedetectorparams", 11);
    }
    // A refused distance leaves the old value in place, here the default. The setter takes 1 to
    // 49.
    EXPECT_EQ(params->GetDistance(), 1);
    EXPECT_INTERNAL_ERROR(detector->Transform(result, nullptr, params.Ptr(), nullptr), "zerocrossedgedetector", 148);
    EXPECT_INTERNAL_ERROR(detector->Transform(result, gray.Ptr(), nullptr, nullptr), "errors", 148);
    const auto other = Create<Image::ICannyEdgeDetectionParams>(L"Image.CannyEdgeDetectionParams");
    EXPECT_INTERNAL_ERROR(detector->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    // Only gray is taken: RGB and bitonal pages are refused, not converted first as the Canny
    // detector does.
    EXPECT_INTERNAL_ERROR(Detect(MakeRandomImage(2, 8, 8, 1).Ptr()), "zerocrossedgedetector", 153);
    EXPECT_INTERNAL_ERROR(Detect(MakeRandomImage(0, 8, 8, 1).Ptr()), "zerocrossedgedetector", 153);
    // Width and height both at most n.
    params->SetDistance(3);
    EXPECT_INTERNAL_ERROR(Detect(NearZero(3, 3, 1, 3).Ptr()), "zerocrossedgedetector", 166);
    // One side above n is enough to run. On 4 x 3 at distance 3 no column has a partner on both
    // sides, so the result holds no edge.
    EXPECT_NO_REPORT(Detect(NearZero(4, 3, 1, 3).Ptr()));
    EXPECT_NO_REPORT(Detect(NearZero(3, 4, 1, 3).Ptr()));
    for (int mode : { 3, -1 }) {
        // The setter takes any mode; the detector refuses an unknown one when it runs.
        params->SetOutputMode(mode);
        EXPECT_INTERNAL_ERROR(Detect(gray.Ptr()), "zerocrossedgedetector", 177);
    }
}

} // namespace
