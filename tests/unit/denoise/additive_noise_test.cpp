// The additive Gaussian noise fetchers: the generator's known draws from seed 3, the spare kept per thread,
// constant noise of sigma 0, rows read top down through lazy images, and bad input.
#include <cmath>
#include <limits>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "denoise/additivegaussnoiseimpl.h"
#include "denoise/additivegaussnoiseparams.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

using Image::CAdditiveGaussNoiseForGrayImpl;
using Image::CAdditiveGaussNoiseForRGBImpl;

// Sigma comes first and the mean second; two doubles swapped by mistake would still compile.
LObj::CPtr<Image::CAdditiveGaussNoiseParams> Params(double sigma, double mean)
{
    LObj::CPtr<Image::CAdditiveGaussNoiseParams> params = new Image::CAdditiveGaussNoiseParams();
    params->SetSigma(sigma);
    params->SetMean(mean);
    return params;
}

// The noisy image read top down through a lazy image over a new fetcher.
template <class TFetcher> CPixels Noisy(const Image::IImage* image, double sigma, double mean)
{
    // A new fetcher starts the draws from the seed again, but a spare value left on the calling
    // thread is used first. Known results therefore need a fresh thread.
    const LObj::CPtr<TFetcher> fetcher = new TFetcher(image, Params(sigma, mean).Ptr());
    return ReadPixels(LazyImageOf(fetcher).Ptr());
}

// Runs f on a thread of its own, whose generator and spare are fresh.
template <class F> void OnFreshThread(F f)
{
    std::thread thread(f);
    // Joining before the return lets f capture the caller's locals by reference and makes its
    // results readable afterwards; destroying a thread that is still joinable would end the
    // program.
    thread.join();
}

// With sigma 0 the noise is the mean alone, rounded half away from zero: 2.5 adds 3 and -2.5 takes
// 3 away. Sums are held within 0 to 255, so 254 + 3 gives 255 and 2 - 3 gives 0.
TEST(AdditiveNoise, SigmaZeroAddsTheRoundedMean)
{
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(5, 2, { 0, 1, 2, 100, 254, 255, 3, 252, 253, 128 });
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(2, 1, { 0, 1, 255, 100, 254, 128 });
    const struct {
        double mean;
        std::vector<uint8_t> gray, rgb;
    } cases[] = { { 2.5, { 3, 4, 5, 103, 255, 255, 6, 255, 255, 131 }, { 1, 2, 255, 101, 255, 129 } },
        { -2.5, { 0, 0, 0, 97, 251, 252, 0, 249, 250, 125 }, { 0, 0, 254, 99, 253, 127 } },
        { 0.0, ReadPixels(gray.Ptr()).Data, ReadPixels(rgb.Ptr()).Data } };
    for (const auto& c : cases) {
        // Sigma 0 makes the result independent of the draws, so no fresh thread is needed here.
        EXPECT_EQ(Noisy<CAdditiveGaussNoiseForGrayImpl>(gray.Ptr(), 0.0, c.mean).Data, c.gray) << c.mean;
        EXPECT_EQ(Noisy<CAdditiveGaussNoiseForRGBImpl>(rgb.Ptr(), 0.0, c.mean).Data, c.rgb) << c.mean;
    }
}

TEST(AdditiveNoise, KnownDrawsAfterSeedThree)
{
    OnFreshThread([] {
        const CPixels gray = Noisy<CAdditiveGaussNoiseForGrayImpl>(MakeGrayImage(6, 1, std::vector<uint8_t>(6, 100)).Ptr(), 10, 0);
        // The changes are 7, 35, -3, 16, -3 and -17. Six pixels use up three pairs, so no spare is
        // left.
        EXPECT_EQ(gray.Data, std::vector<uint8_t>({ 107, 135, 97, 116, 97, 83 }));
    });
    OnFreshThread([] {
        const CPixels rgb = Noisy<CAdditiveGaussNoiseForRGBImpl>(MakeRGBImage(6, 1, std::vector<uint8_t>(18, 100)).Ptr(), 10, 0);
        // One change per pixel, added alike to all three channels. For the same sigma it is about
        // a third of the gray one: 11 beside 35, 5 beside 16.
        const int change[6] = { 2, 11, -1, 5, -1, -5 };
        for (int x = 0; x < 6; ++x) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(rgb.At(x, 0, c), 100 + change[x]) << "pixel " << x << ", channel " << c;
            }
        }
    });
}

