// Both transposition transformers through the loader and the factory: pixels against the rule result(x, y) =
// source(y, x), transposing twice, the hand-worked bitonal image, converters against where the pixels moved,
// result infos, images given back, empty and one-pixel-wide images, and bad input.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "mirror_support.h"
#include "support/stubimage.h"
#include "support/transformertest.h"

using namespace TestSupport;
using namespace GeometryTest;

namespace {

// Runs two transposers, created by name, and checks them against Transposed, which swaps the
// coordinates of a pixel copy. The general one takes bitonal, gray and RGB images and hands the
// bitonal ones to the second by name; the second gives back anything that is not bitonal. Tests
// that run both therefore skip or treat apart the gray and RGB cases of the second. The log of
// runs by name outlives a single run, so it is cleared before the run whose entries are checked.
const wchar_t* const Transposition = L"Image.TranspositionImageTransformer";
const wchar_t* const BWTransposing = L"Image.BWImageTransposingTransformer";

class Transpose : public CTransformerTest<> {
protected:
    // The fixture gets no transformer name, because each run below names one of the two itself.
    Transpose() : CTransformerTest(nullptr) {}

    // Creates a new transformer for each call, so nothing kept in one object can pass from one run
    // to the next. Without a chain or parameters the transformer is given null for them.
    static LObj::CPtr<Image::IImage> Run(const wchar_t* name, const Image::IImage* image,
        Image::ICompoundCoordinatesConverter* chain = nullptr, const LObj::IObject* params = nullptr)
    {
        LObj::CPtr<Image::IImage> result;
        Create<Image::IImageTransformer>(name)->Transform(result, image, params, chain);
        return result;
    }
};

CPixels Transposed(const CPixels& source)
{
    // The lambda maps a result point to the source point it is read from. For a 3x2 source the
    // result is 2x3, and its pixel (1, 2) comes from source pixel (2, 1).
    return Remapped(source, source.Height, source.Width, [](int x, int y) { return LObj::CPoint(y, x); });
}

// Sides of one pixel in either direction, a square, and sizes wider than they are high.
const struct {
    int Width, Height;
} Sizes[] = { { 31, 9 }, { 1, 17 }, { 17, 1 }, { 1, 1 }, { 40, 40 }, { 300, 70 } };

} // namespace

TEST_F(Transpose, PixelsFollowTheRuleAndTwiceGiveTheImageBack)
{
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        for (const auto& size : Sizes) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << size.Width << "x" << size.Height);
            // The last argument changes with the width and the colority, so the cases don't all
            // share one pattern.
            const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, size.Width, size.Height, size.Width + colority);
            const CPixels pixels = ReadPixels(source.Ptr());
            const LObj::CPtr<Image::IImage> once = Run(Transposition, source.Ptr());
            EXPECT_EQ(once->GetColority(), colority);
            EXPECT_SAME_PIXELS(ReadPixels(once.Ptr()), Transposed(pixels));
            // Transposition is its own inverse, so a second run must restore the whole image,
            // which needs no reference pixels.
            EXPECT_SAME_IMAGE(Run(Transposition, once.Ptr()).Ptr(), source.Ptr());
            if (colority == Image::C_BW) {
                // The bitonal transposer itself, over a lazy source whose rows it must give back.
                const LObj::CPtr<Image::IImage> lazy = MakeLazyCopy(source.Ptr(), 3);
                const LObj::CPtr<Image::IImage> direct = Run(BWTransposing, lazy.Ptr());
                EXPECT_EQ(Gesso::Test::GetHeldRowCount(lazy.Ptr()), 0);
                EXPECT_SAME_PIXELS(ReadPixels(direct.Ptr()), Transposed(pixels));
                EXPECT_SAME_IMAGE(Run(BWTransposing, direct.Ptr()).Ptr(), source.Ptr());
            }
        }
    }
}

TEST_F(Transpose, StripsComeOutTheSameInAnyOrder)
{
    // Tall, so that the result is wide and its strips a few rows high.
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 60, 6000, 5 + colority);
        const CPixels expected = Transposed(ReadPixels(source.Ptr()));
        for (const wchar_t* name : { Transposition, BWTransposing }) {
            // For gray and RGB the bitonal transposer returns the source untransposed, so there is
            // nothing to compare. Comparing pointers is enough, as the loop takes its names from
            // these same constants.
            if (colority != Image::C_BW && name == BWTransposing) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << LObj::CUnicodeString(name).ToUtf8());
            // The helper gets the run as a function, so that it can repeat it on images of its
            // own; the pixels it returns are then held against the plain transposition.
            EXPECT_SAME_PIXELS(ExpectStripInvariant(source.Ptr(), [&](const Image::IImage* image) { return Run(name, image); }),
                expected);
        }
    }
}

