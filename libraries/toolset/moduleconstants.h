// The module's constants built at load: the rationals of the garbage-size statistics and the error objects
// that the module raises itself. They live in the static part of the module (frame/registry.cpp).
#pragma once
#include <loamobj/errors.h>
#include <loamobj/types.h>

namespace Image {

const LObj::rational& Rational1Over900();
const LObj::rational& Rational1Over3600();
const LObj::rational& Rational1Over10000();

// "ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", raised with "%d x %d" filled with the size limit.
const LObj::CError& ErrImageSizeOfImageTooBig();
// "ERR_IMAGE_MATH_LA_SINGULAR_MATRIX", raised with empty parameters.
const LObj::CError& ErrImageMathLaSingularMatrix();

} // namespace Image
