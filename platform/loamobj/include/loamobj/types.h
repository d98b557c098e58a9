// The framework's integer point and rectangle and its exact fraction.
#pragma once
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include "platform.h"

namespace LObj {

// Supplies integer geometry and exact fractions as small value types. CPoint and CRect use plain
// int32_t arithmetic without overflow checks, so callers keep coordinates in range. Intersect and
// Union change the rectangle in place and return it for chaining, both relying on IsEmpty. In
// rational the compound operators build on the binary ones, and the ordering comparisons all
// reduce to operator<.
class CArchive;

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
    CPoint() = default;
    CPoint(int32_t x, int32_t y) : x(x), y(y) {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    CPoint operator+(const CPoint& o) const { return CPoint(x + o.x, y + o.y); }
    CPoint operator-(const CPoint& o) const { return CPoint(x - o.x, y - o.y); }
};

// Right and bottom are exclusive.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    CRect() = default;
    CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    // Inverted rectangles count as empty too: CRect(5, 0, 3, 4) has width -2.
    bool IsEmpty() const { return !(left < right && top < bottom); }
    // The test comes first because two negative sides would multiply to a positive area: CRect(0,
    // 0, -2, -3) would give 6. The product must fit int32_t, which 46341 by 46341 no longer does.
    int32_t Area() const { return IsEmpty() ? 0 : Width() * Height(); }
    // Plain comparisons, no special rule for empty rectangles.
    bool IncludesRect(const CRect& r) const
    {
        // An empty r is judged by its coordinates: CRect() is not included in CRect(10, 10, 20,
        // 20), since 0 is less than 10.
        return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
    }
    bool Contains(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    CRect& Intersect(const CRect& r)
    {
        *this = CRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom));
        // Disjoint inputs give an inverted result: (0, 0, 4, 4) and (6, 0, 9, 4) yield left 6,
        // right 4. Resetting it to zeros makes all empty intersections compare equal.
        if (IsEmpty()) {
            *this = CRect();
        }
        return *this;
    }
    CRect& Union(const CRect& r)
    {
        // An empty rectangle adds nothing. Without this, joining CRect() to (10, 10, 20, 20) would
        // stretch it to (0, 0, 20, 20).
        if (r.IsEmpty()) {
            return *this;
        }
        if (IsEmpty()) {
            return *this = r;
        }
        *this = CRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom));
        return *this;
    }
    // Moves both opposite sides, so the width shrinks by twice dx. Too large a step inverts the
    // rectangle: left 0, right 4 and dx 3 give left 3, right 1, which IsEmpty reports.
    void Deflate(int32_t dx, int32_t dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
    void Inflate(int32_t dx, int32_t dy) { Deflate(-dx, -dy); }
    void Offset(int32_t dx, int32_t dy) { left += dx; right += dx; top += dy; bottom += dy; }
    bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect& o) const { return !(*this == o); }
};

// An exact fraction, always reduced with a positive denominator. Overflow is an internal error.
class LOAM_API rational {
public:
    rational() = default;
    rational(int64_t n) : num(n), den(1) {}
    rational(int64_t n, int64_t d);
    // Any integer types, so that rational(1, 900) does not also match the double constructor.
    template <class N, std::enable_if_t<std::is_integral<N>::value, int> = 0>
    rational(N n) : rational(static_cast<int64_t>(n))
    {
    }
    template <class N, class D, std::enable_if_t<std::is_integral<N>::value && std::is_integral<D>::value, int> = 0>
    rational(N n, D d) : rational(static_cast<int64_t>(n), static_cast<int64_t>(d))
    {
    }
    rational(double x, double tolerance); // first continued-fraction convergent within tolerance

    int64_t Numerator() const { return num; }
    int64_t Denominator() const { return den; }
    double ToDouble() const { return static_cast<double>(num) / static_cast<double>(den); }
    rational Abs() const;
    int64_t Floor() const;
    int64_t Ceil() const;

    rational operator+(const rational& o) const;
    rational operator-(const rational& o) const;
    rational operator*(const rational& o) const;
    rational operator/(const rational& o) const;
    rational operator-() const;
    rational& operator+=(const rational& o) { return *this = *this + o; }
    rational& operator-=(const rational& o) { return *this = *this - o; }
    rational& operator*=(const rational& o) { return *this = *this * o; }
    rational& operator/=(const rational& o) { return *this = *this / o; }

    // Comparing the fields is enough only while both fractions are reduced: 2/4 must be stored as
    // 1/2.
    bool operator==(const rational& o) const { return num == o.num && den == o.den; }
    bool operator!=(const rational& o) const { return !(*this == o); }
    bool operator<(const rational& o) const;
    bool operator>(const rational& o) const { return o < *this; }
    bool operator<=(const rational& o) const { return !(o < *this); }
    bool operator>=(const rational& o) const { return !(*this < o); }

    friend LOAM_API CArchive& operator<<(CArchive& archive, const rational& r);
    friend LOAM_API CArchive& operator>>(CArchive& archive, rational& r);

private:
    int64_t num = 0;
    int64_t den = 1;
};

} // namespace LObj
