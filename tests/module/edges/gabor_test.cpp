// Gabor filtering through the loader: the engine against a reference written from the recursions in complex
// doubles, uniform images of known results, the parameters and their archive, small images and bad input.
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>
#include <gtest/gtest.h>
#include "igaborfilteringparams.h"
#include "igausssmoothingparams.h"
#include "support/stripinvariance.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

typedef std::complex<double> C;

// Computes the filter a second way, from third-order recursions with complex coefficients, so that
// the engine is checked against separate arithmetic. The constructor derives the coefficients and
// start values from the four parameters; Values then runs Signal over the rows and after them over
// the columns. Both sides must be at least 3, because Signal sets three values at either end.
struct CReferenceGabor {
    double sx, sy;
    C cx[3], cy[3];
    double bx, by;
    C fx, fy, gx, gy;

    static void Coefficients(double s, double b[3], double& gain)
    {
        // q grows with sigma along two pieces, linear from 3.556 up and quadratic below. At 3.556
        // they give 2.5091 and about 2.5094, so they join almost without a jump. At the floor of
        // 0.01, q is about -0.251.
        const double q = s >= 3.556 ? 0.9804 * (s - 3.556) + 2.5091 : (0.0561 * s + 0.5784) * s - 0.2568;
        const double scale = (q * q + 2.21566 * q + 3.2037296485000004) * (q + 1.1668);
        b[0] = -(3 * q * q + 6.76492 * q + 5.788961736500001) * q / scale;
        b[1] = (3 * q + 3.38246) * q * q / scale;
        b[2] = -q * q * q / scale;
        // The base equals 1 + b[0] + b[1] + b[2]: the powers of q cancel in that sum and only the
        // constant over scale is left. Each pass divides a constant signal by the sum, so the
        // square brings both passes together back to a gain of 1.
        gain = std::pow(3.7381117538698008 / scale, 2);
    }

    CReferenceGabor(double wavelength, double angle, double sigma, double aspect)
    {
        // The floor of 0.01 makes the default sigma of 0 usable. The aspect ratio narrows the
        // filter in y: sigma 4 with aspect 2 gives sx 4 and sy 2, which fall on different sides of
        // 3.556 in Coefficients.
        sx = std::max(sigma, 0.01);
        sy = std::max(sigma / aspect, 0.01);
        const double w = 2 * M_PI / wavelength;
        double b[3];
        Coefficients(sx, b, bx);
        for (int k = 0; k < 3; ++k) {
            // Coefficient k looks k + 1 samples back, so it is turned by the phase the wave gains
            // over k + 1 steps. That moves the low-pass response to the frequency of the wave. At
            // angle 0 the x direction carries the whole wave and the y coefficients stay real.
            cx[k] = b[k] * std::polar(1.0, (k + 1) * w * std::cos(angle));
        }
        Coefficients(sy, b, by);
        for (int k = 0; k < 3; ++k) {
            cy[k] = b[k] * std::polar(1.0, (k + 1) * w * std::sin(angle));
        }
        // These are the settled answers of the passes to a constant input. As start values they
        // act as if the border pixel went on for ever outside the image. gx and gy already hold
        // the gain, because the backward loop applies it too.
        fx = 1.0 / (1.0 + cx[0] + cx[1] + cx[2]);
        fy = 1.0 / (1.0 + cy[0] + cy[1] + cy[2]);
        gx = bx / (1.0 + std::conj(cx[0]) + std::conj(cx[1]) + std::conj(cx[2]));
        gy = by / (1.0 + std::conj(cy[0]) + std::conj(cy[1]) + std::conj(cy[2]));
    }

