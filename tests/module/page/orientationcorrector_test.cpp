// The orientation corrector through the loader: the nine codes on each colority against pixel maps written here,
// the converters each code appends and where a point lands through them, the entry dropped, and the failures.
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Checks the orientation corrector by giving random images an orientation code and comparing the
// result with index maps written out by hand. WithCode attaches the code, the fixture's Run passes
// the image through the transformer, and HasEntry tells whether the code is still there
// afterwards. The Maps table is the common reference: the pixel test reads it from result to
// source, and the converter test uses it to undo the forward mapping of a point. The remaining
// tests cover refused input and processing in strips.
class OrientationCorrector : public CTransformerTest<> {
protected:
    OrientationCorrector() : CTransformerTest(L"Image.OrentationCorrectionClass") {}
};

// The code is stored as a 64-bit entry, so tests can pass values that do not fit in 32 bits. The
// source is const, and callers reuse it for one code after another.
LObj::CPtr<Image::IImage> WithCode(const Image::IImage* image, int64_t code)
{
    return Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")
        ->SetMetadataEntry(image, L"orientation", MakeInt64Entry(code).Ptr());
}

// An image without a metadata object counts as having no entry; the null test must come first.
bool HasEntry(const Image::IImage* image)
{
    const Image::IImageMetadata* metadata = image->GetImageInfo()->GetMetadata();
    return metadata != nullptr && metadata->FindEntry(L"orientation") != nullptr;
}

// Where result pixel (x, y) comes from in a W x H source, per code; the result's width and height swap for 5..8.
typedef std::function<LObj::CPoint(int x, int y, int w, int h)> CMap;
// Indexed by code, with 0 and 1 both the identity. For code 6, result (0, 0) reads source (0, h -
// 1): the bottom left corner moves to the top left, a quarter turn clockwise. Code 8 reads (w - 1,
// 0), the opposite turn. Codes 5 and 7 mirror across a diagonal.
const CMap Maps[9] = {
    [](int x, int y, int, int) { return LObj::CPoint(x, y); },
    [](int x, int y, int, int) { return LObj::CPoint(x, y); },
    [](int x, int y, int w, int) { return LObj::CPoint(w - 1 - x, y); },
    [](int x, int y, int w, int h) { return LObj::CPoint(w - 1 - x, h - 1 - y); },
    [](int x, int y, int, int h) { return LObj::CPoint(x, h - 1 - y); },
    [](int x, int y, int, int) { return LObj::CPoint(y, x); },
    [](int x, int y, int, int h) { return LObj::CPoint(y, h - 1 - x); },
    [](int x, int y, int w, int h) { return LObj::CPoint(w - 1 - y, h - 1 - x); },
    [](int x, int y, int w, int) { return LObj::CPoint(w - 1 - y, x); },
};

} // namespace

TEST_F(OrientationCorrector, NineCodesOnEveryColorityAgainstTheirPixelMaps)
{
    for (const int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        // Unequal sides make a missed swap of width and height show up.
        const int w = 23, h = 11;
        const auto source = MakeRandomImage(colority, w, h, 4);
        const CPixels src = ReadPixels(source.Ptr());
        for (int code = 0; code <= 8; ++code) {
            SCOPED_TRACE("colority " + std::to_string(colority) + " code " + std::to_string(code));
            const auto image = WithCode(source.Ptr(), code);
            const auto result = Run(image.Ptr());
            // Codes 0 and 1 must return the very same object, not an equal copy, so the entry
            // stays on it.
            if (code <= 1) {
                EXPECT_EQ(result.Ptr(), image.Ptr());
                EXPECT_TRUE(HasEntry(result.Ptr()));
                continue;
            }
            EXPECT_FALSE(HasEntry(result.Ptr()));
            const bool swapped = code >= 5;
            // Codes 5 to 8 expect 11 x 23. The last pixel (10, 22) under code 6 reads source (22,
            // 0), still inside the 23 x 11 source.
            CPixels expected = MakePixels(colority, swapped ? h : w, swapped ? w : h);
            for (int y = 0; y < expected.Height; ++y) {
                for (int x = 0; x < expected.Width; ++x) {
                    const LObj::CPoint from = Maps[code](x, y, w, h);
                    for (int c = 0; c < expected.Channels(); ++c) {
                        expected.At(x, y, c) = src.At(from.x, from.y, c);
                    }
                }
            }
            EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
        }
    }
}