TEST_F(Transpose, HandWorkedBitonalImages)
{
    // Each source column, read downwards, becomes a result row: the first column gives "##", the
    // second "..", the third ".#".
    const LObj::CPtr<Image::IImage> small = MakeBWImage({ "#..", "#.#" });
    for (const wchar_t* name : { Transposition, BWTransposing }) {
        EXPECT_IMAGE_ART(Run(name, small.Ptr()).Ptr(), { "##", "..", ".#" });
    }
    // A white image gives lines of the terminator alone.
    const LObj::CPtr<Image::IImage> white = MakeBWImage(CArt(6, std::string(4, '.')));
    const LObj::CPtr<Image::IImage> result = Run(BWTransposing, white.Ptr());
    // The reader comes as a plain object, and the run lines can be reached only through the
    // run-length interface.
    const LObj::CPtr<Image::IRLEImageReader> reader(dynamic_cast<Image::IRLEImageReader*>(result->GetReader().Ptr()));
    for (int y = 0; y < 4; ++y) {
        // A single word leaves no room for a run, so even an empty run written for white would
        // fail here.
        EXPECT_EQ(LineWords(reader->GetLine(y)), 1);
        reader->ReleaseLine(y);
    }
    // Full columns become one run each; runs of one column come out in order.
    EXPECT_IMAGE_ART(Run(BWTransposing, MakeBWImage({ "#.#", "#..", "#.#", "#.#" }).Ptr()).Ptr(), { "####", "....", "#.##" });
}

TEST_F(Transpose, EmptyImagesKeepTheirSwappedSize)
{
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        for (const CSize size : { CSize(0, 5), CSize(5, 0) }) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << size.Width << "x" << size.Height);
            const LObj::CPtr<Image::IImage> source = colority == Image::C_BW
                ? Services()->CreateWritableBWImage(size.Width, size.Height, 300)
                : colority == Image::C_Gray ? Services()->CreateWritableGrayImage(size.Width, size.Height, 300)
                                            : Services()->CreateWritableRGBImage(size.Width, size.Height, 300);
            const LObj::CPtr<Image::IImage> result = Run(Transposition, source.Ptr());
            // There are no pixels to compare, so what counts is the shape: 0x5 has to become 5x0
            // and not collapse to 0x0.
            EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), MakePixels(colority, size.Height, size.Width));
        }
    }
}

TEST_F(Transpose, ConvertersMovePointsWhereThePixelsWent)
{
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        SCOPED_TRACE(colority);
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 23, 11, 4);
        const CPixels pixels = ReadPixels(source.Ptr());

        const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        const LObj::CPtr<Image::IImage> result = Run(Transposition, source.Ptr(), chain.Ptr());
        // Bitonal images too: the bitonal transposer is run without the chain, which holds the one step.
        EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>({ "transposition 23x11->11x23" }));
        // Checks the chain against the pixels themselves, so a converter with the right
        // description but the wrong mapping still fails.
        EXPECT_TRUE(MovesPixelsAsTheImage(chain.Ptr(), pixels, ReadPixels(result.Ptr())));

        Gesso::Test::ClearRunByNameLog();
        const LObj::CPtr<Image::ICompoundCoordinatesConverter> bwChain = MakeChain();
        const LObj::CPtr<Image::IImage> bwResult = Run(BWTransposing, source.Ptr(), bwChain.Ptr());
        // A mirror followed by a quarter turn adds up to a transposition. The two come as one
        // compound step, so the list has a single entry, unlike the plain transposition step of
        // the general transposer.
        EXPECT_EQ(DescribeSteps(bwChain.Ptr()),
            std::vector<std::string>({ "compound[mirror 23x11 horizontal; rotation 23x11->11x23 -90]" }));
        if (colority == Image::C_BW) {
            EXPECT_TRUE(MovesPixelsAsTheImage(bwChain.Ptr(), pixels, ReadPixels(bwResult.Ptr())));
        } else {
            // Given back as the very object, yet the chain describes a transposition.
            EXPECT_EQ(bwResult.Ptr(), source.Ptr());
            // The returned image was not moved, so the chain is held against the result of the
            // general transposer instead.
            EXPECT_TRUE(MovesPixelsAsTheImage(bwChain.Ptr(), pixels, ReadPixels(result.Ptr())));
        }
    }
}