    // One signal: causal with F, anticausal with H and the real gain.
    static void Signal(std::vector<C>& u, const C c[3], double gain, C f, C h)
    {
        const int n = static_cast<int>(u.size());
        std::vector<C> v(n), w(n);
        // The first three outputs come from u[0] alone; u[1] and u[2] never enter. The backward
        // pass starts in the same way from v[n - 1]. Results are compared pixel by pixel, so these
        // start rules count as much as the loops.
        v[0] = v[1] = v[2] = f * u[0];
        for (int i = 3; i < n; ++i) {
            v[i] = u[i] - (c[0] * v[i - 1] + c[1] * v[i - 2] + c[2] * v[i - 3]);
        }
        w[n - 1] = w[n - 2] = w[n - 3] = h * v[n - 1];
        for (int i = n - 4; i >= 0; --i) {
            w[i] = gain * v[i] - (std::conj(c[0]) * w[i + 1] + std::conj(c[1]) * w[i + 2] + std::conj(c[2]) * w[i + 3]);
        }
        u = w;
    }

    // The unrounded result values.
    std::vector<double> Values(const CPixels& p) const
    {
        std::vector<std::vector<C>> z(p.Height, std::vector<C>(p.Width));
        for (int y = 0; y < p.Height; ++y) {
            for (int x = 0; x < p.Width; ++x) {
                // The signal is the distance from white: 255 becomes 0 and 0 becomes 255, so a
                // white page gives no response.
                z[y][x] = 255.0 - p.At(x, y);
            }
            Signal(z[y], cx, bx, fx, gx);
        }
        for (int x = 0; x < p.Width; ++x) {
            std::vector<C> column(p.Height);
            for (int y = 0; y < p.Height; ++y) {
                column[y] = z[y][x];
            }
            Signal(column, cy, by, fy, gy);
            for (int y = 0; y < p.Height; ++y) {
                z[y][x] = column[y];
            }
        }
        std::vector<double> values;
        for (int y = 0; y < p.Height; ++y) {
            for (int x = 0; x < p.Width; ++x) {
                // A Gaussian of unit gain peaks at 1 / (2 pi sx sy), so the factor brings the peak
                // of the kernel to about 1. It also lets results rise far above 255, which Rounded
                // clamps.
                values.push_back(std::abs(z[y][x]) * 2 * M_PI * sx * sy);
            }
        }
        return values;
    }
};

// Rounds half up and clamps to a byte: 254.4 gives 254 and 254.5 gives 255. The limits are tested
// before the cast, so a huge value never reaches the conversion to int.
int Rounded(double v) { return v >= 254.5 ? 255 : v < 0.5 ? 0 : static_cast<int>(std::floor(v + 0.5)); }

class Gabor : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTessel();
        transformer = Create<Image::IImageTransformer>(L"Image.GaborFilteringTransformer");
        params = Create<Image::IGaborFilteringParams>(L"Image.GaborFilteringParams");
    }

    void Set(double wavelength, double angle, double sigma, double aspect)
    {
        params->SetWavelength(wavelength);
        params->SetAngle(angle);
        params->SetSigma(sigma);
        params->SetAspectRatio(aspect);
    }

    LObj::CPtr<Image::IImage> Filter(const Image::IImage* image, Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, image, params.Ptr(), chain);
        return result;
    }

    LObj::CPtr<Image::IImageTransformer> transformer;
    LObj::CPtr<Image::IGaborFilteringParams> params;
};

TEST_F(Gabor, FollowsTheRecursionsInComplexDoubles)
{
    const struct {
        // The settings reach both pieces of q, angles past a quarter turn and below zero, and an
        // aspect under 1. The row 1, 0, 0, 1 holds the default parameters.
        double wavelength, angle, sigma, aspect;
    } settings[] = { { 4, 0, 2, 1 }, { 8, 0.7, 4, 2 }, { 3, 2.5, 1, 0.5 }, { 2.5, -1.2, 6, 1.3 }, { 20, 1.5707963, 0.5, 1 },
        { 1, 0, 0, 1 }, { 6, 3.9, 10, 3 } };
    unsigned seed = 3;
    int nearHalves = 0;
    for (const auto& s : settings) {
        Set(s.wavelength, s.angle, s.sigma, s.aspect);
        const CReferenceGabor reference(s.wavelength, s.angle, s.sigma, s.aspect);
        for (int width : { 4, 5, 9, 17, 40 }) {
            const int height = 4 + (width * 7) % 13;
            SCOPED_TRACE(testing::Message() << width << " x " << height << ", wavelength " << s.wavelength);
            const LObj::CPtr<Image::IImage> image = MakeRandomImage(1, width, height, seed++);
            const CPixels got = ReadPixels(Filter(image.Ptr()).Ptr());
            ASSERT_EQ(got.Colority, Image::C_Gray);
            const std::vector<double> values = reference.Values(ReadPixels(image.Ptr()));
            for (size_t i = 0; i < values.size(); ++i) {
                // Last-digit differences of the two roads' arithmetic matter only at a half.
                const bool atHalf = std::fabs(values[i] - std::floor(values[i]) - 0.5) < 1e-9;
                nearHalves += atHalf;
                if (atHalf) {
                    EXPECT_LE(std::abs(got.Data[i] - Rounded(values[i])), 1) << "pixel " << i;
                } else {
                    EXPECT_EQ(got.Data[i], Rounded(values[i])) << "pixel " << i << ", value " << values[i];
                }
            }
        }
    }
    // At a half the comparison allows one gray level either way, so the number of such pixels is
    // limited to keep that an exception.
    EXPECT_LT(nearHalves, 10);
}

