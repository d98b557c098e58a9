// Exact fractions: 128-bit intermediates, overflow and division by zero as internal errors.
#include <cmath>
#include "loamobj/archive.h"
#include "loamobj/errors.h"
#include "loamobj/types.h"

namespace LObj {

namespace {

// Does arithmetic on reduced fractions with a positive denominator. Operands are widened to 128
// bits, combined, and passed through Make to Normalise, which moves the sign, divides by the
// common divisor and checks the int64 range. Comparison, Floor and Ceil depend on that form and do
// no reduction themselves.
typedef __int128 TWide;

// Euclid's algorithm on absolute values: 12 and -18 go through (18, 12) and (12, 6) to 6. With a
// zero argument the other one is returned.
TWide Gcd(TWide a, TWide b)
{
    if (a < 0) {
        a = -a;
    }
    if (b < 0) {
        b = -b;
    }
    while (b != 0) {
        const TWide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

bool FitsInt64(TWide v)
{
    return v >= INT64_MIN && v <= INT64_MAX;
}

} // namespace

// Reduces n/d (d != 0) into num/den; a result beyond int64 is an internal error and leaves 0/1.
static void Normalise(TWide n, TWide d, int64_t& num, int64_t& den)
{
    // The sign moves to the numerator: 6/-8 becomes -6/8 and then -3/4.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const TWide g = Gcd(n, d);
    if (g > 1) {
        n /= g;
        d /= g;
    }
    if (n == 0) {
        d = 1;
    }
    // Checked after the reduction, so large intermediates are fine as long as the reduced fraction
    // fits.
    if (!FitsInt64(n) || !FitsInt64(d)) {
        GenerateInternalError("loamobj", 41);
        num = 0;
        den = 1;
        return;
    }
    num = static_cast<int64_t>(n);
    den = static_cast<int64_t>(d);
}

static rational Make(TWide n, TWide d)
{
    int64_t num = 0;
    int64_t den = 1;
    Normalise(n, d, num, den);
    return rational(num, den);
}

rational::rational(int64_t n, int64_t d)
{
    if (d == 0) {
        GenerateInternalError("loamobj", 40);
        return;
    }
    Normalise(n, d, num, den);
}

rational::rational(double x, double tolerance)
{
    // Written as a negated comparison so that a NaN tolerance is refused as well.
    if (!std::isfinite(x) || !(tolerance >= 0.0) || std::isinf(tolerance)) {
        GenerateInternalError("loamobj", 42);
        return;
    }
    // Beyond int64 no fraction can hold x.
    if (!(std::fabs(x) < 9223372036854775808.0)) {
        GenerateInternalError("loamobj", 41);
        return;
    }
    const TWide maxDenominator = 2147483647;
    TWide h1 = 1, h2 = 0; // numerators of the last two convergents
    TWide k1 = 0, k2 = 1; // their denominators
    int64_t bestNum = 0;
    int64_t bestDen = 1;
    long double rest = x;
    // Continued fraction expansion: each whole part extends the last two convergents. For 2.5 the
    // first step gives 2/1 and leaves 0.5, the next rest is 2, and (2*2+1)/(2*1+0) gives 5/2.
    for (int step = 0; step < 100; ++step) {
        const long double a = std::floor(rest);
        if (!(std::fabs(a) < 9.2e18L)) {
            break;
        }
        const TWide ai = static_cast<TWide>(static_cast<int64_t>(a));
        const TWide h = ai * h1 + h2;
        const TWide k = ai * k1 + k2;
        // A convergent that is too large is dropped and the one before it is used, without an
        // error.
        if (k > maxDenominator || !FitsInt64(h)) {
            break;
        }
        bestNum = static_cast<int64_t>(h);
        bestDen = static_cast<int64_t>(k);
        const long double approx = static_cast<long double>(bestNum) / static_cast<long double>(bestDen);
        if (std::fabs(static_cast<long double>(x) - approx) <= tolerance) {
            break;
        }
        const long double fraction = rest - a;
        if (fraction <= 0.0L) {
            break;
        }
        rest = 1.0L / fraction;
        h2 = h1;
        h1 = h;
        k2 = k1;
        k1 = k;
    }
    Normalise(bestNum, bestDen, num, den);
}

rational rational::Abs() const
{
    // The int64 minimum has no positive counterpart, so negating it over 1 reports error 41 and
    // gives 0/1.
    return num < 0 ? -*this : *this;
}

int64_t rational::Floor() const
{
    int64_t q = num / den;
    // Division truncates towards zero, so -7/2 gives -3 and is lowered to -4, while 7/2 stays 3.
    if (num % den != 0 && num < 0) {
        --q;
    }
    return q;
}

int64_t rational::Ceil() const
{
    int64_t q = num / den;
    // The mirror case: 7/2 gives 3 and is raised to 4, while -7/2 is already -3.
    if (num % den != 0 && num > 0) {
        ++q;
    }
    return q;
}

rational rational::operator+(const rational& o) const
{
    return Make(static_cast<TWide>(num) * o.den + static_cast<TWide>(o.num) * den, static_cast<TWide>(den) * o.den);
}

rational rational::operator-(const rational& o) const
{
    return Make(static_cast<TWide>(num) * o.den - static_cast<TWide>(o.num) * den, static_cast<TWide>(den) * o.den);
}

rational rational::operator*(const rational& o) const
{
    return Make(static_cast<TWide>(num) * o.num, static_cast<TWide>(den) * o.den);
}

rational rational::operator/(const rational& o) const
{
    if (o.num == 0) {
        GenerateInternalError("loamobj", 43);
        return rational();
    }
    return Make(static_cast<TWide>(num) * o.den, static_cast<TWide>(den) * o.num);
}

rational rational::operator-() const
{
    return Make(-static_cast<TWide>(num), den);
}

bool rational::operator<(const rational& o) const
{
    // Cross multiplication keeps the order only because denominators are positive: 1/3 < 1/2 since
    // 1*2 < 1*3.
    return static_cast<TWide>(num) * o.den < static_cast<TWide>(o.num) * den;
}

CArchive& operator<<(CArchive& archive, const rational& r)
{
    return archive << r.num << r.den;
}

CArchive& operator>>(CArchive& archive, rational& r)
{
    int64_t n = 0;
    int64_t d = 1;
    archive >> n >> d;
    if (d <= 0) {
        GenerateCheck(ERR_BAD_ARCHIVE, archive.Name());
        r = rational();
        return archive;
    }
    // Built through the constructor, so a stored 4/8 is reduced to 1/2.
    r = rational(n, d);
    return archive;
}

} // namespace LObj
