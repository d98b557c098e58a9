// The recursive Gaussian engine against a naive reference, on both paths, gray and RGB, on sizes either
// side of the path thresholds; the worked examples; the result image; and bad input.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include "smoothing/recursivegaussian.h"
#include "support/simdroads.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "oracles/gauss_reference.h"

using namespace TestSupport;

namespace {

LObj::CPtr<Image::IImage> Smooth(const Image::IImage* image, double sigma, bool allowVector = true,
    bool* tookVector = nullptr)
{
    Image::CRecursiveGaussian engine(sigma);
    if (!allowVector) {
        engine.UseVectorPath = 0;
    }
    LObj::CPtr<Image::IImage> result;
    engine.Apply(result, image);
    if (tookVector != nullptr) {
        *tookVector = engine.UseVectorPath != 0;
    }
    return result;
}

CPixels Expected(const Image::IImage* image, double sigma, bool vectorPath)
{
    return GaussReference::Smooth(ReadPixels(image), sigma, vectorPath);
}

struct CSizeCase {
    int colority;
    int width;
    int height;
};

// Either side of 16 wide and 4 high, byte counts that leave remainders of the 16-column blocks and of the
// 16-byte gathers, rows that fill groups of bands and leave some over.
const CSizeCase sizeCases[] = {
    { Image::C_Gray, 15, 4 }, { Image::C_Gray, 16, 4 }, { Image::C_Gray, 16, 3 }, { Image::C_Gray, 17, 4 }, { Image::C_Gray, 33, 5 }, { Image::C_Gray, 47, 9 }, { Image::C_Gray, 64, 16 },
    { Image::C_Gray, 37, 43 }, { Image::C_Gray, 1, 1 }, { Image::C_Gray, 1, 7 }, { Image::C_Gray, 9, 1 }, { Image::C_Gray, 40, 1 }, { Image::C_Gray, 3, 2 },
    { Image::C_RGB, 5, 4 }, { Image::C_RGB, 15, 4 }, { Image::C_RGB, 16, 4 }, { Image::C_RGB, 16, 3 }, { Image::C_RGB, 17, 6 }, { Image::C_RGB, 23, 9 }, { Image::C_RGB, 29, 43 },
    { Image::C_RGB, 6, 6 }, { Image::C_RGB, 1, 1 }, { Image::C_RGB, 2, 5 },
};

const double sigmas[] = { 0.0, 0.6, 1.0, 2.0, 3.7, 8.0, 30.0 };

TEST(RecursiveGaussian, AgreesWithReferenceOnEitherPath)
{
    unsigned seed = 1;
    for (const CSizeCase& size : sizeCases) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(size.colority, size.width, size.height, seed++);
        const bool vectorSize = size.width >= 16 && size.height >= 4;
        for (double sigma : sigmas) {
            SCOPED_TRACE(testing::Message() << "colority " << size.colority << ", " << size.width << " x "
                                            << size.height << ", sigma " << sigma);
            bool tookVector = false;
            EXPECT_SAME_IMAGE(Smooth(image.Ptr(), sigma, true, &tookVector).Ptr(),
                ImageFromPixels(Expected(image.Ptr(), sigma, vectorSize)).Ptr());
            EXPECT_EQ(tookVector, vectorSize);
            // The scalar path on any size, when the engine's flag is cleared beforehand.
            EXPECT_SAME_IMAGE(Smooth(image.Ptr(), sigma, false, &tookVector).Ptr(),
                ImageFromPixels(Expected(image.Ptr(), sigma, false)).Ptr());
            EXPECT_FALSE(tookVector);
        }
    }
}

// The AVX2 road gives the SSE2 road's bytes: rows of every byte remainder 1..31 of its 32-column steps
// and 16-byte gathers, heights that leave every number of bands over from its groups of 8 (gray) and 2.
TEST(RecursiveGaussian, RoadsGiveTheSameBytes)
{
    TESSEL_SKIP_WITHOUT_AVX2();
    unsigned seed = 100;
    for (int remainder = 1; remainder <= 31; ++remainder) {
        // 3 is odd, so RGB widths 11..41 give every remainder of 3 * width too.
        const CSizeCase sizes[] = { { Image::C_Gray, 64 + remainder, 4 + remainder },
            { Image::C_RGB, 10 + remainder, 4 + (remainder * 7) % 31 } };
        for (const CSizeCase& size : sizes) {
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(size.colority, size.width, size.height, seed++);
            for (double sigma : { 0.6, 2.0, 8.0 }) {
                SCOPED_TRACE(testing::Message() << "colority " << size.colority << ", " << size.width << " x "
                                                << size.height << ", sigma " << sigma);
                const auto results = OnBothRoads([&] { return Smooth(image.Ptr(), sigma); });
                EXPECT_SAME_IMAGE(results.second.Ptr(), results.first.Ptr());
            }
        }
    }
    // A page-wide image with whole groups of bands and a pair and an odd band over.
    const LObj::CPtr<Image::IImage> wide = MakeRandomImage(Image::C_Gray, 1001, 44, 7);
    const auto results = OnBothRoads([&] { return Smooth(wide.Ptr(), 2.0); });
    EXPECT_SAME_IMAGE(results.second.Ptr(), results.first.Ptr());
}

