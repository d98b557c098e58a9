// The adapted and layer-wise binarizers through the loader: the fast binarizer's bits without a sample, one
// sampled threshold for the whole image, regions and archives; the layer-wise union against binarized layers.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "iadaptedbinarizationparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Creates a new transformer for each call, so no state carries over. The params are taken as a
// plain object, which lets a test pass one of the wrong type, or null. The result can be the
// source image itself.
LObj::CPtr<Image::IImage> RunByName(const wchar_t* name, const Image::IImage* image, const LObj::IObject* params,
    Image::ICompoundCoordinatesConverter* chain = nullptr)
{
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(name)->Transform(result, image, params, chain);
    return result;
}

// An archive body written by hand: the version, then two stored objects.
std::vector<uint8_t> TwoObjects(const LObj::IObject* first, const LObj::IObject* second)
{
    // The bytes go around the setters of the params object, so a test can load contents that those
    // setters would refuse. The order has to be the one in which the object reads them back.
    LObj::CMemoryFile file;
    {
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        archive.SerializeVersion(0);
        archive.WriteObject(first);
        archive.WriteObject(second);
        // The archive is flushed, and its scope closed, before the bytes are taken from the file.
        archive.Flush();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

// The base class gets the registered names of the transformer and of its params; the tests then
// use them through Run and params.
class AdaptedBinarizer : public CTransformerTest<Image::IAdaptedBinarizationParams> {
protected:
    AdaptedBinarizer() : CTransformerTest(L"Image.AdaptedBinarizer", L"Image.AdaptedBinarizationParams") {}
};

// This binarizer takes the plain binarization params, the same object that the main binarizer is
// given below for comparison.
class IdBinarizer : public CTransformerTest<Image::IBinarizationParams> {
protected:
    IdBinarizer() : CTransformerTest(L"Image.IdBinarizer", L"Image.BinarizationParams") {}
};

} // namespace

TEST_F(AdaptedBinarizer, EmptySampleGivesTheFastBinarizersBits)
{
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> image = MakeRandomImage(colority, 150, 90, 4);
        // The sample region of new params is empty, so no threshold is sampled. The pixels
        // returned by the strip check are then compared with those of the fast binarizer, which
        // runs without params.
        const CPixels result = ExpectStripInvariant(image.Ptr(), Runner());
        EXPECT_SAME_PIXELS(result, ReadPixels(RunByName(L"Image.FastBinarizer", image.Ptr(), nullptr).Ptr()));
    }
}

TEST_F(AdaptedBinarizer, OneSampledThresholdForTheWholeImage)
{
    // A sample of ink 100 gives 60 everywhere: ink 61 is black, 60 white.
    const int w = 70, h = 40;
    std::vector<uint8_t> inks(w * h, 100);
    // The index is y * w + x, so this is pixel 5, 30. All three changed pixels lie below the ten
    // sampled rows and cannot shift the threshold.
    inks[w * 30 + 5] = 61;
    inks[w * 30 + 6] = 60;
    inks[w * 35 + 50] = 0;
    const LObj::CPtr<Image::IImage> image = MakeGrayImage(w, h, inks);
    params->SetSampleRegion(MakeRectRegion(LObj::CRect(0, 0, w, 10)).Ptr());
    const CPixels result = ReadPixels(Run(image.Ptr()).Ptr());
    // The comparison is strict: ink 61 is above 60 and black, while ink equal to the threshold
    // stays white.
    EXPECT_EQ(result.At(5, 30), 1);
    EXPECT_EQ(result.At(6, 30), 0);
    EXPECT_EQ(result.At(50, 35), 0);
    // Of the 70 * 40 = 2800 pixels only those with ink 60 and 0 are white, which leaves 2798.
    EXPECT_EQ(std::count(result.Data.begin(), result.Data.end(), 1), w * h - 2);
}

TEST_F(AdaptedBinarizer, SourcesThatNeverReadTheParams)
{
    // Bitonal and empty sources come back before the params are looked at, whatever they are.
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#.", ".#" });
    // A valid object with the wrong interface: if it were read, the call would end in a report, as
    // it does for the gray image below.
    const auto mirror = Create<LObj::IObject>(L"Image.MirrorParams");
    // The pointers are compared, so the source itself must come back and not a copy.
    EXPECT_EQ(RunByName(L"Image.AdaptedBinarizer", bitonal.Ptr(), mirror.Ptr()).Ptr(), bitonal.Ptr());
    const LObj::CPtr<Image::IImage> empty = services->CreateWritableGrayImage(0, 5, 300);
    // An image without width still yields a new bitonal image of the same height, even with null
    // params.
    const LObj::CPtr<Image::IImage> made = RunByName(L"Image.AdaptedBinarizer", empty.Ptr(), nullptr);
    EXPECT_EQ(made->GetColority(), Image::C_BW);
    EXPECT_EQ(made->GetImageInfo()->GetHeight(), 5);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 10, 10, 1);
    // This image has pixels to binarize, so the params are needed and their wrong type is
    // reported.
    EXPECT_INTERNAL_ERROR(RunByName(L"Image.AdaptedBinarizer", gray.Ptr(), mirror.Ptr()), "errors", 148);
    EXPECT_INTERNAL_ERROR(RunByName(L"Image.AdaptedBinarizer", nullptr, params.Ptr()), "binarizationadapted", 44);
    const auto chain = MakeChain();
    RunByName(L"Image.AdaptedBinarizer", gray.Ptr(), params.Ptr(), chain.Ptr());
    // The binarizer adds one step to the chain of coordinate conversions it is handed.
    EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
}

