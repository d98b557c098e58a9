// Line operations against a bit-array reference on random valid lines, and the hand-worked cases.
#include <algorithm>
#include <gtest/gtest.h>
#include "oracles/rle_reference.h"

using namespace RLEReference;

namespace {

// Output room with a marker behind it, to catch writes beyond the words an operation may take.
struct COutput {
    // Two values a word: with words = 3 the operation may fill indexes 0 to 5, and the marker sits
    // at 6 and 7.
    explicit COutput(size_t words) : buffer(2 * words + 2, 0x5A5A) {}
    int16_t* Ptr() { return buffer.data(); }
    // Expects end to point just past the terminator, so at least two values must have been written
    // before the last two checks read backwards from it.
    void ExpectWithin(const int16_t* end, size_t words)
    {
        EXPECT_LE(static_cast<size_t>(end - buffer.data()), 2 * words);
        // Checked apart from end, because an operation could write past its room and still return
        // a pointer inside it.
        EXPECT_EQ(buffer[2 * words], 0x5A5A);
        EXPECT_EQ(buffer[2 * words + 1], 0x5A5A);
        EXPECT_EQ(end[-2], Image::RLE_END);
        EXPECT_EQ(end[-1], -1);
    }
    std::vector<int16_t> buffer;
};

// The terminator takes one pair of its own, hence the minus one: { 0, 5, 8, 12 } with its
// terminator is 6 values, 3 pairs, 2 runs.
size_t Runs(const CLine& line) { return line.size() / 2 - 1; }

// Moves only the coordinates. The terminator is appended unshifted, since a moved one would no
// longer end the line.
CLine Shifted(const CLine& line, int shift)
{
    CLine out;
    // Stops before the last two values. A line holds at least the terminator, so a blank line
    // simply skips the loop.
    for (size_t i = 0; i + 2 < line.size(); ++i) {
        out.push_back(static_cast<int16_t>(line[i] + shift));
    }
    out.push_back(Image::RLE_END);
    out.push_back(-1);
    return out;
}

// Grown runs by their gaps: a gap wider than 2d keeps its middle white, a narrower one only its middle pixel.
CBits WidenedBits(const CBits& bits, int d)
{
    const int width = static_cast<int>(bits.size());
    CBits out = bits;
    std::vector<std::pair<int, int>> runs;
    // Runs are taken from the untouched input and only out is written, so one widened run cannot
    // influence the next.
    const CLine line = LineFromBits(bits);
    for (size_t i = 0; i + 2 < line.size(); i += 2) {
        runs.emplace_back(line[i], line[i + 1]);
    }
    if (runs.empty()) {
        return out;
    }
    // The outer sides have no neighbour to keep clear of, so growth there is limited only by the
    // line's ends at 0 and width.
    for (int x = std::max(0, runs.front().first - d); x < runs.front().first; ++x) {
        out[x] = 1;
    }
    for (int x = runs.back().second; x < std::min(width, runs.back().second + d); ++x) {
        out[x] = 1;
    }
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        const int end = runs[i].second;
        const int next = runs[i + 1].first;
        const int gap = next - end;
        for (int x = end; x < next; ++x) {
            // With d = 2, the gap 8..13 is 5 wide and keeps pixel 10 white; the gap 8..12 is 4
            // wide, not above 2d, and also keeps only 8 + 4 / 2 = 10. A gap of one pixel keeps
            // that pixel, so neighbouring runs never merge. With d = 0 each gap stays wholly
            // white.
            out[x] = gap > 2 * d ? (x < end + d || x >= next - d) : (x != end + gap / 2);
        }
    }
    return out;
}

// A run longer than 2d loses d pixels at both ends; a shorter or equal one shrinks to its middle
// pixel instead of vanishing, which keeps the run count. With d = 2, 5..9 is 4 long and becomes 5
// + 4 / 2 = 7, that is 7..8; 5..10 is 5 long and gives 7..8 by the first branch.
CBits NarrowedBits(const CBits& bits, int d)
{
    CBits out(bits.size(), 0);
    const CLine line = LineFromBits(bits);
    for (size_t i = 0; i + 2 < line.size(); i += 2) {
        const int start = line[i];
        const int end = line[i + 1];
        if (end - start > 2 * d) {
            std::fill(out.begin() + start + d, out.begin() + end - d, 1);
        } else {
            out[start + (end - start) / 2] = 1;
        }
    }
    return out;
}

class RLELineRandom : public ::testing::Test {
protected:
    // Seeding before each test makes its lines the same whether it runs alone or after others.
    void SetUp() override { crt_srand(2024); }
    // From 1 to 320, so a line of no pixels is never drawn.
    static int RandomWidth() { return 1 + crt_rand() % 320; }
};

} // namespace