TEST_F(Transpose, BitonalImagesGoToTheBitonalTransposerByName)
{
    Gesso::Test::ClearRunByNameLog();
    Run(Transposition, MakeRandomImage(Image::C_BW, 5, 3, 1).Ptr());
    const std::vector<Gesso::Test::CRunByNameEntry> log = Gesso::Test::GetRunByNameLog();
    // Stops the test on an empty log, since the next lines index its first entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Transformer, "Image.BWImageTransposingTransformer");
    // The run above passes no parameters, so no class name is logged for them.
    EXPECT_EQ(log[0].ParamsClass, "");
    // Without this the entry of the bitonal run would still be there and the check for an empty
    // log would fail.
    Gesso::Test::ClearRunByNameLog();
    Run(Transposition, MakeRandomImage(Image::C_Gray, 5, 3, 1).Ptr());
    EXPECT_TRUE(Gesso::Test::GetRunByNameLog().empty());
}

TEST_F(Transpose, ResultInfoSwapsSizesAndResolutions)
{
    const LObj::CPtr<Image::IMetadataEntry> entry = MakeInt64Entry(1);
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        SCOPED_TRACE(colority);
        // Unequal resolutions make the swap visible: 300 by 200 has to come out as 200 by 300,
        // just as 7x4 becomes 4x7.
        const LObj::CPtr<Image::IImage> plain = WithResolutions(MakeRandomImage(colority, 7, 4, 1).Ptr(), 300, 200);
        // The entry is there to show that metadata is carried over to the info built for the
        // result.
        const LObj::CPtr<Image::IImage> source =
            Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor")->SetMetadataEntry(plain.Ptr(), L"isPhoto", entry.Ptr());
        for (const wchar_t* name : { Transposition, BWTransposing }) {
            if (colority != Image::C_BW && name == BWTransposing) {
                continue;
            }
            const LObj::CPtr<Image::IImageInfo> info = Run(name, source.Ptr())->GetImageInfo();
            EXPECT_EQ(info->GetWidth(), 4);
            EXPECT_EQ(info->GetHeight(), 7);
            EXPECT_EQ(info->GetHorizontalResolution(), 200);
            EXPECT_EQ(info->GetVerticalResolution(), 300);
            // The next line dereferences the metadata, so a null here must end the test.
            ASSERT_NE(info->GetMetadata(), nullptr);
            EXPECT_NE(info->GetMetadata()->FindEntry(L"isPhoto"), nullptr);
        }
    }
    for (const wchar_t* name : { Transposition, BWTransposing }) {
        CSize size;
        // The size is worked out from the source size alone; null parameters are accepted.
        EXPECT_TRUE(Create<Image::IImageTransformer>(name)->GetResultSize(CSize(7, 4), nullptr, size));
        EXPECT_EQ(size, CSize(4, 7));
    }
}

TEST_F(Transpose, ParametersArePassedOnUnread)
{
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_BW, 9, 6, 2);
    // An object of a class that has nothing to do with transposition: a transposer that insisted
    // on its own parameter type would fail on it.
    const LObj::CPtr<LObj::IObject> unrelated = Create<LObj::IObject>(L"Image.InversionParams");
    for (const wchar_t* name : { Transposition, BWTransposing }) {
        EXPECT_SAME_PIXELS(ReadPixels(Run(name, source.Ptr(), nullptr, unrelated.Ptr()).Ptr()),
            Transposed(ReadPixels(source.Ptr())));
    }
}

TEST_F(Transpose, BadInput)
{
    EXPECT_INTERNAL_ERROR(Run(Transposition, nullptr), "transpositionimagetransformer", 24);
    EXPECT_INTERNAL_ERROR(Run(BWTransposing, nullptr), "bwimagetransposingtransformer", 25);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 4, 3, 1);
    // The same stub goes to both transposers, which answer differently: the general one raises an
    // error, the bitonal one returns it.
    const LObj::CPtr<Image::IImage> strange = new CStubImage(gray.Ptr());
    EXPECT_INTERNAL_ERROR(Run(Transposition, strange.Ptr()), "transpositionimagetransformer", 85);
    // Anything that is not bitonal comes back from the bitonal transposer as it is.
    EXPECT_EQ(Run(BWTransposing, strange.Ptr()).Ptr(), strange.Ptr());
}
