// Coordinates converters: point mappings both ways, their agreement with where pixels move, rectangles,
// regions, clipping, chains and descriptions.
#include <cmath>
#include <gesso/gesso.h>
#include <gesso/test_hooks.h>
#include <gtest/gtest.h>
#include "support/testsupport.h"

using namespace TestSupport;

namespace {

typedef LObj::CPtr<Image::ICoordinatesConverter> CConverter;

// One row of the table the pixel and region tests run over. The pixel function states the expected
// mapping independently of the converter, and it must also hold just outside the source, because
// the point test probes there.
struct CKind {
    const char* name;
    // Takes the creator as an argument, so the table can be built before any creator exists.
    std::function<CConverter(Image::ICoordinatesConvertersCreator*)> make;
    std::function<LObj::CPoint(LObj::CPoint)> pixel; // where source pixel (x, y) goes
    std::string description;
};

// The sides differ so that a converter mixing up width and height gives a wrong answer.
const int W = 7, H = 4;

// ⟨v⟩ of the skew: nearest integer, halves toward zero.
int Nearest(int numerator, int denominator)
{
    // Rounding the absolute value and restoring the sign makes both signs behave alike: 3/2 gives
    // 1 and -3/2 gives -1. The denominator must be positive.
    const int a = std::abs(numerator);
    int q = a / denominator;
    // The comparison is strict, so an exact half stays down: 9/2 gives 4, while 8/5 has remainder
    // 3, twice which passes 5, and gives 2.
    if (2 * (a % denominator) > denominator) {
        ++q;
    }
    return numerator < 0 ? -q : q;
}

// Quarter turns appear under several angles: 270 moves pixels as -90 does and 450 as 90 does, but
// the description keeps the angle as given. A skew shifts a row by its distance from the top for a
// positive slope and from the bottom for a negative one, so shifts are not negative: at -3/2 row 0
// moves by 4 and row 3 by 0. Rows or columns outside the source take the shift of the nearest edge
// one, hence the clamping.
std::vector<CKind> OneToOneKinds()
{
    // Quarter turns and the transposition swap the sides, so their result size is 4x7.
    const CSize s(W, H), turned(H, W);
    return {
        {"identity", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateIdentity(s); },
            [](LObj::CPoint p) { return p; }, "identity 7x4"},
        {"crop", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateCrop(s, CSize(3, 2), LObj::CPoint(2, 1)); },
            [](LObj::CPoint p) { return LObj::CPoint(p.x - 2, p.y - 1); }, "crop 7x4->3x2 @(2,1)"},
        {"mirror horizontal", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateMirror(s, true); },
            [](LObj::CPoint p) { return LObj::CPoint(W - 1 - p.x, p.y); }, "mirror 7x4 horizontal"},
        {"mirror vertical", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateMirror(s, false); },
            [](LObj::CPoint p) { return LObj::CPoint(p.x, H - 1 - p.y); }, "mirror 7x4 vertical"},
        {"rotation 90", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateRotation(s, turned, 90); },
            [](LObj::CPoint p) { return LObj::CPoint(H - 1 - p.y, p.x); }, "rotation 7x4->4x7 90"},
        {"rotation -90", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateRotation(s, turned, -90); },
            [](LObj::CPoint p) { return LObj::CPoint(p.y, W - 1 - p.x); }, "rotation 7x4->4x7 -90"},
        {"rotation 270", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateRotation(s, turned, 270); },
            [](LObj::CPoint p) { return LObj::CPoint(p.y, W - 1 - p.x); }, "rotation 7x4->4x7 270"},
        {"rotation 180", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateRotation(s, s, -180); },
            [](LObj::CPoint p) { return LObj::CPoint(W - 1 - p.x, H - 1 - p.y); }, "rotation 7x4->7x4 -180"},
        {"rotation 450", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateRotation(s, turned, 450); },
            [](LObj::CPoint p) { return LObj::CPoint(H - 1 - p.y, p.x); }, "rotation 7x4->4x7 450"},
        {"transposition", [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateTransposition(s, turned); },
            [](LObj::CPoint p) { return LObj::CPoint(p.y, p.x); }, "transposition 7x4->4x7"},
        {"skew horizontal 1/2",
            [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateSkew(s, true, LObj::rational(1, 2)); },
            [](LObj::CPoint p) { return LObj::CPoint(p.x + Nearest(std::min(std::max(p.y, 0), H - 1), 2), p.y); },
            "skew 7x4 horizontal 1/2"},
        {"skew horizontal -3/2",
            [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateSkew(s, true, LObj::rational(-3, 2)); },
            [](LObj::CPoint p) { return LObj::CPoint(p.x + Nearest(3 * (H - 1 - std::min(std::max(p.y, 0), H - 1)), 2), p.y); },
            "skew 7x4 horizontal -3/2"},
        {"skew vertical 2/5",
            [=](Image::ICoordinatesConvertersCreator* c) { return c->CreateSkew(s, false, LObj::rational(2, 5)); },
            [](LObj::CPoint p) { return LObj::CPoint(p.x, p.y + Nearest(2 * std::min(std::max(p.x, 0), W - 1), 5)); },
            "skew 7x4 vertical 2/5"},
    };
}