TEST_F(AdaptedBinarizer, RegionsAndArchive)
{
    EXPECT_INTERNAL_ERROR(params->SetSampleRegion(nullptr), "adaptedbinarizationparams", 25);
    EXPECT_INTERNAL_ERROR(params->SetTargetRegion(nullptr), "adaptedbinarizationparams", 35);
    // A region that was never set is empty and not null, and the refused null above did not change
    // that.
    EXPECT_TRUE(params->GetSampleRegion()->IsEmpty());
    params->SetSampleRegion(MakeRectRegion(LObj::CRect(1, 2, 3, 4)).Ptr());
    const auto loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetSampleRegion()->GetBoundingRect().right, 3);
    // Only the sample region was set, so the target must come back from the archive still empty.
    EXPECT_TRUE(loaded->GetTargetRegion()->IsEmpty());
    // A stored null loads as null, which the binarizer refuses.
    const auto fresh = Create<Image::IAdaptedBinarizationParams>(L"Image.AdaptedBinarizationParams");
    // The setters refuse null, so it is brought in through hand-made archive bytes.
    DeserializeBytes(fresh.Ptr(), TwoObjects(nullptr, nullptr));
    EXPECT_EQ(fresh->GetSampleRegion(), nullptr);
    EXPECT_INTERNAL_ERROR(RunByName(L"Image.AdaptedBinarizer", MakeRandomImage(Image::C_Gray, 8, 8, 1).Ptr(), fresh.Ptr()),
        "object", 344);
    // Another interface stored in place of a region is refused on loading.
    EXPECT_CHECK_ERROR(DeserializeBytes(fresh.Ptr(), TwoObjects(Create<LObj::IObject>(L"Image.MirrorParams").Ptr(), nullptr)),
        L"ERR_BAD_ARCHIVE", L"memory");
}

TEST_F(IdBinarizer, GrayIsTheMainBinarizerAndRGBTheUnionOfTwoLayers)
{
    params->SetThreshold(110);
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 33, 17, 2);
    EXPECT_SAME_IMAGE(Run(gray.Ptr()).Ptr(), RunByName(L"Image.MainBinarizer", gray.Ptr(), params.Ptr()).Ptr());
    // Besides an ordinary size, images one pixel wide and one pixel high are run, where the layers
    // have a single column or row.
    for (const CSize& size : { CSize(33, 17), CSize(1, 9), CSize(9, 1) }) {
        const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, size.Width, size.Height, 3);
        // The layers as the image core splits them: the first of a plain split, the second of one with indices {0}.
        const auto layers = Create<Image::IImageTransformationServices>(L"Image.ImageTransformationServices");
        const auto split = Create<Image::IColorityLayersSplittingParams>(L"Image.ColorityLayersSplittingParams");
        LObj::CPtr<Image::IImage> a1, a2, a3, b1, b2, b3;
        // This split must run before the indices are set, because the same params object serves
        // both. The first result needs the defaults, the second the index list.
        layers->SplitColorityLayers(rgb.Ptr(), split.Ptr(), a1, a2, a3);
        LObj::CArray<int32_t> indices;
        indices.Add(0);
        split->SetIndices(indices);
        layers->SplitColorityLayers(rgb.Ptr(), split.Ptr(), b1, b2, b3);
        CPixels expected = ReadPixels(RunByName(L"Image.MainBinarizer", a1.Ptr(), params.Ptr()).Ptr());
        const CPixels second = ReadPixels(RunByName(L"Image.MainBinarizer", b2.Ptr(), params.Ptr()).Ptr());
        for (size_t i = 0; i < expected.Data.size(); ++i) {
            // Black is 1, so the bitwise or makes a pixel black if either layer has it black.
            expected.Data[i] |= second.Data[i];
        }
        // The expected pixels were made with the main binarizer too. Without this clearing, those
        // calls would be counted along with the ones under test.
        Gesso::Test::ClearCallLog();
        const auto chain = MakeChain();
        EXPECT_SAME_PIXELS(ReadPixels(Run(rgb.Ptr(), chain.Ptr()).Ptr()), expected);
        std::vector<std::string> binarized;
        for (const auto& entry : Gesso::Test::GetCallLog()) {
            // Only the inner binarizer's calls are kept, since the log holds entries of other
            // names as well.
            if (entry.Name == "Image.MainBinarizer") {
                binarized.push_back(entry.Params);
            }
        }
        // Fatal on failure, because the next lines index both entries.
        ASSERT_EQ(binarized.size(), 2u);
        // The log must show layer 1 of the first split and then layer 2 of the second, in this
        // order; equal pixels alone would not prove which layers were used.
        EXPECT_NE(binarized[0].find("layer=split 1 / layer 1"), std::string::npos) << binarized[0];
        EXPECT_NE(binarized[1].find("layer=split 2 / layer 2"), std::string::npos) << binarized[1];
        // The identity, then the main binarizer's own step.
        EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 2u);
    }
}

TEST_F(IdBinarizer, ParamsFirstThenTheImage)
{
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#." });
    EXPECT_EQ(Run(bitonal.Ptr()).Ptr(), bitonal.Ptr());
    // Unlike the adapted binarizer, this one demands its params even for a bitonal image that it
    // would return unchanged.
    EXPECT_INTERNAL_ERROR(RunByName(L"Image.IdBinarizer", bitonal.Ptr(), nullptr), "errors", 148);
    // Both arguments are bad here, and the report is the one about the params, so they are checked
    // before the image.
    EXPECT_INTERNAL_ERROR(RunByName(L"Image.IdBinarizer", nullptr, Create<LObj::IObject>(L"Image.MirrorParams").Ptr()),
        "errors", 148);
    // With good params the missing image is reported by the binarizer itself.
    EXPECT_INTERNAL_ERROR(Run(nullptr), "idbinarizer", 39);
}
