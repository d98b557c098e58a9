// The inversion transformer and its parameters through the loader and the factory: pixels against a
// per-pixel reference, inverting twice, the hand-worked bitonal rows, the failures and the archive form.
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "oracles/inversion_reference.h"
#include "iinversionparams.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "support/transformertest.h"

using namespace TestSupport;
using InversionReference::InvertedInside;

namespace {

// Checks the inversion transformer by comparing its output with hand-worked rows and with a
// per-pixel reference, for bitonal, gray and RGB images. Invert puts an optional region into the
// fixture's shared params and runs the image; tests that call Runner or Transform instead depend
// on what params holds at that moment. Images are inverted inside the region, or whole when it is
// null. The tests also require that inverting twice restores the source, that strip order does not
// matter, that a result is independent of later changes to its region, and that bad regions,
// parameters and archives are reported.
class Inversion : public CTransformerTest<Image::IInversionParams> {
protected:
    Inversion() : CTransformerTest(L"Image.InversionTransformer", L"Image.InversionParams") {}

    // The region stays in params after the call, so a later call without one passes null and
    // clears it.
    LObj::CPtr<Image::IImage> Invert(const Image::IImage* image, const Image::IRegion* region = nullptr)
    {
        params->SetRegion(region);
        return Run(image);
    }
};

} // namespace

TEST_F(Inversion, HandWorkedPixels)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRGBImage(2, 1, { 10, 20, 30, 0, 255, 128 });
    // Every byte v becomes 255 - v, so 10 gives 245 and the order of the channels makes no
    // difference. Gray ink follows the same rule below: 100 gives 155.
    EXPECT_EQ(ReadPixels(Invert(rgb.Ptr()).Ptr()).Data, std::vector<uint8_t>({ 245, 235, 225, 255, 0, 127 }));
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(3, 1, { 0, 255, 100 });
    EXPECT_EQ(ReadPixels(Invert(gray.Ptr()).Ptr()).Data, std::vector<uint8_t>({ 255, 0, 155 }));

    // A bitonal image without a region is inverted whole: an empty row becomes [0, width).
    const LObj::CPtr<Image::IImage> bw = MakeBWImage({ "..###.....", ".........." });
    EXPECT_IMAGE_ART(Invert(bw.Ptr()).Ptr(), { "##...#####", "##########" });
    // [2, 5) inverted within [5, 8) joins into [2, 8); within [2, 5) it leaves an empty row.
    const LObj::CPtr<Image::IImage> row = MakeBWImage({ "..###....." });
    const auto joined = Invert(row.Ptr(), MakeRectRegion(LObj::CRect(5, 0, 8, 1)).Ptr());
    // Reading the runs shows what pixels cannot: [2,5) and [5,8) touch, and they must be stored as
    // the single run [2,8), not as two neighbours that would look the same when drawn.
    const LObj::CPtr<Image::IRLEImageReader> reader(dynamic_cast<Image::IRLEImageReader*>(joined->GetReader().Ptr()));
    EXPECT_EQ(LineText(reader->GetLine(0)), "[2,8)");
    // Each line taken with GetLine is given back with ReleaseLine under the same row number.
    reader->ReleaseLine(0);
    // The region covers exactly the black run, so nothing black is left and the row must hold no
    // run at all, not one of zero length.
    const auto emptied = Invert(row.Ptr(), MakeRectRegion(LObj::CRect(2, 0, 5, 1)).Ptr());
    const LObj::CPtr<Image::IRLEImageReader> emptyReader(dynamic_cast<Image::IRLEImageReader*>(emptied->GetReader().Ptr()));
    EXPECT_EQ(LineText(emptyReader->GetLine(0)), "");
    emptyReader->ReleaseLine(0);
}