TEST_F(RLELineRandom, InvertIntersectionUnionAgreeWithBits)
{
    for (int trial = 0; trial < 3000; ++trial) {
        const int width = RandomWidth();
        const CBits bitsA = RandomBits(width);
        const CBits bitsB = RandomBits(width);
        const CLine a = LineFromBits(bitsA);
        const CLine b = LineFromBits(bitsB);
        CBits inverted(width), both(width), either(width);
        for (int x = 0; x < width; ++x) {
            // Bits are 0 or 1, so the logical not gives a valid bit again.
            inverted[x] = !bitsA[x];
            both[x] = bitsA[x] & bitsB[x];
            either[x] = bitsA[x] | bitsB[x];
        }
        SCOPED_TRACE("a " + Describe(a) + " b " + Describe(b) + " width " + std::to_string(width));

        // The inverse of n runs has at most n + 1 runs, one more than the source when both ends
        // are white, and the terminator takes the last word. For { 2, 5 } in width 10 that is 0..2
        // and 5..10, 3 words in all.
        COutput out1(Runs(a) + 2);
        const int16_t* end = RLELineInvert(a.data(), out1.Ptr(), width);
        out1.ExpectWithin(end, Runs(a) + 2);
        // LineFromBits yields the longest possible runs, so a result with two touching runs left
        // unmerged differs in text even though its pixels are right.
        EXPECT_EQ(Describe(out1.Ptr()), Describe(LineFromBits(inverted)));

        // A run of the intersection can start only where a run of a or of b starts, so the two
        // counts together bound it. The same holds for the union below.
        COutput out2(Runs(a) + Runs(b) + 1);
        end = RLELineIntersection(a.data(), b.data(), out2.Ptr());
        out2.ExpectWithin(end, Runs(a) + Runs(b) + 1);
        EXPECT_EQ(Describe(out2.Ptr()), Describe(LineFromBits(both)));

        COutput out3(Runs(a) + Runs(b) + 1);
        end = RLELineUnion(a.data(), b.data(), out3.Ptr());
        out3.ExpectWithin(end, Runs(a) + Runs(b) + 1);
        EXPECT_EQ(Describe(out3.Ptr()), Describe(LineFromBits(either)));
    }
}

TEST_F(RLELineRandom, CutAgreesWithBits)
{
    for (int trial = 0; trial < 3000; ++trial) {
        const int width = RandomWidth();
        const CBits bits = RandomBits(width);
        const CLine line = LineFromBits(bits);
        // The modulus is width + 1 because a bound may equal the width; equal bounds, an empty
        // cut, also come up.
        int x0 = crt_rand() % (width + 1);
        int x1 = crt_rand() % (width + 1);
        // The reference copies a range of bits and needs ordered bounds. Reversed ones are left to
        // the hand-worked table.
        if (x0 > x1) {
            std::swap(x0, x1);
        }
        // From -20 to 20. A shifted run may start below 0 or end beyond the width, so the
        // comparison is made on coordinates and not on bits.
        const int shift = crt_rand() % 41 - 20;
        CBits inside(width, 0);
        std::copy(bits.begin() + x0, bits.begin() + x1, inside.begin() + x0);
        SCOPED_TRACE(Describe(line) + " cut " + std::to_string(x0) + ".." + std::to_string(x1));

        // Cutting can drop or shorten runs but never split one, so the source's run count is
        // enough room.
        COutput out(Runs(line) + 1);
        const int16_t* end = RLELineCut(line.data(), x0, x1, out.Ptr(), shift);
        out.ExpectWithin(end, Runs(line) + 1);
        EXPECT_EQ(Describe(out.Ptr()), Describe(Shifted(LineFromBits(inside), shift)));
    }
}

TEST_F(RLELineRandom, WidenAndNarrowAgreeWithBitsAndKeepTheRunCount)
{
    for (int trial = 0; trial < 3000; ++trial) {
        const int width = RandomWidth();
        const CBits bits = RandomBits(width);
        const CLine line = LineFromBits(bits);
        // From 0, where both operations must return the line as it is, to 7.
        const int d = crt_rand() % 8;
        SCOPED_TRACE(Describe(line) + " d " + std::to_string(d) + " width " + std::to_string(width));

        COutput widened(Runs(line) + 1);
        const int16_t* end = RLELineWiden(line.data(), widened.Ptr(), width, d);
        widened.ExpectWithin(end, Runs(line) + 1);
        EXPECT_EQ(Describe(widened.Ptr()), Describe(LineFromBits(WidenedBits(bits, d))));
        // The same length means the same number of runs: widening must not merge any, and
        // narrowing below must not lose any.
        EXPECT_EQ(static_cast<size_t>(end - widened.Ptr()), line.size());

        COutput narrowed(Runs(line) + 1);
        end = RLELineNarrow(line.data(), narrowed.Ptr(), d);
        narrowed.ExpectWithin(end, Runs(line) + 1);
        EXPECT_EQ(Describe(narrowed.Ptr()), Describe(LineFromBits(NarrowedBits(bits, d))));
        EXPECT_EQ(static_cast<size_t>(end - narrowed.Ptr()), line.size());
    }
}