TEST_F(Gabor, UniformImages)
{
    const struct {
        double wavelength, angle, sigma;
        uint8_t white;
    } cases[] = { { 3, 0.7, 1, 193 }, { 2.5, 0, 1, 239 }, { 1e6, 0, 2, 255 } };
    for (const auto& c : cases) {
        // A constant page shows no border effect, thanks to the settled start values, so all 63
        // pixels are equal. With wavelength 1e6 the wave is almost flat: 255 times 2 pi times 2
        // times 2 is about 6400, which is clamped to 255.
        Set(c.wavelength, c.angle, c.sigma, 1.0);
        EXPECT_EQ(ReadPixels(Filter(MakeGrayImage(9, 7, std::vector<uint8_t>(63, 0)).Ptr()).Ptr()).Data,
            std::vector<uint8_t>(63, c.white)) << "wavelength " << c.wavelength;
        EXPECT_EQ(ReadPixels(Filter(MakeGrayImage(9, 7, std::vector<uint8_t>(63, 255)).Ptr()).Ptr()).Data,
            std::vector<uint8_t>(63, 0));
    }
}

TEST_F(Gabor, SameRowsWhateverStripsTheSourceComesIn)
{
    Set(5, 0.4, 2, 1.5);
    const LObj::CPtr<Image::IImage> page = MakeRandomImage(1, 260, 30, 4);
    ExpectStripInvariant(page.Ptr(), [&](const Image::IImage* source) { return Filter(source); });
}

TEST_F(Gabor, SmallAndOtherImages)
{
    // Bitonal: the image itself, without parameters too; the chain gets the identity.
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "#..#", ".##.", "....", "#..." });
    LObj::CPtr<Image::IImage> result;
    const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    transformer->Transform(result, bw.Ptr(), nullptr, chain.Ptr());
    EXPECT_EQ(result.Ptr(), bw.Ptr());
    EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>{ "identity 4x4" });
    // 3 x 3 gray or RGB: gray zeros, whatever the parameters are.
    const auto foreign = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    // When both sides are at most 3, the answer is given before colour and parameter type are
    // looked at, so RGB and an object of another type pass here.
    for (int colority : { 1, 2 }) {
        for (const CSize& size : { CSize(3, 3), CSize(1, 2), CSize(3, 1) }) {
            transformer->Transform(result, MakeRandomImage(colority, size.Width, size.Height, 2).Ptr(), foreign.Ptr(), nullptr);
            const CPixels pixels = ReadPixels(result.Ptr());
            EXPECT_EQ(pixels.Colority, Image::C_Gray);
            EXPECT_EQ(pixels.Data, std::vector<uint8_t>(static_cast<size_t>(size.Width) * size.Height, 0));
        }
    }
    Set(4, 0, 2, 1);
    EXPECT_NO_REPORT(Filter(MakeRandomImage(1, 4, 4, 1).Ptr()));
    // One side above 3 is enough to reach the engine, and the engine needs at least 4 both ways.
    // RGB of 4 x 4 gets there as well and is refused for its colour.
    EXPECT_INTERNAL_ERROR(Filter(MakeRandomImage(1, 10, 3, 1).Ptr()), "recursivegabor", 144);
    EXPECT_INTERNAL_ERROR(Filter(MakeRandomImage(1, 3, 10, 1).Ptr()), "recursivegabor", 144);
    EXPECT_INTERNAL_ERROR(Filter(MakeRandomImage(2, 4, 4, 1).Ptr()), "recursivegabor", 142);
}