// Large smooth areas and hard steps between 0 and 255 bring the sums near the ends of the byte range.
TEST(RecursiveGaussian, AgreesWithReferenceOnStepsAndRamps)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        CPixels pixels = MakePixels(colority, 70, 21);
        for (int y = 0; y < pixels.Height; ++y) {
            for (int x = 0; x < pixels.Width; ++x) {
                for (int c = 0; c < pixels.Channels(); ++c) {
                    const bool step = ((x / 9) + (y / 5) + c) % 2 == 0;
                    pixels.At(x, y, c) = static_cast<uint8_t>(y < 10 ? (step ? 255 : 0) : (x * 37 + c * 50) % 256);
                }
            }
        }
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(pixels);
        for (double sigma : { 0.1, 1.5, 5.0, 100.0 }) {
            SCOPED_TRACE(testing::Message() << "colority " << colority << ", sigma " << sigma);
            EXPECT_SAME_IMAGE(Smooth(image.Ptr(), sigma).Ptr(), ImageFromPixels(Expected(image.Ptr(), sigma, true)).Ptr());
            EXPECT_SAME_IMAGE(Smooth(image.Ptr(), sigma, false).Ptr(),
                ImageFromPixels(Expected(image.Ptr(), sigma, false)).Ptr());
        }
    }
}

// The band rows store the rounded integer's byte; the positive unit-gain weights keep it in 0..255,
// so saturating it gives the same bytes.
TEST(RecursiveGaussian, BandSumsStayInByteRange)
{
    for (double sigma : { 0.1, 2.0, 8.0, 50.0, 200.0 }) {
        int outOfRange = 0;
        const CPixels pixels = ReadPixels(MakeRandomImage(Image::C_RGB, 40, 12, 7).Ptr());
        GaussReference::Smooth(pixels, sigma, true, &outOfRange);
        EXPECT_EQ(outOfRange, 0) << "sigma " << sigma;
    }
}

TEST(RecursiveGaussian, ImpulseOnTheScalarPath)
{
    CPixels pixels = MakePixels(Image::C_Gray, 9, 3);
    pixels.At(4, 1) = 200;
    CPixels expected = MakePixels(Image::C_Gray, 9, 3);
    const uint8_t outer[9] = { 0, 0, 2, 8, 17, 8, 2, 0, 0 };
    const uint8_t centre[9] = { 0, 1, 5, 17, 34, 17, 5, 1, 0 };
    for (int x = 0; x < 9; ++x) {
        expected.At(x, 0) = expected.At(x, 2) = outer[x];
        expected.At(x, 1) = centre[x];
    }
    EXPECT_SAME_PIXELS(ReadPixels(Smooth(ImageFromPixels(pixels).Ptr(), 1.0).Ptr()), expected);
}

TEST(RecursiveGaussian, UniformImages)
{
    // Scalar path: the causal vertical part is truncated before the anticausal part is added.
    const struct {
        uint8_t value;
        uint8_t expected;
    } scalarCases[] = { { 101, 100 }, { 255, 254 }, { 0, 0 } };
    for (const auto& c : scalarCases) {
        const CPixels result = ReadPixels(Smooth(ImageFromPixels(MakePixels(Image::C_Gray, 10, 3, c.value)).Ptr(), 2.0).Ptr());
        EXPECT_SAME_PIXELS(result, MakePixels(Image::C_Gray, 10, 3, c.expected)) << "value " << int(c.value);
    }
    // Vector path: within one level, never above. Block columns in band rows round and keep the value;
    // the remainder columns and the rows below the last band truncate like the scalar path.
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const CPixels result = ReadPixels(Smooth(ImageFromPixels(MakePixels(colority, 41, 9, 101)).Ptr(), 2.0).Ptr());
        const int blockPixels = 16 * ((41 * result.Channels() - 1) / 16) / result.Channels();
        for (int y = 0; y < result.Height; ++y) {
            for (int x = 0; x < result.Width; ++x) {
                for (int ch = 0; ch < result.Channels(); ++ch) {
                    const int v = result.At(x, y, ch);
                    const bool truncating = x >= blockPixels || y >= 8;
                    EXPECT_TRUE(v == 101 || (v == 100 && truncating)) << x << "," << y << " gives " << v;
                }
            }
        }
    }
}