// Checks every kind against its pixel function and then undoes the move.
TEST(Converters, IntegerPointsMoveAsPixelsMoveAndComeBack)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    for (const CKind& kind : OneToOneKinds()) {
        CConverter converter = kind.make(creator.Ptr());
        EXPECT_EQ(Gesso::Test::DescribeConverter(converter.Ptr()), kind.description);
        EXPECT_TRUE(converter->QueryFlag());
        // The loops run from -1 to the side itself, a ring one pixel wide around the source,
        // because unclipped mappings must hold and invert there too.
        for (int y = -1; y <= H; ++y) {
            for (int x = -1; x <= W; ++x) {
                const LObj::CPoint p(x, y);
                const LObj::CPoint moved = Forward(converter.Ptr(), p);
                EXPECT_EQ(moved, kind.pixel(p)) << kind.name << " (" << x << "," << y << ")";
                // A skew can be undone exactly because the coordinate that selects the shift is
                // not changed by it.
                EXPECT_EQ(Back(converter.Ptr(), moved), p) << kind.name << " (" << x << "," << y << ")";
            }
        }
    }
}

// The growth is the rounded shift of the farthest row or column, whose index is the side minus 1.
TEST(Converters, SkewSizesWidenBySlopeTimesTheOtherSide)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    EXPECT_EQ(creator->CreateSkew(CSize(7, 4), true, LObj::rational(1, 2))->GetResultSize(), CSize(8, 4)); // ⟨1.5⟩ = 1
    // The farthest of 4 rows is 3 away, and 3 times 3/2 is 4.5, which rounds to 4, so the width
    // becomes 11.
    EXPECT_EQ(creator->CreateSkew(CSize(7, 4), true, LObj::rational(-3, 2))->GetResultSize(), CSize(11, 4));
    // The farthest of 7 columns is 6 away, and 6 times 2/5 is 2.4, which rounds to 2, so the
    // height becomes 6.
    EXPECT_EQ(creator->CreateSkew(CSize(7, 4), false, LObj::rational(2, 5))->GetResultSize(), CSize(7, 6));
}

// Real-valued points lie in a plane where pixel corners are the integers, so a turn subtracts from
// the full side, not from the side minus 1 as for pixels. Turning (1.25, 3) by 90 gives (4 - 3,
// 1.25) = (1, 1.25).
TEST(Converters, CornerPlaneMapsOfQuarterTurns)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    struct CCase {
        int angle;
        CFPoint in, out;
    } cases[] = {
        {90, {0, 0}, {H, 0}}, // the top-left corner goes to the result's top-right corner
        {90, {1.25, 3}, {H - 3, 1.25}},
        {-90, {1.25, 3}, {3, W - 1.25}},
        {180, {1.25, 3}, {W - 1.25, H - 3}},
    };
    for (const CCase& c : cases) {
        // A half turn keeps the sides; a quarter turn needs them swapped.
        const CSize result = c.angle == 180 ? CSize(W, H) : CSize(H, W);
        CConverter converter = creator->CreateRotation(CSize(W, H), result, c.angle);
        CFPoint p = c.in;
        converter->ConvertPoint(p, false);
        // Exact equality works because the coordinates used are exact in binary.
        EXPECT_EQ(p, c.out) << c.angle;
        converter->ConvertPointBack(p, false);
        EXPECT_EQ(p, c.in) << c.angle;
    }
}

