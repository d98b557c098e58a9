// The shadow and highlight weight tables.
#include "shadowshighlightstables.h"
#include <algorithm>
#include <cmath>
#include "tesselapi.h"

namespace Image {

namespace {

// 5 sqrt(0.8 w + 10); a width that leaves nothing under the root would give tables of not-a-number.
double Spread(int toneWidth, int line)
{
    const double root = 0.8 * toneWidth + 10;
    if (!(root > 0)) {
        LObj::GenerateInternalError("shadowshighlightstables", line);
    }
    return 5 * std::sqrt(root);
}

} // namespace

void BuildShadowsHighlightsTables(int shadowsToneWidth, int highlightsToneWidth, std::vector<int32_t>& shadowTable,
    std::vector<int32_t>& highlightTable)
{
    const double kS = Spread(shadowsToneWidth, 27);
    const double kH = Spread(highlightsToneWidth, 28);
    shadowTable.resize(256);
    highlightTable.resize(256);
    for (int i = 0; i < 256; ++i) {
        // The exponent is capped at -0.1, so no weight passes 5041.23 exp(-0.1) = 4561.
        shadowTable[i] = static_cast<int32_t>(5041.23 * std::exp(std::min(-i / kS, -0.1)));
        highlightTable[i] = static_cast<int32_t>(5041.23 * std::exp(std::min((i - 255) / kH, -0.1)));
    }
}

} // namespace Image
