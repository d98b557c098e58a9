// The bitonal pixel replacement through the loader, against a reference of its two stages written from their
// rules: one mask widened along columns for all items (a column run taken only where it overlaps a rectangle),
// then item by item every selected run reaching a rectangle painted widened and clipped to it.
#include <algorithm>
#include <random>
#include <gtest/gtest.h>
#include <gesso/test_hooks.h>
#include "ibwpixelreplacementparams.h"
#include "support/testarchives.h"
#include "support/testconverters.h"
#include "support/testreports.h"
#include "support/transformertest.h"

using namespace TestSupport;

namespace {

// Holds one paint order of a test: rectangles, a colour and the number of pixels by which selected
// runs grow. Regions turns a list of these into the object the transformer takes, and Set puts
// that object into the params with the mode and the mask. Reference reads the same object back
// through RectsOf and paints a copy of the source from a selection built out of the mask. The
// tests compare the two on random masks, then pin down edge cases, early returns, failures and the
// archive by hand.
struct CItem {
    std::vector<LObj::CRect> Rects;
    Image::CColor Colour;
    int Expansion;
};

class BWPixelReplacement
    : public CTransformerTest<Image::IBWPixelReplacementParams> {
protected:
    BWPixelReplacement() : CTransformerTest(L"Image.BWPixelReplacementTransformer", L"Image.BWPixelReplacementParams") {}

    // Items are added in the order given, and that order matters: where rectangles overlap, the
    // later item's colour is the one that stays.
    LObj::CPtr<Image::IReplacePaintRegions> Regions(const std::vector<CItem>& items) const
    {
        const auto regions = Create<Image::IReplacePaintRegions>(L"Image.ReplacePaintRegions");
        for (const CItem& item : items) {
            const auto region = Create<Image::IRegion>(L"Image.Region");
            LObj::CArray<LObj::CRect> rects;
            for (const LObj::CRect& r : item.Rects) {
                rects.Add(r);
            }
            region->SetRects(rects);
            regions->AddRegion(region.Ptr(), item.Colour, item.Expansion);
        }
        return regions;
    }
    void Set(int mode, const Image::IImage* mask, const std::vector<CItem>& items)
    {
        params->SetMode(mode);
        params->SetImage(mask);
        params->SetPaintRegions(Regions(items).Ptr());
    }
};

// Per item, the rectangles its region decomposes into, clipped to the image.
std::vector<std::vector<LObj::CRect>> RectsOf(const Image::IReplacePaintRegions* regions, int w, int h)
{
    // There is one entry per item even when its region is empty, so index i means the same item
    // here and in regions.
    std::vector<std::vector<LObj::CRect>> all(regions->GetCount());
    for (int i = 0; i < regions->GetCount(); ++i) {
        LObj::CArray<LObj::CRect> rects;
        regions->GetItem(i)->GetRegion()->GetRects(rects);
        for (const LObj::CRect& r : rects) {
            // With a 97x61 image the rectangle (85, 50, 120, 80) becomes (85, 50, 97, 61). One
            // that lies wholly outside ends up empty or inverted, and the range tests in Reference
            // then paint nothing for it.
            all[i].emplace_back(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h));
        }
    }
    return all;
}