TEST(RLELine, HandWorkedCases)
{
    enum TOp { Invert, Intersect, Unite, Cut, Widen, Narrow };
    struct CCase {
        TOp op;
        CLine a;
        CLine b;
        // The parameters change meaning with the operation: p1 is the width for Invert, the left
        // bound for Cut and the distance for Widen and Narrow; p2 is the right bound for Cut and
        // the width for Widen; p3 is Cut's shift.
        int p1;
        int p2;
        int p3;
        CLine expected;
    };
    const CLine none = LineOf({});
    // The first Cut case, traced: bounds 2 and 10 leave 2..5 and 8..10 of the two runs, and the
    // shift of -2 moves them to 0..3 and 6..8.
    const CCase cases[] = {
        { Unite, LineOf({ 0, 5 }), LineOf({ 5, 10 }), 0, 0, 0, LineOf({ 0, 10 }) },
        { Intersect, LineOf({ 0, 5 }), LineOf({ 5, 10 }), 0, 0, 0, none },
        { Unite, LineOf({ 0, 3, 5, 8 }), LineOf({ 3, 5 }), 0, 0, 0, LineOf({ 0, 8 }) },
        { Unite, LineOf({ 0, 3, 6, 9 }), LineOf({ 2, 7 }), 0, 0, 0, LineOf({ 0, 9 }) },
        { Intersect, LineOf({ 0, 10 }), LineOf({ 2, 3, 5, 6 }), 0, 0, 0, LineOf({ 2, 3, 5, 6 }) },
        { Unite, LineOf({ 1, 2 }), LineOf({ 0, 1, 2, 3 }), 0, 0, 0, LineOf({ 0, 3 }) },
        { Invert, none, none, 10, 0, 0, LineOf({ 0, 10 }) },
        { Invert, LineOf({ 2, 5 }), none, 10, 0, 0, LineOf({ 0, 2, 5, 10 }) },
        { Invert, LineOf({ 0, 10 }), none, 10, 0, 0, none },
        { Cut, LineOf({ 0, 5, 8, 12 }), none, 2, 10, -2, LineOf({ 0, 3, 6, 8 }) },
        { Cut, LineOf({ 0, 5, 8, 12 }), none, 5, 8, 0, none },
        { Cut, LineOf({ 0, 5, 8, 12 }), none, 4, 4, 0, none },
        { Cut, LineOf({ 0, 5, 8, 12 }), none, 10, 2, 0, none },  // reversed bounds: nothing inside
        { Widen, LineOf({ 5, 8, 13, 15 }), none, 2, 20, 0, LineOf({ 3, 10, 11, 17 }) },
        { Widen, LineOf({ 18, 19 }), none, 2, 20, 0, LineOf({ 16, 20 }) },
        { Widen, LineOf({ 5, 8, 12, 14 }), none, 2, 20, 0, LineOf({ 3, 10, 11, 16 }) },
        { Widen, LineOf({ 5, 8, 9, 12 }), none, 2, 20, 0, LineOf({ 3, 8, 9, 14 }) },
        { Widen, LineOf({ 5, 8, 11, 14 }), none, 2, 20, 0, LineOf({ 3, 9, 10, 16 }) },
        { Widen, none, none, 2, 20, 0, none },
        { Narrow, LineOf({ 5, 6 }), none, 3, 0, 0, LineOf({ 5, 6 }) },
        { Narrow, LineOf({ 5, 15 }), none, 2, 0, 0, LineOf({ 7, 13 }) },
        { Narrow, LineOf({ 5, 9 }), none, 2, 0, 0, LineOf({ 7, 8 }) },
        { Narrow, LineOf({ 5, 10 }), none, 2, 0, 0, LineOf({ 7, 8 }) },
        { Narrow, none, none, 2, 0, 0, none },
    };
    for (const CCase& c : cases) {
        // The longest expected line has two runs and a terminator, 6 values, so 64 leaves ample
        // room.
        std::vector<int16_t> out(64, 0);
        switch (c.op) {
        case Invert: RLELineInvert(c.a.data(), out.data(), c.p1); break;
        case Intersect: RLELineIntersection(c.a.data(), c.b.data(), out.data()); break;
        case Unite: RLELineUnion(c.a.data(), c.b.data(), out.data()); break;
        case Cut: RLELineCut(c.a.data(), c.p1, c.p2, out.data(), c.p3); break;
        // The routine takes the width before the distance, so p2 goes ahead of p1 here.
        case Widen: RLELineWiden(c.a.data(), out.data(), c.p2, c.p1); break;
        case Narrow: RLELineNarrow(c.a.data(), out.data(), c.p1); break;
        }
        EXPECT_EQ(Describe(out.data()), Describe(c.expected))
            << "op " << c.op << " on " << Describe(c.a) << " / " << Describe(c.b);
    }
}
