// Exact fractions: normal form, arithmetic against a 128-bit reference, overflow and the archive form.
#include <cmath>
#include <vector>
#include <crt/crt.h>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include "reports.h"

namespace {

using LObj::rational;

// Tests that a fraction stays in normal form: lowest terms, a positive denominator, and zero as
// 0/1. ExpectFraction compares numerator and denominator separately, so an equal but unreduced
// value fails. Random operands are checked by cross-multiplying in 128 bits, edge cases with fixed
// numbers. Results that do not fit int64 report 41, while a zero denominator, a bad double and
// division by zero have codes of their own. The archive test inspects the stored bytes and loads
// them back.
void ExpectFraction(const rational& r, int64_t n, int64_t d)
{
    EXPECT_EQ(r.Numerator(), n);
    EXPECT_EQ(r.Denominator(), d);
}

TEST(RationalTest, NormalForm)
{
    ExpectFraction(rational(), 0, 1);
    ExpectFraction(rational(int64_t(-7)), -7, 1);
    ExpectFraction(rational(6, -4), -3, 2);
    ExpectFraction(rational(-6, -4), 3, 2);
    ExpectFraction(rational(0, -5), 0, 1);
    // Negating both parts in int64 would overflow, yet the reduced value 1/1 fits and must be
    // returned.
    ExpectFraction(rational(INT64_MIN, INT64_MIN), 1, 1);
    ExpectFraction(rational(INT64_MIN, 2), INT64_MIN / 2, 1);
    EXPECT_INTERNAL_ERROR(rational(1, 0), "loamobj", 40);
    // -INT64_MIN does not fit.
    EXPECT_INTERNAL_ERROR(rational(INT64_MIN, -1), "loamobj", 41);
}

TEST(RationalTest, FromDouble)
{
    ExpectFraction(rational(0.0, 1e-6), 0, 1);
    ExpectFraction(rational(-90.0, 1e-6), -90, 1);
    ExpectFraction(rational(0.5, 0.0), 1, 2);
    ExpectFraction(rational(-0.75, 0.0), -3, 4);
    // 3 is off by 0.14, above the tolerance, while 22/7 is off by about 0.0013. At 1e-6 the
    // convergent 333/106 still misses by about 8e-5, and 355/113 is within 3e-7.
    ExpectFraction(rational(M_PI, 1e-2), 22, 7);
    ExpectFraction(rational(M_PI, 1e-6), 355, 113);
    ExpectFraction(rational(1.0 / 3.0, 1e-9), 1, 3);
    ExpectFraction(rational(2.9, 0.5), 3, 1);
    // No convergent within the tolerance fits the denominator cap: the last one that does is taken.
    const rational capped(M_PI, 0.0);
    EXPECT_LE(capped.Denominator(), 2147483647);
    EXPECT_NEAR(capped.ToDouble(), M_PI, 1e-15);
    EXPECT_INTERNAL_ERROR(rational(NAN, 1e-6), "loamobj", 42);
    EXPECT_INTERNAL_ERROR(rational(INFINITY, 1e-6), "loamobj", 42);
    EXPECT_INTERNAL_ERROR(rational(1.0, -1e-6), "loamobj", 42);
    // Finite, but far outside int64, so it counts as overflow and not as a bad argument.
    EXPECT_INTERNAL_ERROR(rational(1e300, 1e-6), "loamobj", 41);
}

TEST(RationalTest, ArithmeticMatchesAWideReference)
{
    crt_srand(7);
    auto draw = [] { return static_cast<int64_t>(crt_rand() - 16384) * (crt_rand() % 3 == 0 ? 1009 : 1); };
    for (int i = 0; i < 2000; ++i) {
        // Adding 1 after abs keeps the denominators at 1 or more, so cross-multiplied comparisons
        // keep their direction.
        const int64_t an = draw(), ad = std::abs(draw()) + 1, bn = draw(), bd = std::abs(draw()) + 1;
        const rational a(an, ad), b(bn, bd);
        SCOPED_TRACE(std::to_string(an) + "/" + std::to_string(ad) + " " + std::to_string(bn) + "/" + std::to_string(bd));
        // Cross-multiplied comparisons against the unreduced operands.
        auto same = [](const rational& r, __int128 n, __int128 d) {
            // Multiplying across avoids reducing the reference: 1/2 + 1/2 gives 4/4 there and 1/1
            // in r, and 1 * 4 == 4 * 1.
            return static_cast<__int128>(r.Numerator()) * d == n * r.Denominator() && r.Denominator() > 0;
        };
        EXPECT_TRUE(same(a + b, static_cast<__int128>(an) * bd + static_cast<__int128>(bn) * ad, static_cast<__int128>(ad) * bd));
        EXPECT_TRUE(same(a - b, static_cast<__int128>(an) * bd - static_cast<__int128>(bn) * ad, static_cast<__int128>(ad) * bd));
        EXPECT_TRUE(same(a * b, static_cast<__int128>(an) * bn, static_cast<__int128>(ad) * bd));
        if (bn != 0) {
            const rational q = a / b;
            const __int128 n = static_cast<__int128>(an) * bd, d = static_cast<__int128>(ad) * bn;
            // bn may be negative, which makes d negative; both signs are then flipped so the
            // reference denominator is positive. 1/2 divided by -3/4 gives 4/-6, passed on as
            // -4/6.
            EXPECT_TRUE(same(q, d < 0 ? -n : n, d < 0 ? -d : d));
        }
        EXPECT_EQ(a < b, static_cast<__int128>(an) * bd < static_cast<__int128>(bn) * ad);
        EXPECT_EQ(a.Floor(), static_cast<int64_t>(std::floor(static_cast<long double>(an) / ad)));
        EXPECT_EQ(a.Ceil(), static_cast<int64_t>(std::ceil(static_cast<long double>(an) / ad)));
    }
}

TEST(RationalTest, OperatorsAndLimits)
{
    const rational half(1, 2), third(1, 3);
    ExpectFraction(half + third, 5, 6);
    ExpectFraction(half - third, 1, 6);
    ExpectFraction(-half, -1, 2);
    ExpectFraction(rational(-3, 4).Abs(), 3, 4);
    // Floor goes down and Ceil goes up below zero too; plain integer division would give -3 for
    // both.
    EXPECT_EQ(rational(-7, 2).Floor(), -4);
    EXPECT_EQ(rational(-7, 2).Ceil(), -3);
    EXPECT_EQ(rational(7, 2).Floor(), 3);
    EXPECT_EQ(rational(6, 2).Ceil(), 3);
    EXPECT_TRUE(third < half && half > third && third <= third && half >= third && half != third);
    rational r = half;
    // From 1/2 the four steps give 5/6, 5, 4 and 2.
    r += third;
    r *= rational(6);
    r -= rational(1);
    r /= rational(2);
    ExpectFraction(r, 2, 1);
    EXPECT_DOUBLE_EQ(rational(1, 3).ToDouble(), 1.0 / 3.0);
    // Large operands whose result fits are exact through the 128-bit intermediates.
    ExpectFraction(rational(INT64_MAX, 3) * rational(3, INT64_MAX), 1, 1);
    ExpectFraction(rational(INT64_MAX - 1) - rational(INT64_MAX), -1, 1);

    EXPECT_INTERNAL_ERROR(rational(INT64_MAX) + rational(1), "loamobj", 41);
    EXPECT_INTERNAL_ERROR(rational(INT64_MAX) * rational(2), "loamobj", 41);
    // Nothing cancels here and the denominator, 2 * INT64_MAX, does not fit; the limit applies to
    // it as to the numerator.
    EXPECT_INTERNAL_ERROR(rational(1, INT64_MAX) * rational(1, 2), "loamobj", 41);
    EXPECT_INTERNAL_ERROR(-rational(INT64_MIN), "loamobj", 41);
    EXPECT_INTERNAL_ERROR(rational(INT64_MIN).Abs(), "loamobj", 41);
    EXPECT_INTERNAL_ERROR(half / rational(), "loamobj", 43);
}

TEST(RationalTest, ArchiveFormIsTwoLittleEndianInt64)
{
    LObj::CMemoryFile file(L"fractions");
    {
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        archive << rational(-3, 4) << rational(INT64_MIN);
    }
    // Read after the storing archive has gone out of scope: 2 fractions * 2 integers * 8 bytes =
    // 32.
    ASSERT_EQ(file.GetSize(), 32u);
    // In two's complement with the low byte first, -3 is FD followed by seven FF bytes, so byte 0
    // is FD and byte 7 is FF; the denominator 4 starts at byte 8.
    EXPECT_EQ(file.GetData()[0], 0xFD);
    EXPECT_EQ(file.GetData()[7], 0xFF);
    EXPECT_EQ(file.GetData()[8], 4);
    LObj::CMemoryFile loaded(file.GetData(), file.GetSize(), L"fractions");
    LObj::CArchive archive(loaded, LObj::CArchive::D_Load);
    rational a, b;
    archive >> a >> b;
    ExpectFraction(a, -3, 4);
    ExpectFraction(b, INT64_MIN, 1);

    // Stored forms are renormalised; a denominator of 0 or below is a bad archive.
    const int64_t unreduced[] = {6, 8};
    LObj::CMemoryFile reduced(unreduced, sizeof unreduced);
    LObj::CArchive reducedArchive(reduced, LObj::CArchive::D_Load);
    reducedArchive >> a;
    ExpectFraction(a, 3, 4);
    for (int64_t denominator : {int64_t(0), int64_t(-1), INT64_MIN}) {
        const int64_t bad[] = {1, denominator};
        LObj::CMemoryFile badFile(bad, sizeof bad, L"bad");
        LObj::CArchive badArchive(badFile, LObj::CArchive::D_Load);
        EXPECT_CHECK(badArchive >> a, L"ERR_BAD_ARCHIVE");
    }
}

} // namespace
