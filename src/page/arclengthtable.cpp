// The arc-length table of the page profile.
#include "arclengthtable.h"
#include <cmath>

namespace Image {

// Sums sqrt(g) * Step from the left end of each step, so entry i belongs to position i * Step.
// Both queries work on the magnitude, put the sign back at the end and append to the same table,
// so each profits from the other's growth. The table holds at least the entry 0, which lets the
// queries read the last entry unchecked.
CArcLengthTable::CArcLengthTable() : integrand{ 1.0 }
{
    values.Add(0.0);
}

// Entries summed with the former integrand would be wrong for the new one, so they are dropped.
void CArcLengthTable::SetDerivative(const CPolynomial& fPrime)
{
    integrand = MultiplyPolynomials(fPrime, fPrime);
    integrand += CPolynomial{ 1.0 };
    values.DeleteAll();
    values.Add(0.0);
}

double CArcLengthTable::GetArcLength(double x)
{
    const double ax = std::fabs(x);
    const int n = values.Size();
    double s;
    // Compared as doubles: a far x must not become an index.
    if (std::floor(ax * 200.0) < n) {
        s = values[static_cast<int>(ax * 200.0)];
    } else {
        // Growth resumes at the last entry. From a new table, x = 0.012 adds entries for 0.005,
        // 0.010 and 0.015 and returns the last.
        double x0 = (n - 1) * Step;
        s = values[n - 1];
        while (x0 < ax) {
            s += std::sqrt(integrand.Evaluate(x0)) * Step;
            values.Add(s);
            x0 += Step;
        }
    }
    return x > 0 ? s : -s;
}

double CArcLengthTable::GetPosition(double s)
{
    const double as = std::fabs(s);
    const int n = values.Size();
    double result;
    if (as >= values[n - 1]) {
        double x = (n - 1) * Step;
        double sum = values[n - 1];
        while (sum < as) {
            sum += std::sqrt(integrand.Evaluate(x)) * Step;
            x += Step;
            values.Add(sum);
        }
        result = x;
    } else {
        // Finds the first entry above |s|; the test before ensures there is one. On a flat profile
        // with entries 0, 0.005, 0.010 and 0.015, s = 0.007 ends at index 2, position 0.010.
        int lo = 0;
        int hi = n;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (as >= values[mid]) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        result = lo * Step;
    }
    return s > 0 ? result : -result;
}

} // namespace Image
