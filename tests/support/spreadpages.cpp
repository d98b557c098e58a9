// Drawn double-page spreads: the pages laid out upright, then sampled turned about the centre.
#include "spreadpages.h"
#include <algorithm>
#include <cmath>
#include <random>

namespace ScanPages {

namespace {

void Fill(std::vector<uint8_t>& ink, int width, int height, int x0, int y0, int x1, int y1, uint8_t value)
{
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            uint8_t& pixel = ink[static_cast<size_t>(y) * width + x];
            pixel = std::max(pixel, value);
        }
    }
}

// Lines of letters between left and right: each letter one or two stems and a bar at its top, middle or foot.
void DrawPage(std::vector<uint8_t>& ink, int width, int height, int left, int right, int top, int bottom,
    std::mt19937& random)
{
    const int letterHeight = 14;
    const int pitch = letterHeight + 13 + 4; // line gaps of 17 rows
    auto draw = [&random](int low, int high) { return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)); };
    for (int y = top; y + letterHeight <= bottom; y += pitch) {
        int x = left + draw(0, 12);
        while (x < right - 12) {
            const int letters = draw(2, 8);
            for (int i = 0; i < letters && x < right - 12; ++i) {
                const int stroke = draw(2, 4);
                const int letterWidth = draw(6, 11);
                const uint8_t value = static_cast<uint8_t>(draw(190, 240));
                Fill(ink, width, height, x, y, x + stroke, y + letterHeight, value);
                if (draw(0, 1) == 1) {
                    Fill(ink, width, height, x + letterWidth - stroke, y, x + letterWidth, y + letterHeight, value);
                }
                const int bar = y + draw(0, 2) * (letterHeight - stroke) / 2;
                Fill(ink, width, height, x, bar, x + letterWidth, bar + stroke, value);
                x += letterWidth + draw(3, 9);
            }
            x += draw(12, 22);
        }
    }
}

} // namespace

CSpread MakeSpread(int width, int height, int foldX, double degrees, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> upright(static_cast<size_t>(width) * height, 0);
    const int margin = width / 30;
    DrawPage(upright, width, height, margin, foldX - 30, height / 18, height - height / 18, random);
    DrawPage(upright, width, height, foldX + 30, width - margin, height / 18, height - height / 18, random);
    // The fold: 4 columns whose centre is foldX, over the whole height.
    Fill(upright, width, height, foldX - 2, 0, foldX + 2, height, 230);

    CSpread spread;
    spread.Width = width;
    spread.Height = height;
    spread.Ink.assign(upright.size(), 0);
    const double angle = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    // Each pixel centre taken back to the upright page (nearest pixel; white beyond it).
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const int u = static_cast<int>(std::floor(cx + dx * c + dy * s));
            const int v = static_cast<int>(std::floor(cy - dx * s + dy * c));
            if (u >= 0 && u < width && v >= 0 && v < height) {
                spread.Ink[static_cast<size_t>(y) * width + x] = upright[static_cast<size_t>(v) * width + u];
            }
        }
    }
    // The fold's centre line u = foldX: cx + dx c + dy s = foldX at dy = -cy and dy = height - cy.
    spread.FoldTopX = cx + (foldX - cx + cy * s) / c;
    spread.FoldBottomX = cx + (foldX - cx - (height - cy) * s) / c;
    return spread;
}

CSpread TurnSpreadQuarter(const CSpread& spread)
{
    CSpread turned = spread;
    turned.Width = spread.Height;
    turned.Height = spread.Width;
    for (int y = 0; y < spread.Height; ++y) {
        for (int x = 0; x < spread.Width; ++x) {
            turned.Ink[static_cast<size_t>(x) * turned.Width + (spread.Height - 1 - y)] =
                spread.Ink[static_cast<size_t>(y) * spread.Width + x];
        }
    }
    return turned;
}

} // namespace ScanPages