TEST(RecursiveGaussian, SmallSigmasAndNotANumberSmoothAsOneTenth)
{
    const Image::CRecursiveGaussian reference(0.1);
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_Gray, 20, 6, 3);
    const CPixels expected = ReadPixels(Smooth(image.Ptr(), 0.1).Ptr());
    for (double sigma : { 0.0, -2.5, 0.05, std::numeric_limits<double>::quiet_NaN() }) {
        const Image::CRecursiveGaussian engine(sigma);
        EXPECT_EQ(engine.A0, reference.A0);
        EXPECT_EQ(engine.A1, reference.A1);
        EXPECT_EQ(engine.A2, reference.A2);
        EXPECT_EQ(engine.A3, reference.A3);
        EXPECT_EQ(engine.B1, reference.B1);
        EXPECT_EQ(engine.B2, reference.B2);
        EXPECT_EQ(engine.CausalGain, reference.CausalGain);
        EXPECT_EQ(engine.AnticausalGain, reference.AnticausalGain);
        EXPECT_EQ(engine.UseVectorPath, 1);
        EXPECT_SAME_PIXELS(ReadPixels(Smooth(image.Ptr(), sigma).Ptr()), expected) << "sigma " << sigma;
    }
}

TEST(RecursiveGaussian, CoefficientsAndGains)
{
    for (double sigma : { 0.1, 1.0, 2.0, 8.0, 40.0 }) {
        const Image::CRecursiveGaussian engine(sigma);
        const GaussReference::CCoefficients k = GaussReference::Coefficients(sigma);
        EXPECT_EQ(engine.A0, k.a0);
        EXPECT_EQ(engine.A3, k.a3);
        EXPECT_EQ(engine.B1, k.b1);
        EXPECT_EQ(engine.A1f, k.fa1);
        EXPECT_EQ(engine.AnticausalGainf, k.fga);
        EXPECT_NEAR(engine.CausalGain + engine.AnticausalGain, 1.0, 1e-12);
        // The weight of a sample m places away is k e1^m (1 + alpha m): the causal part sums them for m >= 0.
        const double alpha = 1.695 / sigma;
        const double e1 = std::exp(-alpha);
        double causal = 0;
        for (int m = 0; m < 100000; ++m) {
            causal += engine.A0 * std::pow(e1, m) * (1 + alpha * m);
        }
        EXPECT_NEAR(causal, engine.CausalGain, 1e-9) << "sigma " << sigma;
    }
}

// So large a sigma that the coefficients are not numbers: every stored value is 0, on both paths.
TEST(RecursiveGaussian, CoefficientsThatAreNotNumbersStoreZero)
{
    for (double sigma : { 1e300, std::numeric_limits<double>::infinity() }) {
        for (bool vector : { true, false }) {
            const CPixels result = ReadPixels(Smooth(MakeRandomImage(Image::C_RGB, 20, 5, 11).Ptr(), sigma, vector).Ptr());
            EXPECT_SAME_PIXELS(result, MakePixels(Image::C_RGB, 20, 5, 0));
        }
    }
}

TEST(RecursiveGaussian, SingleRowIsSmoothedAlongTheRowOnly)
{
    // One row high: the vertical passes give the edge steady state, (gc + ga) x before storing.
    const CPixels pixels = ReadPixels(MakeRandomImage(Image::C_Gray, 30, 1, 5).Ptr());
    EXPECT_SAME_PIXELS(ReadPixels(Smooth(ImageFromPixels(pixels).Ptr(), 2.0).Ptr()),
        GaussReference::Smooth(pixels, 2.0, false));
}

TEST(RecursiveGaussian, EmptyImages)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        for (const CSize size : { CSize(0, 5), CSize(7, 0), CSize(0, 0), CSize(20, 0) }) {
            const LObj::CPtr<Image::IImage> image = colority == Image::C_Gray
                ? Services()->CreateWritableGrayImage(size.Width, size.Height, 300)
                : Services()->CreateWritableRGBImage(size.Width, size.Height, 300);
            const LObj::CPtr<Image::IImage> result = Smooth(image.Ptr(), 2.0);
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->GetImageInfo()->GetWidth(), size.Width);
            EXPECT_EQ(result->GetImageInfo()->GetHeight(), size.Height);
        }
    }
}

