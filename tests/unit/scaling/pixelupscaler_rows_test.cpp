// The edge-directed enlargement against the corner rules written again from their text over whole pixel arrays,
// on random small images with few gray levels (so that edges and ties are common), the worked single pixels,
// flat areas and straight edges, strips in any order.
#include <random>
#include <gtest/gtest.h>
#include "ipixelupscalerparams.h"
#include "scaling/pixelupscalerimpl.h"
#include "scaling/pixelupscalerparams.h"
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

// Every source pixel first becomes a plain f x f block, then its four corners are blended in turn.
// The rules read only the source, but the blends read and write the result, so a later corner
// continues from what an earlier one left in the pixels they share.
CPixels Reference(const CPixels& s, int f)
{
    CPixels out = MakePixels(Image::C_Gray, s.Width * f, s.Height * f);
    // Only y is clamped, repeating the top and bottom rows. Columns rely on the test below, which
    // leaves out pixels with fewer than two neighbours on either side.
    const auto src = [&](int x, int y) { return int(s.At(x, std::min(std::max(y, 0), s.Height - 1))); };
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            for (int j = 0; j < f; ++j) {
                for (int i = 0; i < f; ++i) {
                    out.At(f * x + i, f * y + j) = s.At(x, y);
                }
            }
            const int p = s.At(x, y);
            // The column tests must come first, since src would otherwise read outside the row at
            // x - 1 or x + 1.
            if (x < 2 || x > s.Width - 3
                || (src(x - 1, y) == p && src(x + 1, y) == p && src(x, y - 1) == p && src(x, y + 1) == p)) {
                continue;
            }
            // Corners in order: bottom-right, top-right, top-left, bottom-left; a rule offset (dx, dy) is read
            // at turn(dx, dy) in the image.
            const int turns[4][4] = { { 1, 0, 0, 1 }, { 0, 1, -1, 0 }, { -1, 0, 0, -1 }, { 0, -1, 1, 0 } };
            for (const auto& t : turns) {
                // For the second turn P(1, 0) is the pixel above and P(0, 1) the one to the right,
                // the two sides of the top-right corner.
                const auto P = [&](int dx, int dy) { return src(x + t[0] * dx + t[1] * dy, y + t[2] * dx + t[3] * dy); };
                // Block pixel (bx, by) of the bottom-right frame, turned about the block's centre.
                const auto B = [&](int bx, int by) -> uint8_t& {
                    // Offsets from the centre are doubled to stay whole when f is even. For f = 3,
                    // B(2, 2) has u = v = 2; the second turn makes it (2, -2), and adding 2 and
                    // halving gives (2, 0), the top-right pixel.
                    const int u = 2 * bx - (f - 1), v = 2 * by - (f - 1);
                    return out.At(f * x + (t[0] * u + t[1] * v + f - 1) / 2, f * y + (t[2] * u + t[3] * v + f - 1) / 2);
                };
                const auto d = [](int a, int b) { return std::abs(a - b); };
                // A corner whose pixel equals either side neighbour has no edge cutting it off and
                // stays as it is.
                if (P(0, 0) == P(0, 1) || P(0, 0) == P(1, 0)) {
                    continue;
                }
                // e adds up the differences along the diagonal that cuts the corner off, i those
                // along the diagonal through it, both with weights totalling 8. A smaller e means
                // the edge runs across the corner.
                const int e = d(P(1, 1), P(2, 0)) + d(P(1, 1), P(0, 2)) + 4 * d(P(0, 1), P(1, 0)) + d(P(0, 0), P(1, -1)) + d(P(0, 0), P(-1, 1));
                const int i = d(P(1, 0), P(2, 1)) + d(P(1, 0), P(0, -1)) + d(P(0, 1), P(1, 2)) + d(P(0, 1), P(-1, 0)) + 4 * d(P(0, 0), P(1, 1));
                // The colour blended in is the side neighbour nearer to the pixel; a tie takes
                // P(1, 0).
                const int v = d(P(0, 0), P(1, 0)) <= d(P(0, 0), P(0, 1)) ? P(1, 0) : P(0, 1);
                const bool ok = (P(1, 0) != P(0, -1) && P(0, 1) != P(-1, 0)) || (P(0, 0) == P(1, 1) && P(1, 0) != P(2, 1) && P(0, 1) != P(1, 2))
                    || P(0, 0) == P(-1, 1) || P(0, 0) == P(1, -1);
                // A small ke means a shallow edge from P(1, 0) to P(-1, 1), a small ki a steep one
                // from P(0, 1) to P(1, -1).
                const int ke = d(P(1, 0), P(-1, 1)), ki = d(P(0, 1), P(1, -1));
                const bool gL = P(0, 0) != P(-1, 1) && P(-1, 0) != P(-1, 1), gU = P(0, 0) != P(1, -1) && P(0, -1) != P(1, -1);
                uint8_t& Q = B(f - 1, f - 1);
                if (f == 2) {
                    uint8_t &Qu = B(1, 0), &Ql = B(0, 1);
                    // When doubling, even a corner with e not below i takes a quarter of v; the
                    // tripling below leaves it alone if e is larger.
                    if (!(e < i && ok)) {
                        Q = uint8_t((3 * Q + v) >> 2);
                        continue;
                    }
                    // L and U can hold together only when ke and ki are both 0. Q is then blended
                    // twice, the second time from the result of the first.
                    const bool L = 2 * ke <= ki && gL, U = ke >= 2 * ki && gU;
                    if (!L && !U) {
                        Q = uint8_t((Q + v) >> 1);
                    }
                    if (L) {
                        // The second block pixel is touched only if ke is below the difference of
                        // the parallel pair P(1, -1) and P(2, 0); otherwise the corner alone takes
                        // a quarter.
                        if (ke >= d(P(1, -1), P(2, 0))) {
                            Q = uint8_t((3 * Q + v) >> 2);
                        } else {
                            Ql = uint8_t((3 * Ql + v) >> 2);
                            Q = uint8_t((Q + v) >> 1);
                        }
                    }
                    if (U) {
                        if (ki >= d(P(-1, 1), P(0, 2))) {
                            Q = uint8_t((3 * Q + v) >> 2);
                        } else {
                            Qu = uint8_t((3 * Qu + v) >> 2);
                            Q = uint8_t((Q + v) >> 1);
                        }
                    }
                    continue;
                }
                // Quu and Qll are corners of the block themselves, shared with the neighbouring
                // turns, so the order of the turns affects the result.
                uint8_t &Qu = B(2, 1), &Quu = B(2, 0), &Ql = B(1, 2), &Qll = B(0, 2);
                if (e > i) {
                    continue;
                }
                // A tie, or an edge that fails ok, gives the corner an even mix and leaves the
                // other block pixels alone.
                if (e == i || !ok) {
                    Q = uint8_t((Q + v) >> 1);
                } else if (2 * ke <= ki && ke >= 2 * ki && gL && gU) {
                    Ql = uint8_t((v + 3 * Ql) >> 2);
                    Qll = uint8_t((v + 7 * Qll) >> 3);
                    // Copied rather than blended, so whatever an earlier corner left in these two
                    // pixels is replaced.
                    Qu = Ql;
                    Quu = Qll;
                    Q = uint8_t((Q + v) >> 1);
                } else if (2 * ke < ki && gL) {
                    // The comparison is strict here, so ke = ki = 0 with only one of gL and gU set
                    // goes on to the last branch.
                    Ql = uint8_t((3 * v + Ql) >> 2);
                    Qu = uint8_t((v + 3 * Qu) >> 2);
                    Qll = uint8_t((v + 3 * Qll) >> 2);
                    Q = uint8_t(v);
                } else if (ke > 2 * ki && gU) {
                    Qu = uint8_t((3 * v + Qu) >> 2);
                    Ql = uint8_t((v + 3 * Ql) >> 2);
                    Quu = uint8_t((v + 3 * Quu) >> 2);
                    Q = uint8_t(v);
                } else {
                    // An edge with no clear slope: the corner takes three quarters of v and its
                    // two neighbours an eighth each.
                    Q = uint8_t((3 * v + Q) >> 2);
                    Qu = uint8_t((7 * Qu + v) >> 3);
                    Ql = uint8_t((7 * Ql + v) >> 3);
                }
            }
        }
    }
    return out;
}

