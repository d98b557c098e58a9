// Polynomials of double coefficients, lowest power first; up to degree 4 they live inside the object.
#pragma once
#include <initializer_list>
#include <loamobj/fastarray.h>

namespace Image {

class CPolynomial;
CPolynomial NegatePolynomial(const CPolynomial& p);

class CPolynomial {
public:
    // The empty polynomial: no coefficients, the value 0 everywhere.
    CPolynomial() = default;
    CPolynomial(std::initializer_list<double> coefficientList);

    int Size() const { return coefficients.Size(); }
    double operator[](int i) const { return coefficients[i]; }

    // Powers of x kept by repeated multiplication, lowest first (not Horner's scheme).
    double Evaluate(double x) const;
    CPolynomial& Add(const CPolynomial& other);
    CPolynomial& Multiply(const CPolynomial& other);
    CPolynomial& operator+=(const CPolynomial& other) { return Add(other); }
    CPolynomial& operator*=(const CPolynomial& other) { return Multiply(other); }
    CPolynomial GetDerivative() const;
    // Newton steps from start, at most 100; stops early only where |p′(x)| < 0.01.
    double FindRootNewton(double start) const;

private:
    friend CPolynomial NegatePolynomial(const CPolynomial& p);

    LObj::CFastArray<double, 5> coefficients;
};

CPolynomial MultiplyPolynomials(const CPolynomial& p, const CPolynomial& q);
CPolynomial NegatePolynomial(const CPolynomial& p);

} // namespace Image