TEST_F(Inversion, AgreesWithPixelsAndTwiceGivesTheImageBack)
{
    // The art is 12 by 4 and placed at (2, 1), so it covers columns 2 to 13 and rows 1 to 4, well
    // inside the 31 by 9 image.
    const LObj::CPtr<Image::IRegion> shape = MakeRegion(
        { ".####.......", "##..####....", "...........#", "......##...." }, LObj::CPoint(2, 1));
    // A region with nothing in it is not the same as no region: the first selects no pixels, while
    // null selects the whole image.
    const LObj::CPtr<Image::IRegion> empty = Create<Image::IRegion>(L"Image.Region");
    // Its right and bottom edges equal the image size, the largest rectangle that still fits.
    const LObj::CPtr<Image::IRegion> whole = MakeRectRegion(LObj::CRect(0, 0, 31, 9));
    const Image::IRegion* regions[] = { nullptr, shape.Ptr(), empty.Ptr(), whole.Ptr() };
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 31, 9, 40 + colority);
        for (const Image::IRegion* region : regions) {
            SCOPED_TRACE("colority " + std::to_string(colority) + (region ? " with a region" : " whole"));
            const LObj::CPtr<Image::IImage> once = Invert(source.Ptr(), region);
            EXPECT_EQ(once->GetColority(), colority);
            EXPECT_SAME_PIXELS(ReadPixels(once.Ptr()), InvertedInside(ReadPixels(source.Ptr()), region));
            // The second pass needs the same region; with another one, the pixels covered by just
            // one of the two would stay inverted.
            EXPECT_SAME_IMAGE(Invert(once.Ptr(), region).Ptr(), source.Ptr());
        }
    }
}

TEST_F(Inversion, StripsComeOutTheSameInAnyOrder)
{
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        // Wide, so that the result's strips are a few rows high.
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 12000, 30, 50 + colority);
        // The bounds leave 2000 columns on the left, 1000 on the right, two rows above and one
        // below, so the strips also contain pixels that must pass through unchanged.
        for (const CRegionCase& region : RegionCases(LObj::CRect(2000, 2, 11000, 29), 51)) {
            SCOPED_TRACE(::testing::Message() << "colority " << colority << ", " << region.Name);
            // Runner takes no region, so it has to be in params before the strips are produced.
            params->SetRegion(region.Region.Ptr());
            EXPECT_SAME_PIXELS(ExpectStripInvariant(source.Ptr(), Runner()),
                InvertedInside(ReadPixels(source.Ptr()), region.Region.Ptr()));
        }
    }
}

TEST_F(Inversion, KeepsTheInfoAndAppendsTheIdentity)
{
    for (int colority : { Image::C_BW, Image::C_Gray, Image::C_RGB }) {
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, 7, 5, 1);
        // A new chain for each colority, so exactly one step is expected each time.
        const LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
        LObj::CPtr<Image::IImage> result;
        transformer->Transform(result, source.Ptr(), params.Ptr(), chain.Ptr());
        EXPECT_EQ(DescribeSteps(chain.Ptr()), std::vector<std::string>({ "identity 7x5" }));
        EXPECT_EQ(result->GetImageInfo()->GetWidth(), 7);
        EXPECT_EQ(result->GetImageInfo()->GetHeight(), 5);
        EXPECT_EQ(result->GetImageInfo()->GetHorizontalResolution(), source->GetImageInfo()->GetHorizontalResolution());
        CSize size;
        // The size comes back through the last argument and the return value says whether it could
        // be given; inversion leaves it as it is.
        EXPECT_TRUE(transformer->GetResultSize(CSize(7, 5), params.Ptr(), size));
        EXPECT_EQ(size, CSize(7, 5));
    }
}

TEST_F(Inversion, ResultKeepsItsOwnRegion)
{
    // The region fetchers clone the region: changing the parameter's region later changes nothing made.
    const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_Gray, 12, 4, 2);
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(1, 1, 5, 3));
    const LObj::CPtr<Image::IImage> result = Invert(source.Ptr(), region.Ptr());
    // The expected pixels are worked out before the region changes, since the reference reads the
    // region when called and would otherwise follow the new rectangle.
    const CPixels expected = InvertedInside(ReadPixels(source.Ptr()), region.Ptr());
    // The same object that was passed in now covers the whole image, and the result's pixels are
    // read only after this.
    region->SetRect(LObj::CRect(0, 0, 12, 4));
    EXPECT_SAME_PIXELS(ReadPixels(result.Ptr()), expected);
}