// The mirror sends (x, y) to (6 - x, y), and the turn by -90 sends that to (y, 6 - (6 - x)) = (y,
// x). The chain must therefore agree with the transposition for pixels, real points and regions.
TEST(Converters, MirrorThenTurnByMinusNinetyIsTheTransposition)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    chain->Append(creator->CreateMirror(CSize(W, H), true).Ptr());
    chain->Append(creator->CreateRotation(CSize(W, H), CSize(H, W), -90).Ptr());
    CConverter transposition = creator->CreateTransposition(CSize(W, H), CSize(H, W));
    EXPECT_EQ(DescribeChain(chain.Ptr()), "mirror 7x4 horizontal; rotation 7x4->4x7 -90");
    EXPECT_EQ(Gesso::Test::DescribeConverter(chain.Ptr()), "compound[mirror 7x4 horizontal; rotation 7x4->4x7 -90]");
    EXPECT_EQ(chain->GetSourceSize(), CSize(W, H));
    EXPECT_EQ(chain->GetResultSize(), CSize(H, W));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            EXPECT_EQ(Forward(chain.Ptr(), LObj::CPoint(x, y)), Forward(transposition.Ptr(), LObj::CPoint(x, y)));
            EXPECT_EQ(Back(chain.Ptr(), LObj::CPoint(y, x)), LObj::CPoint(x, y));
            // Unequal fractions make a swap of the two coordinates visible inside the pixel as
            // well.
            CFPoint a(x + 0.25, y + 0.75), b = a;
            chain->ConvertPoint(a, false);
            transposition->ConvertPoint(b, false);
            EXPECT_EQ(a, b);
        }
    }
    LObj::CPtr<Image::IRegion> region = MakeRegion({"##.....", ".###...", "......#", "#.#.#.#"});
    // ConvertRegion replaces the pointer it is given, so each path starts from its own clone.
    LObj::CPtr<Image::IRegion> viaChain = region->Clone(), direct = region->Clone();
    chain->ConvertRegion(viaChain, false);
    transposition->ConvertRegion(direct, false);
    EXPECT_EQ(RegionArt(viaChain.Ptr(), LObj::CRect(0, 0, H, W)), RegionArt(direct.Ptr(), LObj::CRect(0, 0, H, W)));
    // Comparing the two paths shows only that they agree; the literal art shows that they are
    // right. Its first row is the first source column read downward, "#..#".
    EXPECT_EQ(RegionArt(direct.Ptr(), LObj::CRect(0, 0, H, W)), (CArt{"#..#", "##..", ".#.#", ".#..", "...#", "....", "..##"}));
}

// Builds the expected picture pixel by pixel from the table and compares it with the converted
// region.
TEST(Converters, RegionsOfOneToOneKindsMoveEveryPixel)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    const CArt art = {"##.#...", ".###..#", "#.....#", "#.##.##"};
    // Unclipped regions may leave the result area: the crop sends pixel (0, 0) to (-2, -1). The
    // window reaches far enough on every side to catch such pixels.
    const LObj::CRect wide(-8, -8, 20, 20);
    for (const CKind& kind : OneToOneKinds()) {
        CConverter converter = kind.make(creator.Ptr());
        LObj::CPtr<Image::IRegion> region = MakeRegion(art);
        // Holds on to the source region, since the conversion puts a new object into region and
        // the way back is compared with this one.
        const LObj::CPtr<Image::IRegion> original = region;
        converter->ConvertRegion(region, false);
        EXPECT_NE(region.Ptr(), original.Ptr()) << "a new region object";
        CArt expected(static_cast<size_t>(wide.Height()), std::string(static_cast<size_t>(wide.Width()), '.'));
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (art[y][x] == '#') {
                    // Subtracting the window's corner turns a coordinate into an index, so x = -2
                    // lands in column 6.
                    const LObj::CPoint p = kind.pixel(LObj::CPoint(x, y));
                    expected[static_cast<size_t>(p.y - wide.top)][static_cast<size_t>(p.x - wide.left)] = '#';
                }
            }
        }
        EXPECT_EQ(RegionArt(region.Ptr(), wide), expected) << kind.name;
        // With no clipping even the crop loses nothing, so the way back restores the whole region.
        converter->ConvertRegionBack(region, false);
        EXPECT_EQ(RegionArt(region.Ptr(), wide), RegionArt(original.Ptr(), wide)) << kind.name;
    }
}

