// Statistics, layer split, paint regions, the perspective remover, the sheet-crop script and the algorithm object.
#include <gesso/gesso.h>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// The tests drive helper objects created by class name and check their answers against small
// inputs whose results can be worked out by hand. Several also read state kept for the whole
// process: the call log, the log of runs by name and the scripted crop hypotheses. What one test
// leaves there is visible to the next, so logs are cleared before entries are counted, and a
// script is removed after use.
LObj::CPtr<Image::IImageTransformationServices> Statistics()
{
    return Create<Image::IImageTransformationServices>(L"Image.ImageTransformationServices");
}

TEST(ImageTransformationServices, HistogramsCountBrightness)
{
    // The array starts uninitialised and is reused from call to call, so each call must write its
    // counts afresh. After the gray image the bitonal one must give 4 at 255, not 2 + 4.
    int32_t histogram[256];
    // Gray pixels store ink while the histogram counts brightness, so the two pixels without ink
    // land at 255 and the full one at 0. The channel argument 7 is accepted for a gray image,
    // although an RGB image already refuses 4.
    Statistics()->CalculateHistogram(MakeGrayImage(3, 1, {0, 0, 255}).Ptr(), 7, histogram);
    EXPECT_EQ(histogram[255], 2);
    EXPECT_EQ(histogram[0], 1);
    Statistics()->CalculateHistogram(MakeBWImage({"#..", ".#."}).Ptr(), 0, histogram);
    EXPECT_EQ(histogram[0], 2);
    EXPECT_EQ(histogram[255], 4);
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(2, 1, {10, 20, 30, 10, 40, 50});
    // Pixel bytes run blue, green, red, so channel 1 is green and finds 20 and 40. Channel 3
    // stands for the whole pixel and counts 255 minus its ink density.
    Statistics()->CalculateHistogram(rgb.Ptr(), 1, histogram);
    EXPECT_EQ(histogram[20], 1);
    EXPECT_EQ(histogram[40], 1);
    Statistics()->CalculateHistogram(rgb.Ptr(), 3, histogram);
    EXPECT_EQ(histogram[255 - Image::InkDensityOf(10, 20, 30)], 1);
    EXPECT_INTERNAL_ERROR(Statistics()->CalculateHistogram(rgb.Ptr(), 4, histogram), "gesso", 902);
    int32_t red[256], green[256], blue[256];
    Statistics()->CalculateChannelHistograms(rgb.Ptr(), red, green, blue);
    EXPECT_EQ(red[30] + red[50], 2);
    EXPECT_EQ(blue[10], 2);
    // A gray image fills the channel histograms too: ink 5 is counted as brightness 250.
    Statistics()->CalculateChannelHistograms(MakeGrayImage(1, 1, {5}).Ptr(), red, green, blue);
    EXPECT_EQ(green[250], 1);
}

