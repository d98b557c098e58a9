// Polynomials: evaluation, arithmetic, derivative and Newton's root finder.
#include "polynomial.h"
#include <cmath>

namespace Image {

// Works on coefficient lists in which the index is the power, so {1, 2, 3} means 1 + 2x + 3x². Add
// and Multiply change their own object, and the free functions apply such changes to a copy. The
// root finder builds the derivative once and evaluates both polynomials at each step.
CPolynomial::CPolynomial(std::initializer_list<double> coefficientList)
{
    for (double c : coefficientList) {
        coefficients.Add(c);
    }
}

double CPolynomial::Evaluate(double x) const
{
    double sum = 0.0;
    double power = 1.0;
    for (double c : coefficients) {
        sum += c * power;
        power *= x;
    }
    return sum;
}

CPolynomial& CPolynomial::Add(const CPolynomial& other)
{
    // Padding gives each power of other a place. Cancelled top terms are not trimmed: {1, 1} plus
    // {0, -1} is {1, 0}, still of size 2.
    while (coefficients.Size() < other.Size()) {
        coefficients.Add(0.0);
    }
    for (int i = 0; i < other.Size(); ++i) {
        coefficients[i] += other.coefficients[i];
    }
    return *this;
}

CPolynomial& CPolynomial::Multiply(const CPolynomial& other)
{
    // Without this exit, empty times empty would ask for size -1.
    if (coefficients.IsEmpty()) {
        return *this;
    }
    LObj::CFastArray<double, 5> product;
    product.SetSize(Size() + other.Size() - 1);
    for (int i = 0; i < Size(); ++i) {
        for (int j = 0; j < other.Size(); ++j) {
            // Powers add, so several pairs meet in one entry, which must start at zero: {1, 1}
            // times {1, -1} gives {1, 0, -1}.
            product[i + j] += coefficients[i] * other.coefficients[j];
        }
    }
    coefficients = std::move(product);
    return *this;
}

CPolynomial CPolynomial::GetDerivative() const
{
    CPolynomial derivative;
    for (int i = 0; i + 1 < Size(); ++i) {
        // The constant term drops out: {1, 2, 3} becomes {2, 6}, and a constant gives the empty
        // polynomial.
        derivative.coefficients.Add((i + 1) * coefficients[i + 1]);
    }
    return derivative;
}

double CPolynomial::FindRootNewton(double start) const
{
    const CPolynomial derivative = GetDerivative();
    double x = start;
    for (int step = 0; step < 100; ++step) {
        const double slope = derivative.Evaluate(x);
        // Keeps the division below away from a near-zero slope; a constant polynomial therefore
        // returns start.
        if (std::fabs(slope) < 0.01) {
            break;
        }
        x -= Evaluate(x) / slope;
    }
    return x;
}

CPolynomial MultiplyPolynomials(const CPolynomial& p, const CPolynomial& q)
{
    CPolynomial product(p);
    product *= q;
    return product;
}

CPolynomial NegatePolynomial(const CPolynomial& p)
{
    CPolynomial negated(p);
    for (double& c : negated.coefficients) {
        c = -c;
    }
    return negated;
}

} // namespace Image