TEST(Converters, RectanglesMapTheirCornersAndScaledRegionsAreCovers)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    CConverter turn = creator->CreateRotation(CSize(W, H), CSize(H, W), 90);
    LObj::CRect rect(1, 0, 3, 2);
    turn->ConvertRect(rect, false);
    EXPECT_EQ(rect, LObj::CRect(2, 1, 4, 3)); // the pixels (x, y) -> (3 - y, x) of the rectangle
    turn->ConvertRectBack(rect, false);
    EXPECT_EQ(rect, LObj::CRect(1, 0, 3, 2));
    // A rectangle of width 0 becomes the default empty rectangle instead of being moved.
    LObj::CRect empty(5, 5, 5, 9);
    turn->ConvertRect(empty, false);
    EXPECT_EQ(empty, LObj::CRect());

    CConverter half = creator->CreateScaling(CSize(100, 50), CSize(50, 25));
    EXPECT_EQ(Gesso::Test::DescribeConverter(half.Ptr()), "scaling 100x50->50x25");
    // Pixels are scaled through their centres: 3.5 halves to 1.75, inside pixel 1, and on the way
    // back 1.5 doubles to 3.
    EXPECT_EQ(Forward(half.Ptr(), LObj::CPoint(3, 3)), LObj::CPoint(1, 1));
    EXPECT_EQ(Back(half.Ptr(), LObj::CPoint(1, 1)), LObj::CPoint(3, 3));
    // Halving gives 1.5, 2, 4.5 and 3.5. The left and top are rounded down and the right and
    // bottom up, so the result covers the whole scaled area.
    LObj::CRect scaled(3, 4, 9, 7);
    half->ConvertRect(scaled, false);
    EXPECT_EQ(scaled, LObj::CRect(1, 2, 5, 4));
    // The pixel at (10, 10) scales into pixel (5, 5). The pair at x 12 and 13 in row 11 scales to
    // x 6 to 7 and y 5.5 to 6, which is covered by pixel (6, 5).
    LObj::CPtr<Image::IRegion> region = MakeRegion({"#...", "..##"}, LObj::CPoint(10, 10));
    half->ConvertRegion(region, false);
    EXPECT_EQ(RegionArt(region.Ptr(), LObj::CRect(4, 4, 8, 7)), (CArt{"....", ".##.", "...."}));
}

// With clipping on, the input is first limited to the source and the output then to the result.
// The 4x4 crop at (3, 3) makes both limits visible.
TEST(Converters, ClippingClampsBeforeAndAfter)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    CConverter crop = creator->CreateCrop(CSize(10, 10), CSize(4, 4), LObj::CPoint(3, 3));
    EXPECT_EQ(Forward(crop.Ptr(), LObj::CPoint(1, 9)), LObj::CPoint(-2, 6));
    // The point lies inside the source, so only the second clamp acts, turning (-2, 6) into (0,
    // 3).
    EXPECT_EQ(Forward(crop.Ptr(), LObj::CPoint(1, 9), true), LObj::CPoint(0, 3));
    EXPECT_EQ(Forward(crop.Ptr(), LObj::CPoint(-5, 20), true), LObj::CPoint(0, 3));
    // Real points clamp to the side itself, not to the last pixel: (12.5, -1) becomes (10, 0),
    // moves to (7, -3) and ends at (4, 0).
    CFPoint p(12.5, -1);
    crop->ConvertPoint(p, true);
    EXPECT_EQ(p, CFPoint(4, 0));
    // Cut to the source the bottom is 10, the move gives (-3, -3, 3, 7), and the second cut leaves
    // (0, 0, 3, 4).
    LObj::CRect rect(0, 0, 6, 20);
    crop->ConvertRect(rect, true);
    EXPECT_EQ(rect, LObj::CRect(0, 0, 3, 4));
    // Nothing of this rectangle is in the source, so the result is empty and not a sliver at the
    // edge.
    LObj::CRect outside(20, 20, 30, 30);
    crop->ConvertRect(outside, true);
    EXPECT_EQ(outside, LObj::CRect());
    // Cut to the result it is (0, 2, 4, 4), and adding the crop's corner gives (3, 5, 7, 7).
    LObj::CPtr<Image::IRegion> region = MakeRectRegion(LObj::CRect(-5, 2, 5, 30));
    crop->ConvertRegionBack(region, true); // clipped to the result, moved, clipped to the source
    EXPECT_EQ(region->GetBoundingRect(), LObj::CRect(3, 5, 7, 7));
    // Sides of 0 do not clamp.
    CConverter flat = creator->CreateIdentity(CSize(0, 5));
    // The height still limits y to 4, the last row.
    EXPECT_EQ(Forward(flat.Ptr(), LObj::CPoint(-4, 9), true), LObj::CPoint(-4, 4));
}