const wchar_t* const archiveName = L"gabor archive";

TEST_F(Gabor, ParametersAndTheirArchive)
{
    EXPECT_EQ(params->GetWavelength(), 1.0);
    EXPECT_EQ(params->GetAngle(), 0.0);
    EXPECT_EQ(params->GetSigma(), 0.0);
    EXPECT_EQ(params->GetAspectRatio(), 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[4] = { 7.25, -0.0, nan, 1e-300 };
    Set(values[0], values[1], values[2], values[3]);
    const std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    // The 33 bytes are the leading 0 and four doubles of 8 bytes. They are compared as bytes
    // because NaN is unequal to itself, and because -0.0 equals 0.0, which would hide a lost sign.
    ASSERT_EQ(bytes.size(), 33u);
    EXPECT_EQ(bytes[0], 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::memcmp(bytes.data() + 1 + 8 * i, &values[i], 8), 0) << "value " << i;
    }
    const auto loaded = Create<Image::IGaborFilteringParams>(L"Image.GaborFilteringParams");
    DeserializeBytes(loaded.Ptr(), bytes, archiveName);
    const double back[4] = { loaded->GetWavelength(), loaded->GetAngle(), loaded->GetSigma(), loaded->GetAspectRatio() };
    EXPECT_EQ(std::memcmp(back, values, sizeof(back)), 0);
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 1, 2 }, archiveName), L"ERR_BAD_ARCHIVE", archiveName);
}

TEST_F(Gabor, BadInputIsReported)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(1, 12, 8, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "gaborfilteringtransformer", 26);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "gaborfilteringtransformer", 37);
    // Null is refused even at 2 x 2, where an object of another type is accepted: the null check
    // comes before the answer for small images, the type check after it.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, MakeRandomImage(2, 2, 2, 1).Ptr(), nullptr, nullptr),
        "gaborfilteringtransformer", 37);
    const auto foreign = Create<Image::IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), foreign.Ptr(), nullptr), "errors", 148);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The expected places show the order of the checks: aspect, then wavelength, then angle. A
    // wavelength of 0.0005 together with an aspect of 0 is reported for the aspect. Sigma is
    // missing from the list, since no value of it is refused.
    const struct {
        double wavelength, angle, sigma, aspect;
        int line;
    } cases[] = { { 4, 0, 2, 0, 47 }, { 4, 0, 2, -1, 47 }, { 4, 0, 2, nan, 47 }, { 0.0005, 0, 2, 0, 47 },
        { 0.0005, 0, 2, 1, 49 }, { nan, 0, 2, 1, 49 }, { -3, 0, 2, 1, 49 }, { 4, inf, 2, 1, 53 }, { 4, nan, 2, 1, 53 } };
    for (const auto& c : cases) {
        Set(c.wavelength, c.angle, c.sigma, c.aspect);
        EXPECT_INTERNAL_ERROR(Filter(gray.Ptr()), "recursivegabor", c.line) << c.wavelength << " " << c.aspect;
    }
    // Sigmas the engine takes as 0.01, or so large that the recursions are no numbers: bytes all the same.
    Set(4, 0, 0, 1);
    const CPixels atZero = ReadPixels(Filter(gray.Ptr()).Ptr());
    for (double sigma : { -5.0, nan, 0.001 }) {
        params->SetSigma(sigma);
        EXPECT_SAME_PIXELS(ReadPixels(Filter(gray.Ptr()).Ptr()), atZero);
    }
    for (double sigma : { 1e300, inf }) {
        params->SetSigma(sigma);
        EXPECT_NO_REPORT(Filter(gray.Ptr()));
    }
}

} // namespace
