// Mirroring through the loader and the factory: both directions of all three colorities against the pixel
// rule, mirroring twice, the hand-worked bitonal lines, converters against where the pixels moved, and a
// direction out of range at the setter, in Transform, at store and at load.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "imirrorparams.h"
#include "mirror_support.h"
#include "support/stubimage.h"
#include "support/transformertest.h"

using namespace TestSupport;
using namespace GeometryTest;

namespace {

// Drives the mirror transformer and its parameters, both created by name in the base fixture, and
// compares what comes out with pixels worked out independently. The Run declared here stores the
// direction in the shared params object and hands over to the base Run, so a direction stays set
// until the next call changes it. Sources are mostly random images, read into CPixels and passed
// through Mirrored to get the expected result. The error tests expect a module name and a number
// with each refusal.
class Mirror : public CTransformerTest<Image::IMirrorParams> {
protected:
    Mirror() : CTransformerTest(L"Image.MirrorTransformer", L"Image.MirrorParams") {}

    using CTransformerTest::Run;
    // The using-declaration above keeps the base overload visible, which this one would otherwise
    // hide and which its last line needs. A literal 0 as second argument picks this overload,
    // since int is an exact match and a null pointer needs a conversion.
    LObj::CPtr<Image::IImage> Run(const Image::IImage* image, int direction, Image::ICompoundCoordinatesConverter* chain = nullptr)
    {
        params->SetDirection(direction);
        return Run(image, chain);
    }
};

// Works from the result back to the source: with width 31 and direction 0, result column 0 reads
// source column 30. Any direction other than 0 flips the rows here, so callers pass only 0 or 1.
CPixels Mirrored(const CPixels& source, int direction)
{
    return Remapped(source, source.Width, source.Height, [&](int x, int y) {
        return direction == 0 ? LObj::CPoint(source.Width - 1 - x, y) : LObj::CPoint(x, source.Height - 1 - y);
    });
}

const int Colorities[] = { Image::C_BW, Image::C_Gray, Image::C_RGB };

} // namespace

TEST_F(Mirror, BothDirectionsFollowTheRuleAndTwiceGiveTheImageBack)
{
    // Widths 31, 17 and 1 are not multiples of eight, while 16 and 1000 are. A size of 1 along the
    // mirrored axis must leave the image as it was.
    const CSize sizes[] = { CSize(31, 9), CSize(1, 17), CSize(17, 1), CSize(1, 1), CSize(16, 3), CSize(1000, 300) };
    for (int colority : Colorities) {
        for (const CSize& size : sizes) {
            for (int direction : { 0, 1 }) {
                SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << size.Width << "x" << size.Height
                                                  << ", direction " << direction);
                const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, size.Width, size.Height, size.Width);
                const LObj::CPtr<Image::IImage> once = Run(source.Ptr(), direction);
                EXPECT_EQ(once->GetColority(), colority);
                EXPECT_SAME_PIXELS(ReadPixels(once.Ptr()), Mirrored(ReadPixels(source.Ptr()), direction));
                // Mirroring twice would also give the source back if the transformer merely
                // copied, so this check counts only together with the comparison against the
                // reference above.
                EXPECT_SAME_IMAGE(Run(once.Ptr(), direction).Ptr(), source.Ptr());
            }
        }
    }
}

TEST_F(Mirror, StripsComeOutTheSameInAnyOrder)
{
    // Wide, so that the result's strips are a few rows high.
    for (int colority : Colorities) {
        for (int direction : { 0, 1 }) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", direction " << direction);
            // Set on params directly, because Runner() takes no direction.
            params->SetDirection(direction);
            const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 12000, 30, 4);
            EXPECT_SAME_PIXELS(ExpectStripInvariant(source.Ptr(), Runner()), Mirrored(ReadPixels(source.Ptr()), direction));
        }
    }
}

TEST_F(Mirror, HandWorkedBitonalLines)
{
    // The first row is symmetric, so direction 0 leaves it alone. In the second, columns 2 to 4 go
    // to 9 - 4 = 5 through 9 - 2 = 7. Direction 1 moves row y to 3 - y and keeps the columns.
    const LObj::CPtr<Image::IImage> source = MakeBWImage({ "###....###", "..###.....", "..........", "#........." });
    EXPECT_IMAGE_ART(Run(source.Ptr(), 0).Ptr(), { "###....###", ".....###..", "..........", ".........#" });
    EXPECT_IMAGE_ART(Run(source.Ptr(), 1).Ptr(), { "#.........", "..........", "..###.....", "###....###" });
}

