// The page geometry's pure steps: the candidate sort against its rules with many equal values, the fits' choice of
// lines (no candidate, one side only, the near-split boundary), the drifts, the pages' corners on worked examples
// and their shape on leaning lines, the turn back for pages one above the other, and the failures.
#include <cmath>
#include <random>
#include <gtest/gtest.h>
#include "page/doublepagesplitgeometry.h"
#include "support/testreports.h"

namespace {

using Trellis::Geometry::CFQuadrangle;

// The sort from its rules, on indexes into a copy.
void SortReference(std::vector<Image::CLocalMaximum>& c, size_t begin, size_t end)
{
    const size_t n = end - begin;
    if (n < 2) {
        return;
    }
    auto value = [&](size_t i) { return c[begin + i].value; };
    auto exchange = [&](size_t i, size_t j) { std::swap(c[begin + i], c[begin + j]); };
    if (n <= 8) {
        for (size_t i = n - 1; i >= 1; --i) {
            size_t m = i;
            for (size_t k = i; k-- > 0;) {
                m = value(k) < value(m) ? k : m;
            }
            exchange(i, m);
        }
        return;
    }
    exchange(0, n / 2);
    const int pivot = value(0);
    long i = 0;
    long j = static_cast<long>(n);
    while (true) {
        for (++i; i < static_cast<long>(n) && value(static_cast<size_t>(i)) > pivot; ++i) {
        }
        for (--j; j > 0 && value(static_cast<size_t>(j)) < pivot; --j) {
        }
        if (j < i) {
            break;
        }
        exchange(static_cast<size_t>(i), static_cast<size_t>(j));
    }
    if (j != 0) {
        exchange(0, static_cast<size_t>(j));
    }
    SortReference(c, begin, begin + static_cast<size_t>(j));
    SortReference(c, begin + static_cast<size_t>(j) + 1, end);
}

Image::CLocalMaximum Candidate(int x, int y, int value)
{
    return Image::CLocalMaximum{ x, y, static_cast<uint8_t>(value) };
}

void ExpectPage(const CFQuadrangle& page, const std::vector<CFPoint>& corners, const char* what)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(page[i].x, corners[static_cast<size_t>(i)].x, 0.005) << what << " corner " << i;
        EXPECT_NEAR(page[i].y, corners[static_cast<size_t>(i)].y, 0.005) << what << " corner " << i;
    }
}

// The cosine between two directions; 0 for an edge of no length (a split line through the frame's corner).
double Cosine(const CFPoint& p1, const CFPoint& p2, const CFPoint& q1, const CFPoint& q2)
{
    const double ux = p2.x - p1.x, uy = p2.y - p1.y, vx = q2.x - q1.x, vy = q2.y - q1.y;
    const double lengths = std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
    return lengths < 1e-9 ? 0.0 : (ux * vx + uy * vy) / lengths;
}

} // namespace

TEST(DoublePageSplitGeometry, SortFollowsItsRules)
{
    std::mt19937 random(3);
    for (int n : { 0, 1, 2, 5, 8, 9, 10, 17, 64, 300 }) {
        for (int distinct : { 1, 2, 3, 40 }) {
            std::vector<Image::CLocalMaximum> candidates;
            for (int i = 0; i < n; ++i) {
                candidates.push_back(Candidate(i, 1000 - i, static_cast<int>(random() % distinct) * 5));
            }
            std::vector<Image::CLocalMaximum> expected = candidates;
            SortReference(expected, 0, expected.size());
            Image::SortCandidates(candidates.empty() ? nullptr : candidates.data(), n);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(candidates[static_cast<size_t>(i)].x, expected[static_cast<size_t>(i)].x)
                    << n << " candidates, " << distinct << " values, at " << i;
                if (i > 0) {
                    EXPECT_GE(candidates[static_cast<size_t>(i) - 1].value, candidates[static_cast<size_t>(i)].value);
                }
            }
        }
    }
    // Three equal values: the selection leaves them in a worked order.
    std::vector<Image::CLocalMaximum> three = { Candidate(0, 0, 7), Candidate(1, 0, 7), Candidate(2, 0, 7) };
    Image::SortCandidates(three.data(), 3);
    EXPECT_EQ(three[0].x, 0);
    EXPECT_EQ(three[1].x, 1);
    EXPECT_EQ(three[2].x, 2);
    std::vector<Image::CLocalMaximum> mixed = { Candidate(0, 0, 5), Candidate(1, 0, 9), Candidate(2, 0, 5) };
    Image::SortCandidates(mixed.data(), 3);
    // i = 2: no smaller value left of the 5 at 2, which stays; i = 1: the 5 at 0 trades places with the 9.
    EXPECT_EQ(mixed[0].x, 1);
    EXPECT_EQ(mixed[1].x, 0);
    EXPECT_EQ(mixed[2].x, 2);
}

