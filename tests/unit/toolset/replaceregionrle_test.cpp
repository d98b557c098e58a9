// The bitonal region replacement fetcher built directly: (replacement AND region) OR (source AND NOT region)
// against a pixel reference on random images and regions, the worked row, and its bad input.
#include <gtest/gtest.h>
#include "support/regioncases.h"
#include "support/stripinvariance.h"
#include "support/testsupport.h"
#include "toolset/replaceregion.h"

using namespace TestSupport;

// The expected picture is built pixel by pixel from unpacked copies of both images, so it shares
// no run arithmetic with the fetcher under test.
TEST(ReplaceRegionRLE, TakesTheReplacementInsideTheRegionOnly)
{
    // 301 is 37 * 8 + 5, so a packed row ends inside a byte and its tail gets tested too.
    const int w = 301, h = 47;
    const LObj::CPtr<Image::IImage> replacement = MakeRandomImage(Image::C_BW, w, h, 9);
    const CPixels taken = ReadPixels(replacement.Ptr());
    for (const CRegionCase& c : RegionCases(w, h, 4)) {
        SCOPED_TRACE(c.Name);
        // A case may carry a null region. A newly created region then takes its place, because the
        // fetcher and RegionMask are both given an object.
        const LObj::CPtr<Image::IRegion> region =
            c.Region != nullptr ? c.Region : Create<Image::IRegion>(L"Image.Region");
        const LObj::CPtr<Image::IImage> source = MakeRandomImage(Image::C_BW, w, h, 2);
        const CPixels kept = ReadPixels(source.Ptr());
        const CPixels inside = RegionMask(region.Ptr(), w, h);
        CPixels expected = kept;
        for (size_t i = 0; i < expected.Data.size(); ++i) {
            // The && binds before the ?:, so a case with no region expects the source everywhere
            // and its mask is not looked at.
            expected.Data[i] = c.Region != nullptr && inside.Data[i] ? taken.Data[i] : kept.Data[i];
        }
        // The lambda wraps whichever image it is handed in a new fetcher, while the replacement
        // and the region stay the same for every call.
        const CPixels result = ExpectStripInvariant(source.Ptr(), [&](const Image::IImage* image) {
            return LazyImageOf(LObj::CPtr<Image::CReplaceRegionRLE>(new Image::CReplaceRegionRLE(image, replacement.Ptr(), region.Ptr())));
        });
        EXPECT_SAME_PIXELS(result, expected);
    }
}

TEST(ReplaceRegionRLE, TouchingPartsJoinAndBadInput)
{
    // Source run [2, 6), replacement run [6, 9), region [6, 20): one run [2, 9).
    CArt sourceArt(1, std::string(32, '.')), replacementArt(1, std::string(32, '.'));
    sourceArt[0].replace(2, 4, "####");
    replacementArt[0].replace(6, 3, "###");
    const LObj::CPtr<Image::IImage> source = MakeBWImage(sourceArt);
    const LObj::CPtr<Image::IImage> replacement = MakeBWImage(replacementArt);
    // The right and bottom edges are exclusive: columns 6 to 19 of row 0.
    const LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(6, 0, 20, 1));
    const LObj::CPtr<Image::IImage> result =
        LazyImageOf(LObj::CPtr<Image::CReplaceRegionRLE>(new Image::CReplaceRegionRLE(source.Ptr(), replacement.Ptr(), region.Ptr())));
    const auto reader = LObj::CPtr<Image::IRLEImageReader>(dynamic_cast<Image::IRLEImageReader*>(result->GetReader().Ptr()));
    // The source run ends at column 6, just where the replacement run starts. Nothing separates
    // the two pieces, so they must come out as one run and not as [2,6) followed by [6,9).
    EXPECT_EQ(LineText(reader->GetLine(0)), "[2,9)");
    reader->ReleaseLine(0);

    // The region starts inside the 32-column image but ends at 33, one column too far.
    const LObj::CPtr<Image::IRegion> outside = MakeRectRegion(LObj::CRect(30, 0, 33, 1));
    EXPECT_INTERNAL_ERROR(Image::CReplaceRegionRLE(source.Ptr(), replacement.Ptr(), outside.Ptr()), "replaceregion", 27);
    // Both images are one row high, so only the width, 3 against 32, can cause the error.
    const LObj::CPtr<Image::IImage> narrow = MakeBWImage({ "..." });
    EXPECT_INTERNAL_ERROR(Image::CReplaceRegionRLE(source.Ptr(), narrow.Ptr(), region.Ptr()), "replaceregion", 28);
    const LObj::CPtr<Image::CReplaceRegionRLE> fetcher = new Image::CReplaceRegionRLE(source.Ptr(), replacement.Ptr(), region.Ptr());
    const LObj::CPtr<Image::IImage> image = LazyImageOf(fetcher);
    // The image has the single row 0, so 1 is the first row past the end and -1 the last before
    // the start. The null second argument means the row has to be checked before anything is
    // written.
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(1, nullptr), "replaceregion", 36);
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(-1, nullptr), "replaceregion", 36);
}