CPixels Reference(const CPixels& source, const CPixels& mask, int mode, const Image::IReplacePaintRegions* regions)
{
    const int w = source.Width, h = source.Height;
    const auto rects = RectsOf(regions, w, h);
    CPixels selected = MakePixels(Image::C_BW, w, h);
    for (size_t i = 0; i < mask.Data.size(); ++i) {
        // Mode 0 selects the set mask pixels and any other mode the clear ones, so 7 acts like 1.
        // The mask must have the source's size, since its index is used directly in selected.
        selected.Data[i] = (mask.Data[i] != 0) == (mode == 0);
    }
    bool expands = false;
    for (int i = 0; i < regions->GetCount(); ++i) {
        // One item with an expansion is enough to send the whole mask through the column pass,
        // including for items whose own expansion is 0. If all are 0 the pass is skipped, and it
        // would not alter what gets painted.
        expands |= regions->GetItem(i)->GetExpansion() > 0;
    }
    if (expands) {
        // The widened runs go to a separate mask. Written into selected, the rows added below a
        // run would be found as a new run and widened again.
        CPixels widened = MakePixels(Image::C_BW, w, h);
        for (int x = 0; x < w; ++x) {
            for (int s = 0; s < h;) {
                if (!selected.At(x, s)) {
                    ++s;
                    continue;
                }
                int e = s;
                while (e < h && selected.At(x, e)) {
                    ++e;
                }
                for (int i = 0; i < regions->GetCount(); ++i) {
                    const int d = regions->GetItem(i)->GetExpansion();
                    for (const LObj::CRect& r : rects[i]) {
                        // A run is [s, e), so one that merely touches the rectangle's top or
                        // bottom is left out, and so is a column beside it. A run meeting no
                        // rectangle disappears from the mask.
                        if (x < r.left || x >= r.right || r.bottom <= s || r.top >= e) {
                            continue;
                        }
                        // A run at row 4 (s = 4, e = 5) with d = 2 in a rectangle of rows 0 to 5
                        // fills rows 2 to 5: the end is min(6, 7). The sums are made in 64 bits
                        // because d may be INT32_MAX.
                        for (int64_t y = std::max<int64_t>(r.top, int64_t(s) - d); y < std::min<int64_t>(r.bottom, int64_t(e) + d); ++y) {
                            widened.At(x, static_cast<int>(y)) = 1;
                        }
                    }
                }
                s = e;
            }
        }
        // From here on the items share one mask, so rows widened for one item can be painted by
        // another whose rectangle they reach.
        selected = widened;
    }
    CPixels result = source;
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < regions->GetCount(); ++i) {
            const Image::CColor colour = regions->GetItem(i)->GetColor();
            const int d = regions->GetItem(i)->GetExpansion();
            for (const LObj::CRect& r : rects[i]) {
                if (y < r.top || y >= r.bottom) {
                    continue;
                }
                for (int s = 0; s < w;) {
                    if (!selected.At(s, y)) {
                        ++s;
                        continue;
                    }
                    int e = s;
                    while (e < w && selected.At(e, y)) {
                        ++e;
                    }
                    // The left test is inclusive, unlike the column pass: a run ending exactly at
                    // the left edge (e == r.left) still reaches d pixels in. The right test is
                    // strict, so a run starting at r.right paints nothing.
                    if (e >= r.left && s < r.right) {
                        const int64_t from = std::max<int64_t>(int64_t(s) - d, r.left);
                        const int64_t to = std::min<int64_t>(int64_t(e) + d, r.right);
                        for (int x = static_cast<int>(from); x < to; ++x) {
                            if (source.Colority == Image::C_Gray) {
                                result.At(x, y) = colour.InkDensity;
                            } else {
                                result.At(x, y, 0) = colour.Blue;
                                result.At(x, y, 1) = colour.Green;
                                result.At(x, y, 2) = colour.Red;
                            }
                        }
                    }
                    s = e;
                }
            }
        }
    }
    return result;
}

CPixels RandomMask(int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    CPixels mask = MakePixels(Image::C_BW, w, h);
    for (uint8_t& v : mask.Data) {
        v = random() % 100 < 12;
    }
    return mask;
}

} // namespace

TEST_F(BWPixelReplacement, AgreesWithTheTwoStagesOnRandomMasks)
{
    const int w = 97, h = 61;
    const std::vector<std::vector<CItem>> itemSets = {
        // No expansion: no widening along columns.
        { { { LObj::CRect(3, 2, 60, 40) }, Image::CColor::FromBGR(10, 20, 30), 0 },
            { { LObj::CRect(40, 20, 97, 61) }, Image::CColor::FromBGR(200, 100, 50), 0 } },
        // Overlapping items of different expansions, one with two rectangles, one reaching past the image.
        { { { LObj::CRect(0, 0, 50, 30), LObj::CRect(60, 35, 90, 50) }, Image::CColor::FromBGR(1, 2, 3), 2 },
            { { LObj::CRect(20, 10, 80, 55) }, Image::CColor::FromBGR(250, 0, 128), 5 },
            { { LObj::CRect(30, 5, 45, 60) }, Image::CColor::FromBGR(7, 7, 7), 1 },
            { { LObj::CRect(85, 50, 120, 80) }, Image::CColor::FromBGR(99, 98, 97), 3 } },
    };
    for (int colority : { Image::C_Gray, Image::C_RGB }) {
        // The 7 checks that a mode other than 0 selects the clear pixels, as 1 does.
        for (int mode : { 0, 1, 7 }) {
            for (size_t set = 0; set < itemSets.size(); ++set) {
                SCOPED_TRACE(::testing::Message() << "colority " << colority << ", mode " << mode << ", set " << set);
                const LObj::CPtr<Image::IImage> source = MakeRandomImage(colority, w, h, 3 + set);
                const CPixels mask = RandomMask(w, h, 11 + mode);
                const LObj::CPtr<Image::IImage> maskImage = ImageFromPixels(mask);
                Set(mode, maskImage.Ptr(), itemSets[set]);
                const CPixels result = ExpectStripInvariant(source.Ptr(), Runner());
                // The regions are read from the params instead of itemSets, so that the reference
                // gets the rectangles as the region object splits them.
                EXPECT_SAME_PIXELS(result, Reference(ReadPixels(source.Ptr()), mask, mode, params->GetPaintRegions().Ptr()));
            }
        }
    }
}