CTransform Upscaled(int mode)
{
    return [mode](const Image::IImage* image) {
        const LObj::CPtr<Image::CPixelUpscalerParams> params = new Image::CPixelUpscalerParams();
        params->SetMode(mode);
        const LObj::CPtr<Image::CPixelUpscalerImpl> fetcher = new Image::CPixelUpscalerImpl(image, params.Ptr());
        // Only modes 1 and 5 are used by these tests, so every mode other than 1 is taken as
        // tripling.
        const int f = mode == 1 ? 2 : 3;
        const LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
        const auto editor = Create<Image::IImageInfoEditor>(L"Image.ImageInfoEditor");
        const LObj::CPtr<Image::IImageInfo> resultInfo = editor->CreateEditableCopy(info.Ptr(), false, false);
        // The size is set on a copy, which leaves the source image's own information as it was.
        editor->SetSize(resultInfo.Ptr(), info->GetWidth() * f, info->GetHeight() * f);
        return Services()->CreateGrayImage(resultInfo.Ptr(), fetcher.Ptr());
    };
}

// The same size and seed give the same pixels, so a failure can be repeated from its trace
// message.
CPixels FewLevels(int w, int h, unsigned seed)
{
    std::mt19937 random(seed);
    CPixels p = MakePixels(Image::C_Gray, w, h);
    const uint8_t levels[] = { 0, 60, 200, 255 };
    for (uint8_t& v : p.Data) {
        v = levels[random() % 4];
    }
    return p;
}

} // namespace