TEST(ImageTransformationServices, LayersAreChannelInksTaggedPerSplit)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(2, 1, {10, 20, 30, 200, 100, 50});
    LObj::CPtr<Image::IColorityLayersSplittingParams> params =
        Create<Image::IColorityLayersSplittingParams>(L"Image.ColorityLayersSplittingParams");
    LObj::CPtr<Image::IImage> layers[3];
    Statistics()->SplitColorityLayers(rgb.Ptr(), params.Ptr(), layers[0], layers[1], layers[2]);
    EXPECT_SAME_PIXELS(ReadPixels(layers[0].Ptr()),
        ReadPixels(MakeGrayImage(2, 1, {Image::InkDensityOf(10, 20, 30), Image::InkDensityOf(200, 100, 50)}).Ptr()));
    // The expected values are the strongest channel ink of each pixel: 255 - 10 = 245 from blue
    // and 255 - 50 = 205 from red.
    EXPECT_SAME_PIXELS(ReadPixels(layers[1].Ptr()), ReadPixels(MakeGrayImage(2, 1, {245, 205}).Ptr()));
    // Here the values equal the spread between the brightest and darkest channel: 30 - 10 = 20 and
    // 200 - 50 = 150.
    EXPECT_SAME_PIXELS(ReadPixels(layers[2].Ptr()), ReadPixels(MakeGrayImage(2, 1, {20, 150}).Ptr()));
    LObj::CArray<int32_t> indices;
    // Index 2 changes what the first two layers hold: red inks 255 - 30 and 255 - 50, then blue
    // inks 255 - 10 and 255 - 200. The layer variables are reused, so the checks see the new split
    // only if the call replaced them.
    indices.Add(2);
    params->SetIndices(indices);
    Statistics()->SplitColorityLayers(rgb.Ptr(), params.Ptr(), layers[0], layers[1], layers[2]);
    EXPECT_SAME_PIXELS(ReadPixels(layers[0].Ptr()), ReadPixels(MakeGrayImage(2, 1, {225, 205}).Ptr())); // red
    EXPECT_SAME_PIXELS(ReadPixels(layers[1].Ptr()), ReadPixels(MakeGrayImage(2, 1, {245, 55}).Ptr()));  // blue
    // The binarizer's log names the layer it was given: here the second layer of split 2.
    Gesso::Test::ClearCallLog();
    LObj::CPtr<Image::IImage> result;
    Create<Image::IImageTransformer>(L"Image.MainBinarizer")->Transform(result, layers[1].Ptr(), nullptr, nullptr);
    const std::vector<Gesso::Test::CCallLogEntry> log = Gesso::Test::GetCallLog();
    // Exactly one entry is required before log[0] is read. Layers are numbered from one in the
    // log, so layers[1] is printed as layer 2.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Params, "method=0 threshold=128 layer=split 2 / layer 2");
    // A gray source is its own three layers; a bitonal one is refused.
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(1, 1, {3});
    Statistics()->SplitColorityLayers(gray.Ptr(), params.Ptr(), layers[0], layers[1], layers[2]);
    // No copy is made for a gray source: the layer is the same object, so writing into one layer
    // would change the source and the other layers.
    EXPECT_EQ(layers[2].Ptr(), gray.Ptr());
    EXPECT_INTERNAL_ERROR(Statistics()->SplitColorityLayers(MakeBWImage({"#"}).Ptr(), params.Ptr(), layers[0], layers[1],
                              layers[2]), "gesso", 905);
    indices[0] = 3;
    params->SetIndices(indices);
    EXPECT_INTERNAL_ERROR(Statistics()->SplitColorityLayers(rgb.Ptr(), params.Ptr(), layers[0], layers[1], layers[2]),
        "gesso", 906);
}

TEST(ReplacePaintRegions, KeepsClonesInOrder)
{
    LObj::CPtr<Image::IReplacePaintRegions> regions = Create<Image::IReplacePaintRegions>(L"Image.ReplacePaintRegions");
    LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(1, 1, 3, 3));
    regions->AddRegion(region.Ptr(), Image::CColor::FromBGR(1, 2, 3), 2);
    regions->AddRegion(MakeRegion({"#.#"}).Ptr(), Image::CColor(), 0);
    // The caller's region is emptied after it was added. The stored one must still have its area
    // of 2 · 2 = 4, which a shared region would have lost.
    region->SetRect(LObj::CRect());
    ASSERT_EQ(regions->GetCount(), 2);
    EXPECT_EQ(regions->GetItem(0)->GetRegion()->GetArea(), 4) << "a clone";
    EXPECT_EQ(regions->GetItem(0)->GetColor(), Image::CColor::FromBGR(1, 2, 3));
    EXPECT_EQ(regions->GetItem(0)->GetExpansion(), 2);
    // Saving and loading must keep the order as well as the contents, so the second item is
    // checked: two separate pixels and a default colour.
    LObj::CPtr<Image::IReplacePaintRegions> loaded = RoundTrip(regions.Ptr());
    ASSERT_EQ(loaded->GetCount(), 2);
    EXPECT_EQ(loaded->GetItem(1)->GetRegion()->GetArea(), 2);
    EXPECT_EQ(loaded->GetItem(1)->GetColor(), Image::CColor());
    // Valid positions run from 0 to the count less one, so position 2 of two items is refused. An
    // expansion may be 0, as above, but not negative.
    EXPECT_INTERNAL_ERROR(regions->GetItem(2), "gesso", 910);
    EXPECT_INTERNAL_ERROR(regions->AddRegion(region.Ptr(), Image::CColor(), -1), "gesso", 911);
    regions->RemoveAll();
    EXPECT_EQ(regions->GetCount(), 0);
}