TEST_F(BWPixelReplacement, HandWorkedCases)
{
    const LObj::CPtr<Image::IImage> gray = MakeGrayImage(9, 9, std::vector<uint8_t>(81, 40));
    const Image::CColor ink = Image::CColor::FromBGR(0, 0, 0);
    // One black pixel with expansion 2 paints a 5 x 5 square, clipped to the rectangle.
    CArt art(9, std::string(9, '.'));
    art[4][4] = '#';
    const LObj::CPtr<Image::IImage> dot = MakeBWImage(art);
    // The dot at row 4, column 4 would cover rows and columns 2 to 6. The rectangle ends before
    // row 6, so one row is cut off and four remain.
    Set(0, dot.Ptr(), { { { LObj::CRect(0, 0, 9, 6) }, ink, 2 } });
    EXPECT_SAME_IMAGE(Run(gray.Ptr()).Ptr(),
        MakeGrayImageFromArt({ ".........", ".........", "..#####..", "..#####..", "..#####..", "..#####..", ".........",
                                 ".........", "........." },
            ".#", { 40, 255 })
            .Ptr());
    // Mode 1 with an all-black mask changes nothing; mode 0 paints every rectangle whole.
    const LObj::CPtr<Image::IImage> black = MakeBWImage(CArt(9, std::string(9, '#')));
    Set(1, black.Ptr(), { { { LObj::CRect(1, 1, 4, 4) }, ink, 0 } });
    EXPECT_SAME_IMAGE(Run(gray.Ptr()).Ptr(), gray.Ptr());
    Set(0, black.Ptr(), { { { LObj::CRect(1, 1, 4, 4) }, ink, 0 }, { { LObj::CRect(2, 2, 5, 5) }, Image::CColor::FromBGR(128, 128, 128), 0 } });
    const CPixels painted = ReadPixels(Run(gray.Ptr()).Ptr());
    EXPECT_EQ(painted.At(1, 1), 255);
    EXPECT_EQ(painted.At(3, 3), Image::CColor::FromBGR(128, 128, 128).InkDensity); // the later item wins
    EXPECT_EQ(painted.At(5, 5), 40);
    // A run ending at a rectangle's left edge paints its first d pixels in the row pass, where the column pass
    // kept it (here for a first item's rectangle over it); the column pass alone drops it.
    const LObj::CPtr<Image::IImage> edge = MakeBWImage({ "##.......", ".........", "........." });
    const LObj::CPtr<Image::IImage> row = MakeGrayImage(9, 3, std::vector<uint8_t>(27, 0));
    // The first item keeps columns 0 and 1 in the mask and paints them. The run [0, 2) then ends
    // at the second rectangle's left edge, where painting goes from max(-3, 2) = 2 to min(5, 9) =
    // 5: five pixels in all.
    Set(0, edge.Ptr(), { { { LObj::CRect(0, 0, 2, 1) }, ink, 0 }, { { LObj::CRect(2, 0, 9, 1) }, ink, 3 } });
    EXPECT_SAME_IMAGE(Run(row.Ptr()).Ptr(), MakeGrayImageFromArt({ "#####....", ".........", "........." }, ".#", { 0, 255 }).Ptr());
    Set(0, edge.Ptr(), { { { LObj::CRect(2, 0, 9, 1) }, ink, 3 } });
    EXPECT_SAME_IMAGE(Run(row.Ptr()).Ptr(), row.Ptr());
}