TEST(AdditiveNoise, TheSpareWaitsForTheNextFetcherOnItsThread)
{
    // The outer fresh thread keeps a spare from earlier tests out of the sequence.
    OnFreshThread([] {
        // One pixel draws a pair and leaves its second value waiting.
        Noisy<CAdditiveGaussNoiseForGrayImpl>(MakeGrayImage(1, 1, { 100 }).Ptr(), 10, 0);
        // Filled by reference from the inner thread, which has finished by the time the values are
        // compared.
        std::vector<uint8_t> other;
        // Not on another thread...
        OnFreshThread([&] {
            other = Noisy<CAdditiveGaussNoiseForGrayImpl>(MakeGrayImage(3, 1, std::vector<uint8_t>(3, 100)).Ptr(), 10, 0).Data;
        });
        EXPECT_EQ(other, std::vector<uint8_t>({ 107, 135, 97 }));
        // ... but on this one: the spare first, then the draws after the new seed.
        const CPixels next = Noisy<CAdditiveGaussNoiseForGrayImpl>(MakeGrayImage(3, 1, std::vector<uint8_t>(3, 100)).Ptr(), 10, 0);
        // The waiting 135 comes first, then the sequence restarts with 107 and 135. Three pixels
        // after one spare use exactly one new pair.
        EXPECT_EQ(next.Data, std::vector<uint8_t>({ 135, 107, 135 }));
    });
}

// Fetching the same row twice must not repeat the noise, so a fetcher's output depends on how
// often and in what order its rows are asked for.
TEST(AdditiveNoise, EveryFetchDrawsAnew)
{
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(40, 3, std::vector<uint8_t>(120, 128));
    const LObj::CPtr<CAdditiveGaussNoiseForGrayImpl> fetcher = new CAdditiveGaussNoiseForGrayImpl(gray.Ptr(), Params(5, 0).Ptr());
    const LObj::CPtr<Image::IImage> target = Services()->CreateWritableGrayImage(40, 3, 300);
    // This pointer holds the writer; the cast below yields a raw pointer without ownership, so
    // object has to outlive the fetches.
    const LObj::CPtr<LObj::IObject> object = target->GetWriter();
    auto* writer = dynamic_cast<Image::IGrayImageWriter*>(object.Ptr());
    fetcher->Fetch(1, writer);
    const CPixels first = ReadPixels(target.Ptr());
    fetcher->Fetch(1, writer);
    const CPixels second = ReadPixels(target.Ptr());
    // Both fetches write row 1 of the same target, so the second overwrites the first and the copy
    // has to be taken in between.
    EXPECT_NE(first.Data, second.Data);
    // The mean and deviation of the change are about those asked for.
    OnFreshThread([] {
        // Level 128 lies more than 20 sigmas from either end, so clamping does not distort the
        // statistics.
        const CPixels noisy = Noisy<CAdditiveGaussNoiseForGrayImpl>(MakeGrayImage(200, 200, std::vector<uint8_t>(40000, 128)).Ptr(), 6, 0);
        double sum = 0, squares = 0;
        for (uint8_t v : noisy.Data) {
            sum += v - 128;
            squares += (v - 128) * (v - 128);
        }
        // The deviation is the root of the mean square less the squared mean.
        const double mean = sum / 40000, deviation = std::sqrt(squares / 40000 - mean * mean);
        // Over 40000 pixels the mean has a standard error of 6 / 200 = 0.03, so 0.1 leaves room
        // for more than three of them.
        EXPECT_NEAR(mean, 0.0, 0.1);
        EXPECT_NEAR(deviation, 6.0, 0.15);
    });
}

