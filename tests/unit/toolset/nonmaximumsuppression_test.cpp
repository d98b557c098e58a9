// Block maxima against their definition on random maps (few values, so ties are common), the plateau, equal peaks,
// the band count, the corner, and the failures; both vector roads on plateaus and on widths of every remainder.
#include <gtest/gtest.h>
#include <random>
#include "toolset/nonmaximumsuppression.h"
#include "support/simdroads.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// A copy of a reported maximum with an equality, so that whole lists can be compared by EXPECT_EQ.
struct CFound {
    int x, y, value;
    bool operator==(const CFound& o) const { return x == o.x && y == o.y && value == o.value; }
};

// The output array starts empty because FindLocalMaxima reports an array that already holds
// something. The order of the results is kept, so comparisons with Reference check the order as
// well as the set.
std::vector<CFound> Find(const Image::IImage* image, int rx, int ry)
{
    Image::CNonMaximumSuppression suppression(rx, ry);
    LObj::CArray<Image::CLocalMaximum> maxima;
    suppression.FindLocalMaxima(image, maxima);
    std::vector<CFound> found;
    for (int i = 0; i < maxima.Size(); ++i) {
        found.push_back({ maxima[i].x, maxima[i].y, maxima[i].value });
    }
    return found;
}

// Kept: a non-zero pixel of a band's row that is the greatest of its block and of its whole window.
std::vector<CFound> Reference(const CPixels& map, int rx, int ry)
{
    // A block is one wider and one taller than the radii, so two pixels of one block are at most
    // rx columns and ry rows apart and lie in each other's windows.
    const int w = map.Width, h = map.Height, bx = rx + 1, by = ry + 1;
    // A strict order in which two different pixels never tie: the value decides, then the larger x
    // + y, then the larger x. With equal values (10, 3) beats (7, 3) by 13 to 10, and (5, 3) beats
    // (3, 5) by its x. Hence a block has at most one maximum.
    auto greater = [&](int x1, int y1, int x2, int y2) {
        const int v1 = map.At(x1, y1), v2 = map.At(x2, y2);
        return v1 != v2 ? v1 > v2 : x1 + y1 != x2 + y2 ? x1 + y1 > x2 + y2 : x1 > x2;
    };
    std::vector<CFound> kept;
    // The height less one is divided by the band height and rounded up. H = 13 with by = 6 gives
    // (12 + 5) / 6 = 2 bands and leaves row 12 out, while H = 14 gives 3 bands and takes rows 12
    // and 13 in. A single row gives none.
    const int bands = h <= 1 ? 0 : (h - 1 + by - 1) / by;
    for (int k = 0; k < bands; ++k) {
        // Maxima are collected band by band and from left to right within a band, the order that
        // Find has to match.
        for (int x0 = 0; x0 < w; x0 += bx) {
            for (int y = k * by; y < std::min(h, (k + 1) * by); ++y) {
                for (int x = x0; x < std::min(w, x0 + bx); ++x) {
                    // A zero pixel is not a maximum even when nothing around it is greater, so an
                    // empty map yields nothing.
                    bool best = map.At(x, y) != 0;
                    for (int v = k * by; best && v < std::min(h, (k + 1) * by); ++v) {
                        for (int u = x0; best && u < std::min(w, x0 + bx); ++u) {
                            best = !greater(u, v, x, y);
                        }
                    }
                    // The window is clipped to the image but not to the bands. A pixel in a last
                    // row outside the bands can thus suppress a neighbour although it cannot be
                    // kept itself.
                    for (int v = std::max(0, y - ry); best && v < std::min(h, y + ry + 1); ++v) {
                        for (int u = std::max(0, x - rx); best && u < std::min(w, x + rx + 1); ++u) {
                            best = !greater(u, v, x, y);
                        }
                    }
                    if (best) {
                        kept.push_back({ x, y, map.At(x, y) });
                    }
                }
            }
        }
    }
    return kept;
}

} // namespace

