// The shadow and highlight weight tables, indexed by the brightness of a mask pixel: the shadow weights fall
// from 4561 at black toward white, the highlight weights mirror them; the tone width sets how fast.
#pragma once
#include <cstdint>
#include <vector>

namespace Image {

// Both tables resized to 256 entries. A width w with 0.8 w + 10 <= 0 (no real square root) is an internal error.
void BuildShadowsHighlightsTables(int shadowsToneWidth, int highlightsToneWidth, std::vector<int32_t>& shadowTable,
    std::vector<int32_t>& highlightTable);

} // namespace Image