TEST_F(OrientationCorrector, CodeSixTurnsAHundredByFiftyUpright)
{
    const auto result = Run(WithCode(MakeRandomImage(Image::C_Gray, 100, 50, 1).Ptr(), 6).Ptr());
    EXPECT_EQ(result->GetImageInfo()->GetWidth(), 50);
    EXPECT_EQ(result->GetImageInfo()->GetHeight(), 100);
}

TEST_F(OrientationCorrector, StepsAppendTheirConvertersAndAPointLandsWhereItsPixelWent)
{
    const int w = 30, h = 20;
    const auto source = MakeRandomImage(Image::C_Gray, w, h, 2);
    for (int code = 0; code <= 8; ++code) {
        SCOPED_TRACE(code);
        const auto chain = MakeChain();
        Gesso::Test::ClearCallLog();
        Run(WithCode(source.Ptr(), code).Ptr(), chain.Ptr());
        // A diagonal mirror is neither a single rotation nor a horizontal or vertical flip, so
        // codes 5 and 7 take two steps.
        const int expectedSteps = code <= 1 ? 0 : (code == 5 || code == 7) ? 2 : 1;
        // Fatal on mismatch, since the loop below fetches steps by index.
        ASSERT_EQ(Gesso::Test::GetStepCount(chain.Ptr()), expectedSteps);
        if (code == 5 || code == 7) {
            EXPECT_EQ(DescribeSteps(chain.Ptr())[0].rfind("rotation", 0), 0u) << DescribeSteps(chain.Ptr())[0];
        }
        if (expectedSteps == 0) {
            continue;
        }
        for (const LObj::CPoint p : { LObj::CPoint(0, 0), LObj::CPoint(7, 3), LObj::CPoint(w - 1, h - 1) }) {
            LObj::CPoint q = p;
            for (int i = 0; i < expectedSteps; ++i) {
                q = Forward(Gesso::Test::GetStep(chain.Ptr(), i).Ptr(), q);
            }
            const bool swapped = code >= 5;
            // Forward runs source to result and Maps runs back, so the round trip must give p.
            // With code 6, (7, 3) in 30 x 20 lands on (16, 7), and the map returns (7, 19 - 16) =
            // (7, 3).
            EXPECT_EQ(Maps[code](q.x, q.y, w, h), p) << "(" << p.x << "," << p.y << ") -> (" << q.x << "," << q.y
                                                   << ") in " << (swapped ? h : w) << " wide";
        }
    }
    for (const auto& call : Gesso::Test::GetCallLog()) {
        if (call.Name == "Image.RotationalImageTransformer") {
            EXPECT_NE(call.Params.find("bg=0x00000000"), std::string::npos) << call.Params;
        }
    }
}

TEST_F(OrientationCorrector, Failures)
{
    const auto gray = MakeRandomImage(Image::C_Gray, 8, 6, 1);
    EXPECT_INTERNAL_ERROR(Run(nullptr), "orientationcorrector", 41);
    LObj::CPtr<Image::IImage> result;
    const auto empty = Create<LObj::IObject>(L"Image.MirrorParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), empty.Ptr(), nullptr), "orientationcorrector", 42);
    // Just above and just below the range, then the 32-bit limit and one past it, which would turn
    // negative if narrowed to 32 bits.
    for (const int64_t code : { int64_t(9), int64_t(-1), int64_t(INT32_MAX), int64_t(INT32_MAX) + 1 }) {
        SCOPED_TRACE(code);
        EXPECT_INTERNAL_ERROR(Run(WithCode(gray.Ptr(), code).Ptr()), "orientationcorrector", 58);
    }
    EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(CSize(8, 6), nullptr), "orientationcorrector", 91);
    // The size alone cannot tell whether 8 x 6 stays or becomes 6 x 8, so the call returns false.
    // The -1 shows that the width was left unwritten.
    CSize size(-1, -1);
    EXPECT_FALSE(transformer->GetResultSize(CSize(8, 6), nullptr, size));
    EXPECT_EQ(size.Width, -1);
}

TEST_F(OrientationCorrector, ResultsAreStripInvariant)
{
    for (const int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        for (const int code : { 2, 3, 4, 5, 6, 7, 8 }) {
            SCOPED_TRACE("colority " + std::to_string(colority) + " code " + std::to_string(code));
            // The code is attached inside the callback, so whatever image the helper passes in
            // carries it.
            ExpectStripInvariant(MakeRandomImage(colority, 41, 17, 6).Ptr(), [this, code](const Image::IImage* s) {
                return Run(WithCode(s, code).Ptr());
            });
        }
    }
}