TEST_F(BWPixelReplacement, SourcesGivenBackAndRoads)
{
    const LObj::CPtr<Image::IImage> rgb = MakeRandomImage(Image::C_RGB, 20, 10, 1);
    // All regions empty, or none: the source itself, even without a mask.
    params->SetPaintRegions(Regions({ { { LObj::CRect(3, 3, 3, 9) }, Image::CColor::Black(), 2 } }).Ptr());
    EXPECT_EQ(Run(rgb.Ptr()).Ptr(), rgb.Ptr());
    params->SetPaintRegions(Regions({}).Ptr());
    EXPECT_EQ(Run(rgb.Ptr()).Ptr(), rgb.Ptr());
    // A bitonal source comes back unchanged.
    const LObj::CPtr<Image::IImage> bitonal = MakeBWImage({ "#.#", "..." });
    Set(0, bitonal.Ptr(), { { { LObj::CRect(0, 0, 3, 2) }, Image::CColor::Black(), 0 } });
    EXPECT_EQ(Run(bitonal.Ptr()).Ptr(), bitonal.Ptr());
    // Without expansion the mask is not transposed; with one it is, there and back.
    const LObj::CPtr<Image::IImage> mask = ImageFromPixels(RandomMask(20, 10, 5));
    for (int expansion : { 0, 1 }) {
        Set(0, mask.Ptr(), { { { LObj::CRect(2, 2, 18, 9) }, Image::CColor::Black(), expansion } });
        Gesso::Test::ClearRunByNameLog();
        const auto chain = MakeChain();
        // The pixels are read before the log is examined, so transformers that run while the
        // strips are fetched are counted as well.
        ReadPixels(Run(rgb.Ptr(), chain.Ptr()).Ptr());
        int transpositions = 0;
        for (const auto& entry : Gesso::Test::GetRunByNameLog()) {
            transpositions += entry.Transformer == "Image.BWImageTransposingTransformer";
        }
        EXPECT_EQ(transpositions, expansion == 0 ? 0 : 2);
        // The transpositions stay internal: the caller's chain gains a single step with or without
        // them.
        EXPECT_EQ(DescribeSteps(chain.Ptr()).size(), 1u);
    }
    // An expansion of 2^31 - 1 paints the whole rectangle's rows that hold a selected pixel, nothing overflows.
    Set(0, mask.Ptr(), { { { LObj::CRect(2, 2, 18, 9) }, Image::CColor::Black(), INT32_MAX } });
    const CPixels huge = ExpectStripInvariant(rgb.Ptr(), Runner());
    EXPECT_SAME_PIXELS(huge, Reference(ReadPixels(rgb.Ptr()), ReadPixels(mask.Ptr()), 0, params->GetPaintRegions().Ptr()));
}

TEST_F(BWPixelReplacement, FailuresAndArchive)
{
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 12, 8, 2);
    const LObj::CPtr<Image::IImage> mask = ImageFromPixels(RandomMask(12, 8, 1));
    EXPECT_INTERNAL_ERROR(Run(nullptr), "bwpixelreplacementtransformer", 43);
    LObj::CPtr<Image::IImage> result;
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), nullptr, nullptr), "bwpixelreplacementtransformer", 49);
    // The params are still at their defaults. The calls that follow supply one piece at a time, so
    // the failure moves on to the next check: first the regions are missing, then the mask.
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "bwpixelreplacementtransformer", 80);
    params->SetMode(1);
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "bwpixelreplacementtransformer", 103);
    const std::vector<CItem> items = { { { LObj::CRect(0, 0, 5, 5) }, Image::CColor::Black(), 0 } };
    params->SetPaintRegions(Regions(items).Ptr());
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "bwpixelreplacementtransformer", 104);
    Set(0, gray.Ptr(), items);
    // The gray page serves as its own mask here and has the right size, so it is refused for not
    // being bitonal.
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "replacepixelsimagefetcher", 64);
    // A mask of another size would be read outside its rows.
    Set(0, ImageFromPixels(RandomMask(11, 8, 1)).Ptr(), items);
    // The test's own pointer to this mask was a temporary in the Set call, so the params have to
    // keep the mask alive for the run.
    EXPECT_INTERNAL_ERROR(Run(gray.Ptr()), "replacepixelsimagefetcher", 65);
    EXPECT_INTERNAL_ERROR(transformer->Transform(result, gray.Ptr(), Create<LObj::IObject>(L"Image.MirrorParams").Ptr(), nullptr),
        "errors", 148);

    // The archive keeps the mode and both objects; defaults (no objects) do not load back, the image tested first.
    Set(1, mask.Ptr(), items);
    const auto loaded = RoundTrip(params.Ptr());
    EXPECT_EQ(loaded->GetMode(), 1);
    EXPECT_SAME_IMAGE(loaded->GetImage().Ptr(), mask.Ptr());
    EXPECT_EQ(loaded->GetPaintRegions()->GetCount(), 1);
    const auto fresh = Create<Image::IBWPixelReplacementParams>(L"Image.BWPixelReplacementParams");
    EXPECT_CHECK_ERROR(LoadObject(StoreObject(fresh.Ptr())), L"ERR_BAD_ARCHIVE_VERSION", L"memory");
    // The setter accepts 2; the refusal comes when the object is stored.
    fresh->SetMode(2);
    EXPECT_INTERNAL_ERROR(StoreObject(fresh.Ptr()), "bwpixelreplacementparams", 54);
    // A stored mode above 1 is refused on loading.
    std::vector<uint8_t> bytes = SerializeBytes(params.Ptr());
    // Patching the bytes is the way to get such an archive, since storing refuses the mode.
    bytes[1] = 2; // the small value after the version
    EXPECT_CHECK_ERROR(DeserializeBytes(Create<LObj::IObject>(L"Image.BWPixelReplacementParams").Ptr(), bytes),
        L"ERR_BAD_ARCHIVE", L"memory");
}
