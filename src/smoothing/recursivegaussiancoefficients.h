// The recursive Gaussian's coefficients in one precision, as its line routines take them.
#pragma once

namespace Image {
namespace RecursiveGaussianLines {

template <class T> struct CCoefficients {
    T a0, a1, a2, a3, b1, b2, causalGain, anticausalGain;
};

} // namespace RecursiveGaussianLines
} // namespace Image