TEST(RemovePerspectiveDistortion, TheImageCornersGiveTheSameImage)
{
    LObj::CPtr<Image::IRemovePerspectiveDistortion> remover =
        Create<Image::IRemovePerspectiveDistortion>(L"Image.RemovePerspectiveDistortion");
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_RGB, 9, 6, 4);
    // Result pixel (x, y) samples source (x·8/9, y·5/6) of the corner map; with corners at the last pixels
    // and the result one pixel smaller, it samples source pixel (x, y) itself.
    remover->SetTopLeftPoint(LObj::CPoint(0, 0));
    // The corners are pixel positions, so the sides measure 8 and 5 and not 9 and 6. That
    // difference is why the result is 8x5.
    remover->SetTopRightPoint(LObj::CPoint(8, 0));
    remover->SetBottomLeftPoint(LObj::CPoint(0, 5));
    remover->SetBottomRightPoint(LObj::CPoint(8, 5));
    LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    LObj::CPtr<Image::IImage> result;
    remover->Transform(result, source.Ptr(), chain.Ptr());
    const CPixels in = ReadPixels(source.Ptr()), out = ReadPixels(result.Ptr());
    ASSERT_EQ(out.Width, 8);
    ASSERT_EQ(out.Height, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 8; ++x) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(out.At(x, y, c), in.At(x, y, c));
            }
        }
    }
    EXPECT_EQ(DescribeChain(chain.Ptr()), "projective 9x6->8x5");
    // ConvertPoint changes its argument in place. The mapping is the identity here, so the point
    // must stay at (8, 5) within rounding error, whichever direction the flag selects.
    CFPoint corner(8, 5);
    chain->ConvertPoint(corner, false);
    EXPECT_NEAR(corner.x, 8, 1e-9);
    EXPECT_NEAR(corner.y, 5, 1e-9);
    EXPECT_EQ(Gesso::Test::GetCallLog().back().Name, "Image.RemovePerspectiveDistortion");
    // Aspect ratio and target size.
    remover->SetAspectRatio(2.0);
    remover->Transform(result, source.Ptr(), nullptr);
    // The aspect ratio is width over height: the height stays 5 and the width becomes 2 · 5 = 10.
    EXPECT_EQ(result->GetImageInfo()->GetWidth(), 10);
    remover->SetTargetSize(CSize(4, 3));
    // With the ratio back at 0 the target size of 4x3 decides. Column 2 then samples x = 4, past
    // the last column 3, and row 2 samples y = 3.33, past the last row 2.
    remover->SetAspectRatio(0);
    remover->Transform(result, MakeBWImage({"####", "####", "####"}).Ptr(), nullptr);
    // Result (x, y) samples the 4x3 source at (2x, 5y/3): beyond its last pixel the white background.
    EXPECT_IMAGE_ART(result.Ptr(), {"##..", "##..", "...."});
    // Degenerate: the source itself and the identity.
    remover->SetTopRightPoint(LObj::CPoint(0, 0));
    // Both right corners now lie on the left ones, so the quadrilateral has no width and no
    // projective mapping exists. The remover still succeeds, and the chain gets an identity entry
    // that keeps coordinates usable.
    remover->SetBottomRightPoint(LObj::CPoint(0, 5));
    LObj::CPtr<Image::ICompoundCoordinatesConverter> identity = MakeChain();
    remover->Transform(result, source.Ptr(), identity.Ptr());
    EXPECT_EQ(result.Ptr(), source.Ptr());
    EXPECT_EQ(DescribeChain(identity.Ptr()), "identity 9x6");
}

