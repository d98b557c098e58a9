// The unit program links the module's routines without its static part; these stand in for the
// constants that the static part builds at load, under the same names.
#include "page/dewarpmatrices.h"
#include "page/tesselpatternsmanager.h"
#include "toolset/moduleconstants.h"

namespace Image {

const LObj::rational& Rational1Over900()
{
    static const LObj::rational value(int64_t{ 1 }, int64_t{ 900 });
    return value;
}

const LObj::rational& Rational1Over3600()
{
    static const LObj::rational value(int64_t{ 1 }, int64_t{ 3600 });
    return value;
}

const LObj::rational& Rational1Over10000()
{
    static const LObj::rational value(int64_t{ 1 }, int64_t{ 10000 });
    return value;
}

const LObj::CError& ErrImageSizeOfImageTooBig()
{
    static const LObj::CError error(L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG");
    return error;
}

const LObj::CError& ErrImageMathLaSingularMatrix()
{
    static const LObj::CError error(L"ERR_IMAGE_MATH_LA_SINGULAR_MATRIX");
    return error;
}

const CDewarpMatrices& DewarpMatrices()
{
    static const CDewarpMatrices matrices;
    return matrices;
}

CPatternsManagerHolder& PatternsManagerHolder()
{
    static CPatternsManagerHolder holder;
    return holder;
}

} // namespace Image