TEST(RecursiveGaussian, ResultIsAWritableImageWithTheSourceInfo)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        for (const CSize size : { CSize(33, 7), CSize(7, 3) }) {
            const std::vector<uint8_t> bytes(static_cast<size_t>(size.Width) * size.Height * (colority == Image::C_RGB ? 3 : 1), 40);
            LObj::CPtr<Image::IImage> source = colority == Image::C_Gray ? MakeGrayImage(size.Width, size.Height, bytes, 200)
                                                             : MakeRGBImage(size.Width, size.Height, bytes, 200);
            const LObj::CPtr<Image::IImageInfoEditor> editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
            source = editor->SetMetadataEntry(source.Ptr(), L"isPhoto", MakeInt64Entry(1).Ptr());
            const CPixels before = ReadPixels(source.Ptr());

            const LObj::CPtr<Image::IImage> result = Smooth(source.Ptr(), 1.5);
            ASSERT_NE(result, nullptr);
            EXPECT_NE(result.Ptr(), source.Ptr());
            EXPECT_EQ(result->GetColority(), colority);
            const LObj::CPtr<Image::IImageInfo> info = result->GetImageInfo();
            EXPECT_EQ(info->GetWidth(), size.Width);
            EXPECT_EQ(info->GetHeight(), size.Height);
            EXPECT_EQ(info->GetHorizontalResolution(), 200);
            EXPECT_EQ(info->GetVerticalResolution(), 200);
            ASSERT_NE(info->GetMetadata(), nullptr);
            EXPECT_NE(info->GetMetadata()->FindEntry(L"isPhoto"), nullptr);
            const LObj::CPtr<LObj::IObject> writer = result->GetWriter();
            ASSERT_NE(writer, nullptr);
            // Rows aligned to 16 bytes on the vector path.
            if (size.Width >= 16) {
                for (int y = 0; y < size.Height; ++y) {
                    const void* row = colority == Image::C_Gray
                        ? static_cast<const void*>(dynamic_cast<Image::IGrayImageWriter*>(writer.Ptr())->GetLineBuffer(y))
                        : static_cast<const void*>(dynamic_cast<Image::IRGBImageWriter*>(writer.Ptr())->GetLineBuffer(y));
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(row) % 16, 0u);
                    colority == Image::C_Gray ? dynamic_cast<Image::IGrayImageWriter*>(writer.Ptr())->ReleaseLine(y)
                                  : dynamic_cast<Image::IRGBImageWriter*>(writer.Ptr())->ReleaseLine(y);
                }
            }
            EXPECT_SAME_PIXELS(ReadPixels(source.Ptr()), before);
        }
    }
}

TEST(RecursiveGaussian, LazySourceGivesTheSameResult)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 45, 30, 9);
        CFetcherStats stats;
        const LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(image.Ptr(), 7, &stats);
        EXPECT_SAME_IMAGE(Smooth(lazy.Ptr(), 2.5).Ptr(), Smooth(image.Ptr(), 2.5).Ptr());
        EXPECT_GT(stats.Calls, 0);
    }
}

TEST(RecursiveGaussian, SmoothIsApply)
{
    const LObj::CPtr<Image::IImage> image = MakeRandomImage(Image::C_RGB, 20, 8, 4);
    Image::CRecursiveGaussian engine(3.0);
    LObj::CPtr<Image::IImage> result;
    EXPECT_EQ(&engine.Smooth(result, image.Ptr()), &result);
    EXPECT_SAME_IMAGE(result.Ptr(), Smooth(image.Ptr(), 3.0).Ptr());
}

TEST(RecursiveGaussian, BadInput)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 20, 5, 2);
    EXPECT_INTERNAL_ERROR(Smooth(MakeBWImage({ "#..#", ".##." }).Ptr(), 2.0), "recursivegaussian", 80);
    EXPECT_INTERNAL_ERROR(Smooth(MakeBWImage({ "#..#", ".##." }).Ptr(), 2.0, false), "recursivegaussian", 80);
    const LObj::CPtr<Image::IImage> odd = new CStubImage(gray.Ptr(), 3, true);
    EXPECT_INTERNAL_ERROR(Smooth(odd.Ptr(), 2.0), "recursivegaussian", 85);
    const LObj::CPtr<Image::IImage> negative = new CStubImage(gray.Ptr(), -1, true);
    EXPECT_INTERNAL_ERROR(Smooth(negative.Ptr(), 2.0), "recursivegaussian", 85);
    const LObj::CPtr<Image::IImage> noInfo = new CStubImage(gray.Ptr(), Image::C_Gray, false);
    EXPECT_INTERNAL_ERROR(Smooth(noInfo.Ptr(), 2.0), "recursivegaussian", 71);
    EXPECT_INTERNAL_ERROR(Smooth(nullptr, 2.0), "recursivegaussian", 66);
}

} // namespace