TEST_F(Inversion, Failures)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 8, 6, 1);
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 8, 6, 1);
    const LObj::CPtr<Image::IImage> bw = MakeRandomImage(Image::C_BW, 8, 6, 1);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, nullptr, params.Ptr(), nullptr), "inversiontransformer", 25);
    // Missing parameters and parameters of another type end in the same report.
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "errors", 148);
    const auto other = Create<LObj::IObject>(L"Image.ColorityConversionParams");
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), other.Ptr(), nullptr), "errors", 148);

    // Regions reaching outside the image are refused before any fetcher is made; so is a strange colority.
    const LObj::CPtr<Image::IRegion> wide = MakeRectRegion(LObj::CRect(2, 0, 9, 3));
    // The image is 8 by 6: the first rectangle passes its right edge by one column, this one
    // starts one row above it. Each colority has its own check and so its own report.
    const LObj::CPtr<Image::IRegion> high = MakeRectRegion(LObj::CRect(0, -1, 3, 3));
    EXPECT_INTERNAL_ERROR(Invert(rgb.Ptr(), wide.Ptr()), "inversiontransformer", 42);
    EXPECT_INTERNAL_ERROR(Invert(gray.Ptr(), high.Ptr()), "inversiontransformer", 59);
    EXPECT_INTERNAL_ERROR(Invert(bw.Ptr(), wide.Ptr()), "inversiontransformer", 70);
    const LObj::CPtr<Image::IImage> strange = new CStubImage(gray.Ptr());
    // Called without a region, which also clears the wide one left in params by the call before.
    EXPECT_INTERNAL_ERROR(Invert(strange.Ptr()), "inversiontransformer", 78);
}

TEST_F(Inversion, ArchiveForm)
{
    const LObj::CPtr<Image::IRegion> region = MakeRegion({ ".##.", "####" }, LObj::CPoint(3, 2));
    params->SetRegion(region.Ptr());
    // The getter hands back the very object that was set, not a copy.
    EXPECT_EQ(params->GetRegion().Ptr(), region.Ptr());
    const auto copy = Create<Image::IInversionParams>(L"Image.InversionParams");
    LObj::CopyObject(params.Ptr(), copy.Ptr());
    ASSERT_NE(copy->GetRegion(), nullptr);
    // The copy has a region of its own, so it is compared by its shape within the box of columns 3
    // to 6 and rows 2 to 3.
    EXPECT_EQ(RegionArt(copy->GetRegion().Ptr(), LObj::CRect(3, 2, 7, 4)), CArt({ ".##.", "####" }));

    params->SetRegion(nullptr);
    // The copy still holds the region from the first round, so loading has to overwrite it with
    // null and not just skip it.
    LObj::CopyObject(params.Ptr(), copy.Ptr());
    EXPECT_EQ(copy->GetRegion(), nullptr);

    // Version 0, then a stored object: an object of another interface, or a newer version, is refused.
    const auto load = [&](const std::vector<uint8_t>& prefix, const LObj::IObject* object) {
        LObj::CMemoryFile file(L"inversion");
        {
            // The inner scope ends the storing archive before the file's data is taken.
            LObj::CArchive out(file, LObj::CArchive::D_Store);
            out.Write(prefix.data(), static_cast<int>(prefix.size()));
            out.WriteObject(object);
        }
        // A second file over the same bytes is read from the start. Its name is the one expected
        // in the bad archive report.
        LObj::CMemoryFile stored(file.GetData(), file.GetSize(), L"inversion");
        LObj::CArchive in(stored, LObj::CArchive::D_Load);
        copy->Serialize(in);
    };
    // A good archive goes through the same steps first, so the two failures after it come down to
    // the changed object or the changed version.
    EXPECT_NO_REPORT(load({ 0 }, region.Ptr()));
    EXPECT_CHECK_ERROR(load({ 0 }, params.Ptr()), L"ERR_BAD_ARCHIVE", L"inversion");
    EXPECT_CHECK_ERROR(load({ 1 }, region.Ptr()), L"ERR_BAD_ARCHIVE_VERSION");
}