TEST(Converters, ProjectiveMapsThroughItsMatrixAndItsInverse)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    // The matrix is given row by row: x becomes 2 * 1.5 + 1 = 4 and y becomes 3 * 2 - 2 = 4, with
    // w staying 1.
    const double matrix[9] = {2, 0, 1, 0, 3, -2, 0, 0, 1};
    CConverter converter = creator->CreateProjective(CSize(10, 10), CSize(21, 28), matrix);
    EXPECT_EQ(Gesso::Test::DescribeConverter(converter.Ptr()), "projective 10x10->21x28");
    CFPoint p(1.5, 2);
    converter->ConvertPoint(p, false);
    EXPECT_EQ(p, CFPoint(4, 4));
    converter->ConvertPointBack(p, false);
    EXPECT_EQ(p, CFPoint(1.5, 2));
    // The second row is twice the first, so there is no inverse and the way back must leave the
    // point as it was.
    const double singular[9] = {1, 2, 0, 2, 4, 0, 0, 0, 1};
    CConverter flat = creator->CreateProjective(CSize(10, 10), CSize(10, 10), singular);
    CFPoint q(3, 1);
    flat->ConvertPointBack(q, false);
    EXPECT_EQ(q, CFPoint(3, 1));
    // Here w is x - 1, which is 0 for each point with x = 1.
    const double vanishing[9] = {1, 0, 0, 0, 1, 0, 1, 0, -1};
    CFPoint r(1, 7);
    creator->CreateProjective(CSize(10, 10), CSize(10, 10), vanishing)->ConvertPoint(r, false);
    EXPECT_EQ(r, CFPoint(1, 7)); // w = 0 leaves the point
}

TEST(Converters, ChainsApplyStepsInOrderForwardAndInReverseBack)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    // A chain without steps has zero sizes and passes points through unchanged.
    LObj::CPtr<Image::ICompoundCoordinatesConverter> empty = MakeChain();
    EXPECT_EQ(empty->GetSourceSize(), CSize());
    EXPECT_EQ(Forward(empty.Ptr(), LObj::CPoint(5, 6)), LObj::CPoint(5, 6));
    LObj::CPtr<Image::ICompoundCoordinatesConverter> chain = MakeChain();
    chain->Append(creator->CreateCrop(CSize(20, 20), CSize(10, 8), LObj::CPoint(4, 2)).Ptr());
    chain->Append(creator->CreateScaling(CSize(10, 8), CSize(20, 16)).Ptr());
    LObj::CPtr<Image::ICompoundCoordinatesConverter> outer = MakeChain();
    // An appended chain stays one nested step instead of being flattened, so the outer chain
    // counts 2 steps, not 3.
    outer->Append(chain.Ptr());
    outer->Append(creator->CreateMirror(CSize(20, 16), false).Ptr());
    EXPECT_EQ(Gesso::Test::GetStepCount(outer.Ptr()), 2);
    EXPECT_EQ(DescribeChain(outer.Ptr()),
        "compound[crop 20x20->10x8 @(4,2); scaling 10x8->20x16]; mirror 20x16 vertical");
    // (7, 5) -> crop (3, 3) -> scaling centre (7, 7) -> mirror (7, 8).
    EXPECT_EQ(Forward(outer.Ptr(), LObj::CPoint(7, 5)), LObj::CPoint(7, 8));
    // In reverse the mirror gives (7, 7), the scaling takes centre 7.5 to 3.75 and so to pixel 3,
    // and undoing the crop gives (7, 5).
    EXPECT_EQ(Back(outer.Ptr(), LObj::CPoint(7, 8)), LObj::CPoint(7, 5));
    EXPECT_EQ(outer->GetResultSize(), CSize(20, 16));
    EXPECT_INTERNAL_ERROR(outer->Append(nullptr), "gesso", 620);
    // Steps are numbered from 0, so index 2 is one past the end.
    EXPECT_INTERNAL_ERROR(Gesso::Test::GetStep(outer.Ptr(), 2), "gesso", 621);
}

// Each kind of bad size is reported under its own number.
TEST(Converters, BadSizesAreInternalErrors)
{
    LObj::CPtr<Image::ICoordinatesConvertersCreator> creator = ConvertersCreator();
    EXPECT_INTERNAL_ERROR(creator->CreateIdentity(CSize(-1, 3)), "gesso", 605);
    // A source side of 0 is refused for scaling, although an identity may have one, as the
    // clipping test shows.
    EXPECT_INTERNAL_ERROR(creator->CreateScaling(CSize(0, 3), CSize(3, 3)), "gesso", 606);
    // The result must have the sides swapped, 3x4 here, so repeating 4x3 is refused.
    EXPECT_INTERNAL_ERROR(creator->CreateTransposition(CSize(4, 3), CSize(4, 3)), "gesso", 607);
}

} // namespace