TEST(DoublePageSplitGeometry, FitsChooseTheirLines)
{
    const int mid = 255, s = 300, d = 260, t = 50;
    // No candidate: the split point alone on both sides, both dropped: vertical lines.
    Image::CPageFits fits = Image::FitPageFamilies(nullptr, 0, s, d, t, mid);
    EXPECT_EQ(fits.Left.Slope, 0.0);
    EXPECT_EQ(fits.Left.Intercept, mid);
    EXPECT_EQ(fits.Right.Slope, 0.0);
    EXPECT_EQ(fits.Right.Intercept, mid);
    // One line on the left only: through it and the split point three times; the right side copies it.
    const double slope = (250.0 - 260.0) / (100 - 300);
    std::vector<Image::CLocalMaximum> left = { Candidate(100, 250, 90) };
    fits = Image::FitPageFamilies(left.data(), 1, s, d, t, mid);
    EXPECT_NEAR(fits.Left.Slope, slope, 1e-9);
    EXPECT_NEAR(fits.Left.Intercept, 260 - slope * 300, 1e-6);
    EXPECT_EQ(fits.Right.Slope, fits.Left.Slope);
    EXPECT_EQ(fits.Right.Intercept, fits.Left.Intercept);
    // Exactly t columns left of the split counts as a left line; t - 1 as near the split, moving its point.
    std::vector<Image::CLocalMaximum> boundary = { Candidate(s - t, 250, 90) };
    fits = Image::FitPageFamilies(boundary.data(), 1, s, d, t, mid);
    EXPECT_NEAR(fits.Left.Slope, (250.0 - 260) / -t, 1e-9);
    boundary = { Candidate(s - t + 1, 250, 90), Candidate(100, 240, 80) };
    fits = Image::FitPageFamilies(boundary.data(), 2, s, d, t, mid);
    EXPECT_NEAR(fits.Left.Slope, (240.0 - 250) / (100 - (s - t + 1)), 1e-9);
    // The walk stops once both sides have a line, and at candidates below a fifth of the first.
    std::vector<Image::CLocalMaximum> walk = { Candidate(100, 250, 100), Candidate(500, 240, 60),
        Candidate(50, 200, 60) };
    fits = Image::FitPageFamilies(walk.data(), 3, s, d, t, mid);
    EXPECT_NEAR(fits.Left.Slope, slope, 1e-9);
    EXPECT_NEAR(fits.Right.Slope, (240.0 - 260) / (500 - 300), 1e-9);
    walk = { Candidate(100, 250, 100), Candidate(50, 200, 19), Candidate(500, 240, 19) };
    fits = Image::FitPageFamilies(walk.data(), 3, s, d, t, mid);
    EXPECT_NEAR(fits.Left.Slope, slope, 1e-9);
    EXPECT_EQ(fits.Right.Slope, fits.Left.Slope);
    // A side steeper than 1 is dropped for the other's.
    std::vector<Image::CLocalMaximum> steep = { Candidate(290 - t, 400, 100), Candidate(500, 250, 90) };
    fits = Image::FitPageFamilies(steep.data(), 2, s, d, t, mid);
    EXPECT_NEAR(fits.Left.Slope, (250.0 - 260) / 200, 1e-9);
    EXPECT_EQ(fits.Left.Intercept, fits.Right.Intercept);
}

TEST(DoublePageSplitGeometry, Drifts)
{
    int drifts[2] = { 7, 7 };
    Image::CalculateFamilyDrifts(Image::CFamilyFit{ 0.0, 255.0 }, 800, 256, 255, 2000, drifts);
    EXPECT_EQ(drifts[0], 0);
    EXPECT_EQ(drifts[1], 0);
    // A line whose top is at padded column 256 (x = 0) drifts 20 rows, 50 frame pixels per reduced one.
    Image::CalculateFamilyDrifts(Image::CFamilyFit{ 0.01, 255.0 + 20 - 2.56 }, 800, 256, 255, 2000, drifts);
    EXPECT_EQ(drifts[0], 50);
    EXPECT_EQ(drifts[1], 70);
}