TEST(NonMaximumSuppression, EqualsTheDefinitionOnRandomMaps)
{
    std::mt19937 random(5);
    size_t found = 0;
    // The sizes include a single column and a single row; the latter has no bands, so its expected
    // list is empty.
    for (const auto& size : { std::make_pair(37, 29), std::make_pair(1, 9), std::make_pair(9, 1), std::make_pair(6, 13),
             std::make_pair(60, 7) }) {
        for (int r : { 1, 2, 5 }) {
            CPixels map = MakePixels(Image::C_Gray, size.first, size.second);
            for (uint8_t& value : map.Data) {
                // Only 0, 60, 120 and 180 occur, so equal neighbours are frequent and the order of
                // ties matters.
                value = static_cast<uint8_t>(random() % 4 * 60);
            }
            const LObj::CPtr<Image::IImage> image = ImageFromPixels(map);
            const std::vector<CFound> maxima = Find(image.Ptr(), r, r);
            EXPECT_EQ(maxima, Reference(map, r, r)) << size.first << "x" << size.second << " r " << r;
            found += maxima.size();
            // Unequal radii show up an exchange of rx and ry, which the square case above cannot.
            EXPECT_EQ(Find(image.Ptr(), r, r + 2), Reference(map, r, r + 2));
        }
        // Blocks wider than 16 columns.
        CPixels map = MakePixels(Image::C_Gray, size.first * 2, size.second);
        for (uint8_t& value : map.Data) {
            value = static_cast<uint8_t>(random() % 3 * 80);
        }
        EXPECT_EQ(Find(ImageFromPixels(map).Ptr(), 17, 3), Reference(map, 17, 3)) << size.first << "x" << size.second;
    }
    // Two empty lists also compare equal, so the total makes sure that the comparisons saw real
    // maxima.
    EXPECT_GT(found, 50u);
}

TEST(NonMaximumSuppression, FlatAndStripedMaps)
{
    // One value everywhere: only the image's last pixel in band rows follows every other in the order.
    for (const auto& size : { std::make_pair(40, 31), std::make_pair(17, 13), std::make_pair(6, 7) }) {
        CPixels map = MakePixels(Image::C_Gray, size.first, size.second, 9);
        // With blocks of 6 x 6 the heights 31, 13 and 7 each leave the last row outside the bands.
        // Every pixel in a band then has an equal one below it with a larger x + y, so the
        // expected list is empty.
        EXPECT_EQ(Find(ImageFromPixels(map).Ptr(), 5, 5), Reference(map, 5, 5));
        for (int y = 0; y < size.second; ++y) {
            for (int x = 0; x < size.first; ++x) {
                // Cells of 3 x 2 pixels alternate between 40 and 41: ties within a cell and the
                // smallest possible step between cells.
                map.At(x, y) = static_cast<uint8_t>((x / 3 + y / 2) % 2 == 0 ? 40 : 41);
            }
        }
        EXPECT_EQ(Find(ImageFromPixels(map).Ptr(), 5, 5), Reference(map, 5, 5));
        // Radii 2 and 1 give blocks of 3 x 2, which coincide with the cells, so each block is
        // flat.
        EXPECT_EQ(Find(ImageFromPixels(map).Ptr(), 2, 1), Reference(map, 2, 1));
    }
}

TEST(NonMaximumSuppression, PlateauPeaksBandsCornerAndFailures)
{
    CPixels map = MakePixels(Image::C_Gray, 20, 13);
    EXPECT_TRUE(Find(ImageFromPixels(map).Ptr(), 5, 5).empty());
    for (int y = 4; y < 7; ++y) {
        for (int x = 8; x < 11; ++x) {
            map.At(x, y) = 90;
        }
    }
    // The plateau crosses the band edge between rows 5 and 6. The pixel with the largest x + y is
    // (10, 6), and it lies in the windows of all the others, so one maximum remains for the whole
    // plateau.
    EXPECT_EQ(Find(ImageFromPixels(map).Ptr(), 5, 5), (std::vector<CFound>{ { 10, 6, 90 } }));
    map = MakePixels(Image::C_Gray, 20, 13);
    map.At(7, 3) = 50;
    map.At(10, 3) = 50;
    // Both peaks lie in the block of columns 6 ... 11 and have the same value, so the larger x + y
    // decides.
    EXPECT_EQ(Find(ImageFromPixels(map).Ptr(), 5, 5), (std::vector<CFound>{ { 10, 3, 50 } }));
    // H = 13, by = 6: rows 0 ... 11 in bands, row 12 never a maximum; a corner peak kept.
    map = MakePixels(Image::C_Gray, 20, 13);
    // The greater peak is in the row outside the bands and is lost. It is also too far from (19,
    // 0) to suppress that one, whose block is cut to two columns by the image edge.
    map.At(3, 12) = 200;
    map.At(19, 0) = 10;
    EXPECT_EQ(Find(ImageFromPixels(map).Ptr(), 5, 5), (std::vector<CFound>{ { 19, 0, 10 } }));

    Image::CNonMaximumSuppression suppression(5, 5);
    LObj::CArray<Image::CLocalMaximum> maxima;
    EXPECT_INTERNAL_ERROR(suppression.FindLocalMaxima(nullptr, maxima), "nonmaximumsuppression", 52);
    EXPECT_INTERNAL_ERROR(suppression.FindLocalMaxima(MakeRandomImage(Image::C_RGB, 4, 4, 1).Ptr(), maxima),
        "nonmaximumsuppression", 52);
    // One leftover entry is enough for a report; results are not appended to what the caller
    // already has.
    maxima.Add(Image::CLocalMaximum{ 0, 0, 1 });
    EXPECT_INTERNAL_ERROR(suppression.FindLocalMaxima(ImageFromPixels(map).Ptr(), maxima), "nonmaximumsuppression", 56);
    // The array is emptied so that the calls below get past that check and reach the one on the
    // radii.
    maxima.SetSize(0);
    // The constructor takes negative radii without a report, and the search reports them. A radius
    // of -1 would make a block of no columns or rows.
    for (const auto& [rx, ry] : { std::pair{ -1, 5 }, std::pair{ 5, -1 }, std::pair{ -3, -3 } }) {
        Image::CNonMaximumSuppression negative(rx, ry);
        EXPECT_INTERNAL_ERROR(negative.FindLocalMaxima(ImageFromPixels(map).Ptr(), maxima), "nonmaximumsuppression", 60);
        EXPECT_EQ(maxima.Size(), 0);
    }
}

