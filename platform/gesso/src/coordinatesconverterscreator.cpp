// "Image.CoordinatesConvertersCreator" and the converter kinds it makes: identity, crop, mirror, rotation,
// scaling, transposition, skew and projective.
#include <cfloat>
#include <cmath>
#include <gesso/converters.h>
#include "calllog.h"
#include "coordinatesconverter.h"
#include "gessoerror.h"
#include "registry.h"
#include "rotationmath.h"
#include "regionmapping.h"

namespace Gesso {

namespace {

// Builds the concrete converters, each a forward and a back map on the corner plane from which the
// base class derives its conversions. The creator checks sizes, and the matrix of a projective
// map, before construction. Identity, crop, mirror, transposition and rotations with a quarter set
// are one to one, so their regions move pixel by pixel. Skew supplies its own region move, while
// scaling, projective maps and other rotations use the base's cover of mapped rectangles.
std::string Sizes(const CSize& a, const CSize& b) { return SizeText(a) + "->" + SizeText(b); }

// Both maps return the point itself, so only clipping can move it.
class CIdentity final : public CPlaneConverter {
public:
    explicit CIdentity(const CSize& size) : CPlaneConverter(size, size) {}
    std::string Describe() const override { return "identity " + SizeText(source); }

protected:
    CFPoint Forward(const CFPoint& p) const override { return p; }
    CFPoint Back(const CFPoint& p) const override { return p; }
    bool OneToOne() const override { return true; }
};

class CCrop final : public CPlaneConverter {
public:
    CCrop(const CSize& s, const CSize& r, const LObj::CPoint& offset) : CPlaneConverter(s, r), offset(offset) {}
    std::string Describe() const override
    {
        return "crop " + Sizes(source, result) + " @(" + std::to_string(offset.x) + "," + std::to_string(offset.y) + ")";
    }

protected:
    // The offset is the crop's top left corner in the source: with (10, 5), source point (12, 9)
    // becomes (2, 4).
    CFPoint Forward(const CFPoint& p) const override { return CFPoint(p.x - offset.x, p.y - offset.y); }
    CFPoint Back(const CFPoint& p) const override { return CFPoint(p.x + offset.x, p.y + offset.y); }
    bool OneToOne() const override { return true; }

private:
    LObj::CPoint offset;
};

class CMirror final : public CPlaneConverter {
public:
    CMirror(const CSize& size, bool horizontal) : CPlaneConverter(size, size), horizontal(horizontal) {}
    std::string Describe() const override
    {
        return "mirror " + SizeText(source) + (horizontal ? " horizontal" : " vertical");
    }

protected:
    CFPoint Forward(const CFPoint& p) const override
    {
        // There is no - 1, because edges are mapped and not pixel indices: x = 0 goes to Width and
        // Width goes to 0.
        return horizontal ? CFPoint(source.Width - p.x, p.y) : CFPoint(p.x, source.Height - p.y);
    }
    // A mirror undoes itself, and both sizes are equal, so one formula serves both ways.
    CFPoint Back(const CFPoint& p) const override { return Forward(p); }
    bool OneToOne() const override { return true; }

private:
    bool horizontal;
};

class CRotation final : public CPlaneConverter {
public:
    CRotation(const CSize& s, const CSize& r, const LObj::rational& angle)
        : CPlaneConverter(s, r), angle(angle), turn(TurnOf(angle))
    {
    }
    std::string Describe() const override { return "rotation " + Sizes(source, result) + " " + RationalText(angle); }

protected:
    // y points down, so positive angles turn clockwise on screen.
    CFPoint Forward(const CFPoint& p) const override
    {
        // Turns about the centres, so the source centre meets the result centre at any angle: with
        // 100 x 50 and 50 x 100, (50, 25) goes to (25, 50).
        const double x = p.x - source.Width / 2.0, y = p.y - source.Height / 2.0;
        return CFPoint(result.Width / 2.0 + turn.Cos * x - turn.Sin * y, result.Height / 2.0 + turn.Sin * x + turn.Cos * y);
    }
    CFPoint Back(const CFPoint& p) const override
    {
        const double x = p.x - result.Width / 2.0, y = p.y - result.Height / 2.0;
        // The inverse of a rotation matrix is its transpose, so only the sine terms change sign,
        // and the two centres trade places.
        return CFPoint(source.Width / 2.0 + turn.Cos * x + turn.Sin * y, source.Height / 2.0 - turn.Sin * x + turn.Cos * y);
    }
    // Other angles would send pixel centres between pixels, so their regions cannot use the
    // integer map.
    bool OneToOne() const override { return turn.Quarter >= 0; }

private:
    LObj::rational angle;
    CTurn turn;
};

class CScaling final : public CPlaneConverter {
public:
    CScaling(const CSize& s, const CSize& r) : CPlaneConverter(s, r) {}
    std::string Describe() const override { return "scaling " + Sizes(source, result); }

protected:
    CFPoint Forward(const CFPoint& p) const override
    {
        // The point is a double, so nothing is truncated: from width 10 to 25, x = 3 gives 75 / 10
        // = 7.5.
        return CFPoint(p.x * result.Width / source.Width, p.y * result.Height / source.Height);
    }
    CFPoint Back(const CFPoint& p) const override
    {
        return CFPoint(p.x * source.Width / result.Width, p.y * source.Height / result.Height);
    }
};

// Reflects in the main diagonal by exchanging x and y, which is its own inverse.
class CTransposition final : public CPlaneConverter {
public:
    CTransposition(const CSize& s, const CSize& r) : CPlaneConverter(s, r) {}
    std::string Describe() const override { return "transposition " + Sizes(source, result); }

protected:
    CFPoint Forward(const CFPoint& p) const override { return CFPoint(p.y, p.x); }
    CFPoint Back(const CFPoint& p) const override { return CFPoint(p.y, p.x); }
    bool OneToOne() const override { return true; }
};

// The nearest integer to n / d (d > 0), halves toward zero.
int64_t RoundHalfTowardZero(__int128 n, __int128 d)
{
    // Rounds the magnitude and puts the sign back, so that both signs behave alike: 7/4 gives 2
    // and -7/4 gives -2.
    const bool negative = n < 0;
    const __int128 a = negative ? -n : n;
    __int128 q = a / d;
    // The strict comparison leaves an exact half down: 5/2 has remainder 1, and 2 > 2 fails, so
    // the result is 2.
    if (2 * (a % d) > d) {
        ++q;
    }
    return static_cast<int64_t>(negative ? -q : q);
}

// Shears by moving whole rows (horizontal) or whole columns by a whole number of pixels, which
// grows along the other axis.
class CSkew final : public CPlaneConverter {
public:
    CSkew(const CSize& s, bool horizontal, const LObj::rational& slope)
        : CPlaneConverter(s, ResultSize(s, horizontal, slope)), horizontal(horizontal), slope(slope)
    {
    }
    // Static because the base constructor needs the size before this object's own members exist.
    static CSize ResultSize(const CSize& s, bool horizontal, const LObj::rational& slope)
    {
        // The last row or column moves furthest, so its index sets the growth: 101 rows at slope
        // 1/10 add 100 / 10 = 10 columns. An empty source adds none.
        const int64_t across = std::max(0, (horizontal ? s.Height : s.Width) - 1);
        // The product is formed in 128 bits so that a large numerator does not overflow.
        const int64_t extra = std::abs(RoundHalfTowardZero(__int128(slope.Numerator()) * across, slope.Denominator()));
        // Tested before the narrowing casts below; taking the longer side covers both directions.
        Require(extra <= INT32_MAX - std::max(s.Width, s.Height), 604);
        return horizontal ? CSize(static_cast<int>(s.Width + extra), s.Height)
                          : CSize(s.Width, static_cast<int>(s.Height + extra));
    }
    std::string Describe() const override
    {
        return "skew " + SizeText(source) + (horizontal ? " horizontal " : " vertical ") + RationalText(slope);
    }

protected:
    int64_t Shift(int64_t j) const
    {
        // Positions beyond the frame take the shift of the nearest edge row or column, so
        // unclipped points also get a bounded shift.
        const int64_t last = std::max(0, (horizontal ? source.Height : source.Width) - 1);
        j = std::min(std::max<int64_t>(j, 0), last);
        // A positive slope counts from the first row, otherwise from the last, so a shift is never
        // negative and the result starts at 0. With 101 rows at -1/10, row 0 moves by 10 and row
        // 100 by 0.
        if (slope > LObj::rational(0)) {
            return RoundHalfTowardZero(__int128(slope.Numerator()) * j, slope.Denominator());
        }
        return RoundHalfTowardZero(__int128(-slope.Numerator()) * (last - j), slope.Denominator());
    }
    int64_t ShiftAt(double along) const
    {
        // The floor finds the row or column that holds the coordinate. The limits keep huge and
        // infinite values within the cast's range, and NaN counts as 0.
        return Shift(std::isnan(along) ? 0 : static_cast<int64_t>(std::max(-1e18, std::min(1e18, std::floor(along)))));
    }
    CFPoint Forward(const CFPoint& p) const override
    {
        return horizontal ? CFPoint(p.x + double(ShiftAt(p.y)), p.y) : CFPoint(p.x, p.y + double(ShiftAt(p.x)));
    }
    CFPoint Back(const CFPoint& p) const override
    {
        // The shift depends only on the coordinate the skew leaves alone, so it can be found again
        // from the result point and subtracted.
        return horizontal ? CFPoint(p.x - double(ShiftAt(p.y)), p.y) : CFPoint(p.x, p.y - double(ShiftAt(p.x)));
    }
    bool MoveRegion(const CRegion& in, bool forward, CRegion& out) const override
    {
        // The shift differs from row to row, which the base's single affine map cannot express.
        // Returning true keeps the base from replacing this exact move with a cover.
        ShiftRegionPixels(in, horizontal, [&](int64_t j) { return forward ? Shift(j) : -Shift(j); }, out);
        return true;
    }

private:
    bool horizontal;
    LObj::rational slope;
};

class CProjective final : public CPlaneConverter {
public:
    CProjective(const CSize& s, const CSize& r, const double m[9]) : CPlaneConverter(s, r)
    {
        // Copied, so the caller's array need not outlive the constructor.
        for (int i = 0; i < 9; ++i) {
            matrix[i] = m[i];
        }
        const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
            + m[2] * (m[3] * m[7] - m[4] * m[6]);
        // NaN passes the comparison with 0, so the finite test is needed to catch it.
        invertible = det != 0 && std::isfinite(det);
        if (invertible) {
            // Transposed cofactors divided by the determinant. For a diagonal of 2, 4 and 1 the
            // determinant is 8, and this entry is 4 / 8 = 0.5, which undoes the doubling of x.
            inverse[0] = (m[4] * m[8] - m[5] * m[7]) / det;
            inverse[1] = (m[2] * m[7] - m[1] * m[8]) / det;
            inverse[2] = (m[1] * m[5] - m[2] * m[4]) / det;
            inverse[3] = (m[5] * m[6] - m[3] * m[8]) / det;
            inverse[4] = (m[0] * m[8] - m[2] * m[6]) / det;
            inverse[5] = (m[2] * m[3] - m[0] * m[5]) / det;
            inverse[6] = (m[3] * m[7] - m[4] * m[6]) / det;
            inverse[7] = (m[1] * m[6] - m[0] * m[7]) / det;
            inverse[8] = (m[0] * m[4] - m[1] * m[3]) / det;
        }
    }
    std::string Describe() const override { return "projective " + Sizes(source, result); }

protected:
    static CFPoint Apply(const double* m, const CFPoint& p)
    {
        const double w = m[6] * p.x + m[7] * p.y + m[8];
        // Near the line that the map sends to infinity the division has no useful result, so the
        // point is returned unmapped.
        if (std::fabs(w) < DBL_EPSILON) {
            return p;
        }
        // The division gives the perspective: with a bottom row of 0.01, 0, 1, a point at x = 100
        // has w = 2 and its coordinates are halved.
        return CFPoint((m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w);
    }
    CFPoint Forward(const CFPoint& p) const override { return Apply(matrix, p); }
    // Without an inverse there is no way back, and the point stays as it is.
    CFPoint Back(const CFPoint& p) const override { return invertible ? Apply(inverse, p) : p; }

private:
    double matrix[9];
    double inverse[9] = {};
    bool invertible;
};

// Zero passes: for these kinds it means an axis on which points are not clipped.
void CheckSize(const CSize& size) { Require(size.Width >= 0 && size.Height >= 0, 605); }

template <class T> LObj::CPtr<Image::ICoordinatesConverter> Wrap(T* converter)
{
    // Converts to the interface callers see and puts the new object under a smart pointer at once.
    return LObj::CPtr<Image::ICoordinatesConverter>(static_cast<Image::ICoordinatesConverter*>(converter));
}

} // namespace

// Holds no state, so every call gives a new, independent converter.
class CCoordinatesConvertersCreator final : public Image::ICoordinatesConvertersCreator {
public:
    LObj::CPtr<Image::ICoordinatesConverter> CreateIdentity(const CSize& size) override
    {
        CheckSize(size);
        return Wrap(new CIdentity(size));
    }
    LObj::CPtr<Image::ICoordinatesConverter> CreateCrop(const CSize& sourceSize, const CSize& resultSize,
        const LObj::CPoint& offset) override
    {
        CheckSize(sourceSize);
        CheckSize(resultSize);
        return Wrap(new CCrop(sourceSize, resultSize, offset));
    }
    LObj::CPtr<Image::ICoordinatesConverter> CreateMirror(const CSize& size, bool horizontal) override
    {
        CheckSize(size);
        return Wrap(new CMirror(size, horizontal));
    }
    LObj::CPtr<Image::ICoordinatesConverter> CreateRotation(const CSize& sourceSize, const CSize& resultSize,
        const LObj::rational& angle) override
    {
        CheckSize(sourceSize);
        CheckSize(resultSize);
        return Wrap(new CRotation(sourceSize, resultSize, angle));
    }
    LObj::CPtr<Image::ICoordinatesConverter> CreateScaling(const CSize& sourceSize, const CSize& resultSize) override
    {
        // Forward divides by the source size and Back by the result size, so zero is refused on
        // both sides.
        Require(sourceSize.Width >= 1 && sourceSize.Height >= 1 && resultSize.Width >= 1 && resultSize.Height >= 1, 606);
        return Wrap(new CScaling(sourceSize, resultSize));
    }
    LObj::CPtr<Image::ICoordinatesConverter> CreateTransposition(const CSize& sourceSize, const CSize& resultSize) override
    {
        CheckSize(sourceSize);
        // The sides must be exchanged exactly: a 4 x 3 source needs a 3 x 4 result.
        Require(resultSize.Width == sourceSize.Height && resultSize.Height == sourceSize.Width, 607);
        return Wrap(new CTransposition(sourceSize, resultSize));
    }
    LObj::CPtr<Image::ICoordinatesConverter> CreateSkew(const CSize& sourceSize, bool horizontal,
        const LObj::rational& slope) override
    {
        // No result size is passed, since CSkew works it out from the slope.
        CheckSize(sourceSize);
        return Wrap(new CSkew(sourceSize, horizontal, slope));
    }
    LObj::CPtr<Image::ICoordinatesConverter> CreateProjective(const CSize& sourceSize, const CSize& resultSize,
        const double matrix[9]) override
    {
        CheckSize(sourceSize);
        CheckSize(resultSize);
        // An array parameter is really a pointer, so null can arrive here, and the constructor
        // reads nine values through it.
        Require(matrix != nullptr, 608);
        return Wrap(new CProjective(sourceSize, resultSize, matrix));
    }
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(CoordinatesConvertersCreator, Gesso::CCoordinatesConvertersCreator)