TEST(PixelUpscalerRows, CornerRulesOnRandomImages)
{
    for (int mode : { 1, 5 }) {
        // In the image 3 pixels wide every column is within two of a side, so the result must be a
        // plain enlargement; at width 5 only the middle column is blended.
        for (const CSize& size : { CSize(5, 5), CSize(9, 7), CSize(23, 17), CSize(3, 8) }) {
            for (unsigned seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << size.Width << "x" << size.Height << ", seed " << seed);
                const CPixels source = FewLevels(size.Width, size.Height, seed);
                const CPixels result = ExpectStripInvariant(ImageFromPixels(source).Ptr(), Upscaled(mode));
                EXPECT_SAME_PIXELS(result, Reference(source, mode == 1 ? 2 : 3));
            }
        }
    }
}

// Rows taken eight pixels a step and the rest one by one: every remainder of the steps, on pixels of few
// levels (ties everywhere) and of any level.
TEST(PixelUpscalerRows, EveryRowRemainder)
{
    for (int mode : { 1, 5 }) {
        // Without two columns at each side, 6 to 38 pixels remain, which covers each remainder of
        // 8 several times.
        for (int width = 10; width <= 42; ++width) {
            for (unsigned seed = 1; seed <= 2; ++seed) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << ", width " << width << ", seed " << seed);
                CPixels source = FewLevels(width, 6 + width % 5, seed);
                if (seed == 2) {
                    std::mt19937 random(width);
                    for (uint8_t& v : source.Data) {
                        // Seven levels from 0 to 240 in steps of 40 replace the four of FewLevels.
                        v = uint8_t(random() % 7 * 40);
                    }
                }
                const CPixels result = ReadPixels(Upscaled(mode)(ImageFromPixels(source).Ptr()).Ptr());
                EXPECT_SAME_PIXELS(result, Reference(source, mode == 1 ? 2 : 3));
            }
        }
    }
}