TEST(NonMaximumSuppression, EqualsTheDefinitionOnPlateaus)
{
    // Flat rectangles of few values laid over each other, on low noise: most blocks tie with their neighbours,
    // across block, band and image edges.
    std::mt19937 random(11);
    for (const auto& size : { std::make_pair(97, 71), std::make_pair(16, 40), std::make_pair(23, 18),
             std::make_pair(301, 23) }) {
        CPixels map = MakePixels(Image::C_Gray, size.first, size.second);
        for (uint8_t& value : map.Data) {
            // Noise of 0 ... 2 leaves zeros and low ties between the rectangles.
            value = static_cast<uint8_t>(random() % 3);
        }
        for (int k = 0; k < 40; ++k) {
            const int x = static_cast<int>(random() % size.first), y = static_cast<int>(random() % size.second);
            const int w = 1 + static_cast<int>(random() % 14), h = 1 + static_cast<int>(random() % 14);
            // Values are 2, 72, 142 or 212. The lowest equals the top of the noise, so some
            // rectangles tie with their surroundings too.
            const uint8_t value = static_cast<uint8_t>(random() % 4 * 70 + 2);
            // Rectangles start inside the image and are clipped at its right and bottom edges,
            // which puts plateaus against those edges.
            for (int v = y; v < std::min(size.second, y + h); ++v) {
                for (int u = x; u < std::min(size.first, x + w); ++u) {
                    map.At(u, v) = value;
                }
            }
        }
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(map);
        for (const auto& radii : { std::make_pair(5, 5), std::make_pair(1, 1), std::make_pair(3, 6),
                 std::make_pair(7, 2), std::make_pair(20, 4) }) {
            // The same search runs on both roads, and each result is compared with the reference
            // rather than with the other, so an error common to both still shows.
            const auto roads = OnBothRoads([&] { return Find(image.Ptr(), radii.first, radii.second); });
            const std::vector<CFound> expected = Reference(map, radii.first, radii.second);
            EXPECT_EQ(roads.first, expected) << size.first << "x" << size.second << " r " << radii.first << ","
                                             << radii.second << ", SSE2";
            EXPECT_EQ(roads.second, expected) << size.first << "x" << size.second << " r " << radii.first << ","
                                              << radii.second << ", AVX2";
        }
    }
}

TEST(NonMaximumSuppression, BothRoadsOnEveryWidthRemainder)
{
    std::mt19937 random(23);
    for (int remainder = 1; remainder < 32; ++remainder) {
        // Adding 0 to 3 whole steps of 32 keeps the remainder: 5 gives 37 and 7 gives 103, while 4
        // stays 4, narrower than one step.
        const int width = remainder + 32 * (remainder % 4);
        // Heights run from 2 to 37 in steps of five, at 2, 7, 12 and so on, so the last band is
        // cut at different rows.
        const int height = 2 + (remainder * 5) % 40;
        CPixels map = MakePixels(Image::C_Gray, width, height);
        for (uint8_t& value : map.Data) {
            value = static_cast<uint8_t>(random() % 3 * 100);
        }
        const LObj::CPtr<Image::IImage> image = ImageFromPixels(map);
        // The radii cycle with different periods, 1 ... 6 and 1 ... 4, so block shapes vary along
        // with the widths.
        const int rx = 1 + remainder % 6;
        const int ry = 1 + remainder % 4;
        const auto roads = OnBothRoads([&] { return Find(image.Ptr(), rx, ry); });
        const std::vector<CFound> expected = Reference(map, rx, ry);
        EXPECT_EQ(roads.first, expected) << width << "x" << height << " r " << rx << "," << ry << ", SSE2";
        EXPECT_EQ(roads.second, expected) << width << "x" << height << " r " << rx << "," << ry << ", AVX2";
    }
}