TEST(DoublePageSplitGeometry, WorkedPages)
{
    const int vertical[2] = { 0, 0 };
    CFQuadrangle left, right;
    Image::BuildPageQuadrangles(1000, 800, 480, 520, vertical, vertical, left, right);
    ExpectPage(left, { { 0, 0 }, { 478.8, -23.94 }, { 520, 800 }, { 0, 826 } }, "left, leaning right");
    ExpectPage(right, { { 480, 0 }, { 1000, -26 }, { 1000, 800 }, { 521.2, 823.94 } }, "right, leaning right");
    Image::BuildPageQuadrangles(1000, 800, 520, 480, vertical, vertical, left, right);
    ExpectPage(left, { { 0, -26 }, { 520, 0 }, { 478.8, 823.94 }, { 0, 800 } }, "left, leaning left");
    ExpectPage(right, { { 521.2, -23.94 }, { 1000, 0 }, { 1000, 826 }, { 480, 800 } }, "right, leaning left");
    Image::BuildPageQuadrangles(1000, 800, 400, 400, vertical, vertical, left, right);
    ExpectPage(left, { { 0, 0 }, { 400, 0 }, { 400, 800 }, { 0, 800 } }, "left, vertical");
    ExpectPage(right, { { 400, 0 }, { 1000, 0 }, { 1000, 800 }, { 400, 800 } }, "right, vertical");
    // Pages one above the other: the frame's left page is the image's top part, from its bottom-right corner.
    Image::TurnPagesBack(800, left, right);
    ExpectPage(left, { { 800, 400 }, { 0, 400 }, { 0, 0 }, { 800, 0 } }, "top page");
    ExpectPage(right, { { 800, 1000 }, { 0, 1000 }, { 0, 400 }, { 800, 400 } }, "bottom page");
}

TEST(DoublePageSplitGeometry, PagesBorderTheSplitLineSquarely)
{
    const int families[][2][2] = { { { 0, 0 }, { 0, 0 } }, { { -30, 10 }, { 25, -40 } }, { { 12, 12 }, { -8, 20 } } };
    for (const auto& family : families) {
        for (const auto& line : { std::make_pair(960, 1010), std::make_pair(1000, 930), std::make_pair(0, 60),
                 std::make_pair(1999, 1950) }) {
            CFQuadrangle left, right;
            Image::BuildPageQuadrangles(2000, 1400, line.first, line.second, family[0], family[1], left, right);
            const CFPoint top(line.first, 0), bottom(line.second, 1400);
            const double length = std::hypot(line.second - line.first, 1400.0);
            // The inner corners on the split line, the top and bottom edges square to it.
            for (const CFPoint& p : { left[1], left[2], right[0], right[3] }) {
                const double off = ((bottom.x - top.x) * (p.y - top.y) - (bottom.y - top.y) * (p.x - top.x)) / length;
                EXPECT_NEAR(off, 0.0, 1e-6) << line.first << "-" << line.second;
            }
            EXPECT_NEAR(Cosine(left[0], left[1], top, bottom), 0.0, 1e-6);
            EXPECT_NEAR(Cosine(left[3], left[2], top, bottom), 0.0, 1e-6);
            EXPECT_NEAR(Cosine(right[0], right[1], top, bottom), 0.0, 1e-6);
            EXPECT_NEAR(Cosine(right[3], right[2], top, bottom), 0.0, 1e-6);
            // Each page covers its half: its top edge at or above the frame's top, its bottom at or below.
            EXPECT_LE(std::min(left[0].y, left[1].y), 1e-9);
            EXPECT_GE(std::max(right[2].y, right[3].y), 1400 - 1e-9);
        }
    }
}

TEST(DoublePageSplitGeometry, DegenerateAndParallelLines)
{
    const int vertical[2] = { 0, 0 };
    CFQuadrangle left, right;
    // A frame without height has a split line of one point.
    EXPECT_INTERNAL_ERROR(Image::BuildPageQuadrangles(1000, 0, 400, 400, vertical, vertical, left, right),
        "twodimensionalgeometry", 491);
    // A left family line square to the split line never meets the lines square to it: tL = H^2 / (2 dx).
    const int flat[2] = { -16000, -16000 };
    EXPECT_INTERNAL_ERROR(Image::BuildPageQuadrangles(1000, 800, 480, 520, flat, vertical, left, right),
        "doublepagesplitgeometry", 56);
}