TEST_F(Mirror, ConvertersMovePointsWhereThePixelsWent)
{
    for (int colority : Colorities) {
        for (int direction : { 0, 1 }) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", direction " << direction);
            // Width and height differ, so a converter that swapped them would report a wrong size
            // or send points outside.
            const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 13, 7, 3);
            const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
            const LObj::CPtr<Image::IImage> result = Run(source.Ptr(), direction, chain.Ptr());
            EXPECT_EQ(DescribeSteps(chain.Ptr()),
                std::vector<std::string>({ direction == 0 ? "mirror 13x7 horizontal" : "mirror 13x7 vertical" }));
            // Two pixels of a random image can have equal values, above all in a bitonal one, so
            // the helper also requires that each point comes back to where it started.
            EXPECT_TRUE(MovesPixelsAsTheImage(chain.Ptr(), ReadPixels(source.Ptr()), ReadPixels(result.Ptr())));
            const LObj::CPtr<Image::IImageInfo> info = result->GetImageInfo();
            EXPECT_EQ(CSize(info->GetWidth(), info->GetHeight()), CSize(13, 7));
            CSize size;
            EXPECT_TRUE(transformer->GetResultSize(CSize(13, 7), params.Ptr(), size));
            EXPECT_EQ(size, CSize(13, 7));
        }
    }
}

TEST_F(Mirror, ParametersArchiveTheDirection)
{
    EXPECT_EQ(params->GetDirection(), 0);
    // The first byte is the version, the second the direction.
    EXPECT_EQ(SerializeBytes(params.Ptr()), (std::vector<uint8_t>{ 0, 0 }));
    params->SetDirection(1);
    const LObj::CPtr<Image::IMirrorParams> loaded = RoundTrip(params.Ptr());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDirection(), 1);
    // Loaded from bytes, direction 1 mirrors top to bottom.
    const LObj::CPtr<Image::IMirrorParams> fromBytes = Create<Image::IMirrorParams>(L"Image.MirrorParams");
    DeserializeBytes(fromBytes.Ptr(), { 0, 1 });
    const LObj::CPtr<Image::IImage> source = MakeBWImage({ "#..", "..#" });
    LObj::CPtr<Image::IImage> result;
    transformer->Transform(result, source.Ptr(), fromBytes.Ptr(), nullptr);
    EXPECT_IMAGE_ART(result.Ptr(), { "..#", "#.." });
}

TEST_F(Mirror, DirectionOutOfRange)
{
    const LObj::CPtr<Image::IImage> images[] = { MakeRandomImage(Image::C_BW, 6, 4, 1), MakeRandomImage(Image::C_Gray, 6, 4, 1),
        MakeRandomImage(Image::C_RGB, 6, 4, 1) };
    // Runs parallel to images: the expected number for the bitonal, gray and RGB refusal, in that
    // order. These have to follow when the transformer's source lines move.
    const int lines[] = { 80, 65, 50 };
    for (int direction : { 2, -1 }) {
        SCOPED_TRACE(direction);
        // The setter keeps the value; using or storing it is refused.
        params->SetDirection(direction);
        EXPECT_EQ(params->GetDirection(), direction);
        for (int i = 0; i < 3; ++i) {
            EXPECT_INTERNAL_ERROR(Run(images[i].Ptr(), direction), "mirrortransformer", lines[i]);
        }
        EXPECT_INTERNAL_ERROR(SerializeBytes(params.Ptr()), "mirrorparams", 34);
    }
    // Small values: 2 in one byte, -1 as 0xFF followed by the 32-bit value.
    const LObj::CPtr<Image::IMirrorParams> loaded = Create<Image::IMirrorParams>(L"Image.MirrorParams");
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 2 }, L"mirror archive"), L"ERR_BAD_ARCHIVE", L"mirror archive");
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, L"mirror archive"),
        L"ERR_BAD_ARCHIVE", L"mirror archive");
    // The direction byte 0 would be valid, so it is the version byte 1 that is refused, and with a
    // different error from a bad direction.
    EXPECT_CHECK_ERROR(DeserializeBytes(loaded.Ptr(), { 1, 0 }, L"mirror archive"), L"ERR_BAD_ARCHIVE_VERSION", L"mirror archive");
}

TEST_F(Mirror, BadInput)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 6, 4, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "mirrortransformer", 25);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "mirrortransformer", 26);
    // A real parameters object of another transformer: it is not null, so it passes the null check
    // and fails where the interface is asked for.
    const LObj::CPtr<LObj::IObject> other = Create<LObj::IObject>(L"Image.InversionParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);
    EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(CSize(6, 4), nullptr), "mirrortransformer", 94);
    EXPECT_INTERNAL_ERROR(transformer->CreateCoordinatesConverter(CSize(6, 4), other.Ptr()), "errors", 148);
    const LObj::CPtr<Image::IImage> strange = new CStubImage(gray.Ptr());
    // Direction 0 is valid and plain gray images are mirrored without complaint, so what is
    // refused here is the stub object itself.
    EXPECT_INTERNAL_ERROR(Run(strange.Ptr(), 0), "mirrortransformer", 85);
}