TEST(SheetCropHypotesesGenerator, GivesTheScriptedPolylines)
{
    LObj::CPtr<Image::ISheetCropHypotesesGeneratorNew> generator =
        Create<Image::ISheetCropHypotesesGeneratorNew>(L"Image.SheetCropHypotesesGeneratorNew");
    LObj::CPtr<Image::ISheetCropHypotesesGeneratorParamsNew> params =
        Create<Image::ISheetCropHypotesesGeneratorParamsNew>(L"Image.SheetCropHypotesesGeneratorParamsNew");
    generator->Run(MakeGrayImage(3, 2, std::vector<uint8_t>(6, 0)).Ptr(), params.Ptr());
    EXPECT_EQ(Gesso::Test::GetCallLog().back().SourceSize, CSize(3, 2));
    LObj::CArray<LObj::CPtr<Image::ISheetCropHypothesis>> out;
    generator->GetHypotheses(true, nullptr, nullptr, nullptr, out);
    // Running on an image does not produce hypotheses by itself: until a script is set the list is
    // empty.
    EXPECT_EQ(out.Size(), 0);
    LObj::CArray<LObj::CPoint> line;
    line.Add(LObj::CPoint(1, 2));
    line.Add(LObj::CPoint(3, 4));
    Gesso::Test::SetSheetCropHypotheses(true, {line, line});
    generator->GetHypotheses(true, nullptr, nullptr, nullptr, out);
    ASSERT_EQ(out.Size(), 2);
    EXPECT_EQ(out[1]->GetPoints()[1], LObj::CPoint(3, 4));
    // The script was set for true only, so asking with false finds nothing. The array still held
    // two items from the call before, which shows that its contents are replaced and not appended
    // to.
    generator->GetHypotheses(false, nullptr, nullptr, nullptr, out);
    EXPECT_EQ(out.Size(), 0);
    // The script outlives the generator, so leaving it set would hand these polylines to later
    // tests.
    Gesso::Test::ClearSheetCropHypotheses();
    EXPECT_INTERNAL_ERROR(generator->Run(nullptr, params.Ptr()), "gesso", 930);
}

TEST(AlgorithmClass, GivesBackWhatWasSetAndLogsEachRunByName)
{
    Gesso::Test::ClearRunByNameLog();
    LObj::CPtr<Image::IAlgorithm> algorithm = Create<Image::IAlgorithm>(L"Image.AlgorithmClass");
    LObj::CPtr<Image::IStretchParams> params = Create<Image::IStretchParams>(L"Image.StretchParams");
    algorithm->SetTransformerName(L"Image.StretchTransformer");
    algorithm->SetParams(params.Ptr());
    EXPECT_EQ(algorithm->GetTransformerName(), LObj::CUnicodeString(L"Image.StretchTransformer"));
    // The params come back as the same object, compared through the common base type because the
    // getter does not return the concrete interface.
    EXPECT_EQ(algorithm->GetParams().Ptr(), static_cast<const LObj::IObject*>(params.Ptr()));
    algorithm->SetTransformerName(L"Image.TextureSmoother");
    algorithm->SetParams(nullptr);
    const std::vector<Gesso::Test::CRunByNameEntry> log = Gesso::Test::GetRunByNameLog();
    // Four setter calls give two entries, one for each name followed by its params. The first
    // entry keeps its own name and class after the algorithm was changed, and null params are
    // logged as an empty class name.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].Transformer, "Image.StretchTransformer");
    EXPECT_EQ(log[0].ParamsClass, "Image.StretchParams");
    EXPECT_EQ(log[1].ParamsClass, "");
}

} // namespace
