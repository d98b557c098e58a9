// The arc length of the page profile Z = f(X) from 0, tabulated at steps of 0.005 and grown only as far as a
// query asks; both directions answer from the table once it reaches far enough.
#pragma once
#include <loamobj/array.h>
#include "math/polynomial.h"

namespace Image {

class CArcLengthTable {
public:
    static constexpr double Step = 0.005;

    // g = 1, A = {0}.
    CArcLengthTable();

    // g := f′² + 1; the table starts again at {0}.
    void SetDerivative(const CPolynomial& fPrime);
    // Signed arc length from 0 to x: inside the table the entry at or below |x|, beyond it the first position at
    // or beyond |x|; −0.0 at 0.
    double GetArcLength(double x);
    // Signed position whose arc length is s: the first table position past |s|, or the first position reached
    // at or beyond it.
    double GetPosition(double s);

    int GetEntryCount() const { return values.Size(); }
    double GetEntry(int i) const { return values[i]; }

private:
    CPolynomial integrand;
    LObj::CArray<double> values;
};

} // namespace Image