TEST(AdditiveNoise, ExtremeParametersStayDefined)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(4, 1, { 0, 100, 200, 255 });
    // NaN adds nothing; beyond the levels every pixel saturates.
    EXPECT_EQ(Noisy<CAdditiveGaussNoiseForGrayImpl>(gray.Ptr(), nan, 0).Data, std::vector<uint8_t>({ 0, 100, 200, 255 }));
    // A NaN mean must leave the pixels alone even though sigma is valid. Converting NaN or a huge
    // double to an integer is undefined in C++, so these cases pin down the results.
    EXPECT_EQ(Noisy<CAdditiveGaussNoiseForGrayImpl>(gray.Ptr(), 1, nan).Data, std::vector<uint8_t>({ 0, 100, 200, 255 }));
    EXPECT_EQ(Noisy<CAdditiveGaussNoiseForGrayImpl>(gray.Ptr(), 0, 1e300).Data, std::vector<uint8_t>(4, 255));
    EXPECT_EQ(Noisy<CAdditiveGaussNoiseForGrayImpl>(gray.Ptr(), 0, -1e300).Data, std::vector<uint8_t>(4, 0));
    const CPixels wild = Noisy<CAdditiveGaussNoiseForRGBImpl>(MakeRGBImage(4, 1, std::vector<uint8_t>(12, 90)).Ptr(), 1e300, 0);
    for (uint8_t v : wild.Data) {
        // With so large a sigma the sign of the draw decides: a negative one gives 0, a positive
        // one 255.
        EXPECT_TRUE(v == 0 || v == 255);
    }
}

TEST(AdditiveNoise, BadInputIsReported)
{
    // The first argument is the image format: 1 makes a gray image and 2 an RGB one.
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 5, 4, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(2, 5, 4, 1);
    const auto params = Params(1, 0);
    const char* const file = "additivegaussnoiseimpl";
    // A null image and null parameters are expected from the same check, for gray and RGB alike.
    EXPECT_INTERNAL_ERROR(new CAdditiveGaussNoiseForGrayImpl(nullptr, params.Ptr()), file, 56);
    EXPECT_INTERNAL_ERROR(new CAdditiveGaussNoiseForGrayImpl(gray.Ptr(), nullptr), file, 56);
    EXPECT_INTERNAL_ERROR(new CAdditiveGaussNoiseForRGBImpl(nullptr, params.Ptr()), file, 56);
    // Each fetcher has a format check of its own. Format 0 is neither gray nor RGB, and the RGB
    // fetcher turns it away just as it does gray.
    EXPECT_INTERNAL_ERROR(new CAdditiveGaussNoiseForGrayImpl(rgb.Ptr(), params.Ptr()), file, 77);
    EXPECT_INTERNAL_ERROR(new CAdditiveGaussNoiseForRGBImpl(gray.Ptr(), params.Ptr()), file, 114);
    EXPECT_INTERNAL_ERROR(new CAdditiveGaussNoiseForRGBImpl(MakeRandomImage(0, 5, 4, 1).Ptr(), params.Ptr()), file, 114);
    const LObj::CPtr<CAdditiveGaussNoiseForGrayImpl> grayFetcher = new CAdditiveGaussNoiseForGrayImpl(gray.Ptr(), params.Ptr());
    const LObj::CPtr<CAdditiveGaussNoiseForRGBImpl> rgbFetcher = new CAdditiveGaussNoiseForRGBImpl(rgb.Ptr(), params.Ptr());
    const LObj::CPtr<Image::IImage> grayTarget = Services()->CreateWritableGrayImage(5, 4, 300);
    const LObj::CPtr<Image::IImage> rgbTarget = Services()->CreateWritableRGBImage(5, 4, 300);
    // g and r hold the writers while the casts in the loop hand out raw pointers to them.
    const LObj::CPtr<LObj::IObject> g = grayTarget->GetWriter(), r = rgbTarget->GetWriter();
    // The images are four rows high, so these are the nearest rows outside. The writers are valid,
    // which leaves the row as the one fault.
    for (int row : { -1, 4 }) {
        EXPECT_INTERNAL_ERROR(grayFetcher->Fetch(row, dynamic_cast<Image::IGrayImageWriter*>(g.Ptr())), file, 84);
        EXPECT_INTERNAL_ERROR(rgbFetcher->Fetch(row, dynamic_cast<Image::IRGBImageWriter*>(r.Ptr())), file, 121);
    }
}

} // namespace
