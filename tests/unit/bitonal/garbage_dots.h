// Pages of known area sizes for the garbage tests: horizontal runs ("specks") of given lengths and solid
// squares ("blocks"), laid out with white between them so that each is one 8-connected area of its own.
#pragma once
#include <utility>
#include <vector>
#include "support/testimages.h"

namespace GarbageTest {

struct CPiece {
    int Size;  // a speck's length, or a block's side
    int Count;
};

// Specks fill rows two apart, one white pixel between neighbours; blocks follow below them, one white pixel apart.
inline TestSupport::CPixels SpeckPixels(int width, const std::vector<CPiece>& specks, const std::vector<CPiece>& blocks = {})
{
    std::vector<std::pair<LObj::CRect, int>> placed;
    int x = 0;
    int y = 0;
    for (const CPiece& piece : specks) {
        for (int i = 0; i < piece.Count; ++i) {
            if (x + piece.Size > width) {
                x = 0;
                y += 2;
            }
            placed.push_back({ LObj::CRect(x, y, x + piece.Size, y + 1), 1 });
            x += piece.Size + 1;
        }
    }
    y += 2;
    x = 0;
    int rowHeight = 0;
    for (const CPiece& piece : blocks) {
        for (int i = 0; i < piece.Count; ++i) {
            if (x + piece.Size > width) {
                x = 0;
                y += rowHeight + 1;
                rowHeight = 0;
            }
            placed.push_back({ LObj::CRect(x, y, x + piece.Size, y + piece.Size), 1 });
            x += piece.Size + 1;
            rowHeight = std::max(rowHeight, piece.Size);
        }
    }
    int height = y + rowHeight + 1;
    TestSupport::CPixels p = TestSupport::MakePixels(Image::C_BW, width, height);
    for (const auto& [rect, colour] : placed) {
        for (int py = rect.top; py < rect.bottom; ++py) {
            for (int px = rect.left; px < rect.right; ++px) {
                p.At(px, py) = static_cast<uint8_t>(colour);
            }
        }
    }
    return p;
}

inline LObj::CPtr<Image::IImage> ImageAt(const TestSupport::CPixels& pixels, int resolution)
{
    return TestSupport::MakeBWImage(TestSupport::ArtFromPixels(pixels), resolution);
}

} // namespace GarbageTest