TEST(PixelUpscalerRows, StripsOfFiveSourceRows)
{
    // 52000 result pixels a row: strips of five source rows, the window crossing from one strip to the next.
    const CPixels source = FewLevels(26000, 11, 9);
    EXPECT_SAME_PIXELS(ExpectStripInvariant(ImageFromPixels(source).Ptr(), Upscaled(1)), Reference(source, 2));
}

TEST(PixelUpscalerRows, WorkedPixelsAndFlatAreas)
{
    CPixels dot = MakePixels(Image::C_Gray, 7, 7, 0);
    dot.At(3, 3) = 255;
    const CPixels twice = ReadPixels(Upscaled(1)(ImageFromPixels(dot).Ptr()).Ptr());
    for (int j = 6; j < 8; ++j) {
        for (int i = 6; i < 8; ++i) {
            // Each corner has e = 510 and i = 1020, but the equal side neighbours make ok false,
            // so a quarter of 0 is mixed in: 3 * 255 >> 2 = 191. In a doubled block every pixel is
            // a corner.
            EXPECT_EQ(twice.At(i, j), 191);
        }
    }
    const CPixels thrice = ReadPixels(Upscaled(5)(ImageFromPixels(dot).Ptr()).Ptr());
    for (int j = 9; j < 12; ++j) {
        for (int i = 9; i < 12; ++i) {
            // The same failed ok takes the tripling's even mix, 255 >> 1 = 127, at the four
            // corners only; the middle row and column of the block keep 255.
            EXPECT_EQ(thrice.At(i, j), (i == 10 || j == 10) ? 255 : 127) << i << "," << j;
        }
    }
    // A straight edge and a flat page stay plain copies.
    CPixels edge = MakePixels(Image::C_Gray, 8, 6, 0);
    // Beside a vertical edge each corner has one side neighbour in the same column and of the same
    // level, so every corner is skipped.
    for (int y = 0; y < 6; ++y) {
        for (int x = 4; x < 8; ++x) {
            edge.At(x, y) = 255;
        }
    }
    const CPixels copied = ReadPixels(Upscaled(1)(ImageFromPixels(edge).Ptr()).Ptr());
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(copied.At(x, y), edge.At(x / 2, y / 2));
        }
    }
}

TEST(PixelUpscalerRows, BadInput)
{
    const LObj::CPtr<Image::CPixelUpscalerParams> params = new Image::CPixelUpscalerParams();
    const LObj::CPtr<Image::IImage> gray = MakeRandomImage(Image::C_Gray, 6, 6, 1);
    EXPECT_INTERNAL_ERROR(Image::CPixelUpscalerImpl(nullptr, params.Ptr()), "pixelupscalerimpl", 20);
    EXPECT_INTERNAL_ERROR(Image::CPixelUpscalerImpl(gray.Ptr(), nullptr), "pixelupscalerimpl", 21);
    // The same params object serves all the checks, so the mode is set back to 1 before the next
    // one; otherwise the black and white image would meet the mode error.
    params->SetMode(3);
    EXPECT_INTERNAL_ERROR(Image::CPixelUpscalerImpl(gray.Ptr(), params.Ptr()), "pixelupscalerimpl", 38);
    params->SetMode(1);
    EXPECT_INTERNAL_ERROR(Image::CPixelUpscalerImpl(MakeBWImage({ "#" }).Ptr(), params.Ptr()), "pixelupscalerimpl", 49);
    const LObj::CPtr<Image::CPixelUpscalerImpl> fetcher = new Image::CPixelUpscalerImpl(gray.Ptr(), params.Ptr());
    // Mode 1 makes the 6 x 6 image 12 x 12, so 12 is the first index past its end.
    EXPECT_INTERNAL_ERROR(fetcher->Fetch(12, nullptr), "pixelupscalerimpl", 58);
    EXPECT_INTERNAL_ERROR(Image::GetUpscaleFactor(14), "image.pixelupscalerparams", 90);
    EXPECT_EQ(Image::GetUpscaleFactor(9), 4);
}
