// Gaussian smoothing through the loader and the factory: the transformer against the naive reference,
// bitonal images and converter chains, the parameters and their archive form, and bad input.
#include <cmath>
#include <cstring>
#include <limits>
#include <gtest/gtest.h>
#include "igausssmoothingparams.h"
#include "ilevelsadjustmentparams.h"
#include "support/stubimage.h"
#include "support/testsupport.h"
#include "support/transformertest.h"
#include "oracles/gauss_reference.h"

using namespace TestSupport;

namespace {

class GaussSmoothing : public CTransformerTest<Image::IGaussSmoothingParams> {
protected:
    GaussSmoothing() : CTransformerTest(L"Image.GaussSmoothingTransformer", L"Image.GaussSmoothingParams") {}
};

} // namespace
