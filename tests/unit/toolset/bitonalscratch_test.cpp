// The per-thread scratch line of bitonal fetchers under nesting: reading a lazy source row runs the source's
// fetcher on the same thread, and a wider source line grows the scratch under the reading fetcher.
#include <gtest/gtest.h>
#include <thread>
#include "geometry/cutimagerle.h"
#include "geometry/mirrorimagehorizontallyrle.h"
#include "support/testsupport.h"

using namespace TestSupport;

// A narrow mirror over a cut of a wide page, on a fresh thread so that the scratch starts empty: the cut
// (as wide as its source) grows it inside the mirror's first source read.
TEST(BitonalScratch, NestedFetchOfAWiderLineKeepsTheOuterLineIntact)
{
    const int wide = 6000;
    CArt art(3, std::string(wide, '.'));
    art[0].replace(0, 5, "##.#.");
    art[1].replace(2, 3, "###");
    for (int x = 10; x < wide; x += 2) {
        art[2][static_cast<size_t>(x)] = '#';
    }
    const LObj::CPtr<Image::IImage> page = MakeBWImage(art);
    CPixels mirrored;
    std::thread([&] {
        const LObj::CPtr<Image::IImage> cut = LazyImageOf(LObj::CPtr<Image::CCutImageRLE>(
            new Image::CCutImageRLE(page.Ptr(), MakeRectRegion(LObj::CRect(0, 0, 8, 3)).Ptr(), false)));
        const LObj::CPtr<Image::IImage> mirror = LazyImageOf(
            LObj::CPtr<Image::CMirrorImageHorizontallyRLE>(new Image::CMirrorImageHorizontallyRLE(cut.Ptr())));
        mirrored = ReadPixels(mirror.Ptr());
    }).join();
    EXPECT_EQ(ArtFromPixels(mirrored), CArt({ "....#.##", "...###..", "........" }));
}
