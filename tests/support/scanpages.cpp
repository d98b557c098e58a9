// Scan-like pages: text layers drawn, blurred, laid on drifting paper, specked and noised.
#include "scanpages.h"
#include <algorithm>
#include <cmath>
#include <crt/crt.h>

namespace ScanPages {

namespace {

int Draw(int range) { return range > 0 ? crt_rand() % range : 0; }

// The strokes of one page at one scale: ink per pixel (darker winning where strokes cross), and which are faint.
class CTextLayer {
public:
    CTextLayer(CScanPage& page, double scale) : page(page), scale(scale), ink(page.Ink.size(), 0) {}

    const std::vector<uint8_t>& Ink() const { return ink; }

    // Lines of words from top to bottom, in paragraphs of one weight each: a bold heading, then normal, faint and
    // bold paragraphs in turn.
    void Compose()
    {
        const int left = page.Width / 10;
        const int right = page.Width - page.Width / 10;
        const int pitch = Scaled(58);
        int baseline = page.Height / 10;
        Paragraph(left + page.Width / 8, right - page.Width / 8, baseline, 1, 1.5, 245, 245, false);
        baseline += 2 * pitch;
        for (int paragraph = 0; baseline < page.Height - page.Height / 12; ++paragraph) {
            const int kind = paragraph % 3;
            const int lines = 3 + Draw(6);
            const bool faint = kind == 1;
            Paragraph(left, right, baseline, lines, kind == 2 ? 1.25 : 1.0, faint ? 60 : 200, faint ? 90 : 235, faint);
            baseline += pitch;
        }
    }

private:
    int Scaled(int pixelsAt300) const { return std::max(1, static_cast<int>(std::lround(pixelsAt300 * scale))); }

    void Fill(int x0, int y0, int x1, int y1, uint8_t value, bool faint)
    {
        for (int y = std::max(0, y0); y < std::min(page.Height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(page.Width, x1); ++x) {
                Put(x, y, value, faint);
            }
        }
    }

    void Put(int x, int y, uint8_t value, bool faint)
    {
        const size_t i = static_cast<size_t>(y) * page.Width + x;
        ink[i] = std::max(ink[i], value);
        page.Text[i] = 1;
        page.Faint[i] = page.Faint[i] | (faint ? 1 : 0);
    }

    // An elliptic ring inside the box, optionally open on the right (as in 'c' and 'e').
    void Ring(int x0, int y0, int x1, int y1, int stroke, bool open, uint8_t value, bool faint)
    {
        const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
        const double rx = (x1 - x0) / 2.0, ry = (y1 - y0) / 2.0;
        const double ix = rx - stroke, iy = ry - stroke;
        for (int y = std::max(0, y0); y < std::min(page.Height, y1); ++y) {
            for (int x = std::max(0, x0); x < std::min(page.Width, x1); ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const bool outside = dx * dx / (rx * rx) + dy * dy / (ry * ry) > 1.0;
                const bool hole = ix > 0 && iy > 0 && dx * dx / (ix * ix) + dy * dy / (iy * iy) < 1.0;
                if (!outside && !hole && !(open && dx > rx / 3 && dy < 0 && dy > -ry / 2)) {
                    Put(x, y, value, faint);
                }
            }
        }
    }

    void Glyph(int x, int baseline, int width, int xHeight, int stroke, uint8_t value, bool faint)
    {
        const int top = baseline - xHeight;
        const int ascender = xHeight / 2, descender = xHeight / 2;
        switch (Draw(7)) {
        case 0: Ring(x, top, x + width, baseline, stroke, false, value, faint); break; // o
        case 1: // e
            Ring(x, top, x + width, baseline, stroke, true, value, faint);
            Fill(x, top + xHeight / 2, x + width, top + xHeight / 2 + std::max(1, stroke * 3 / 4), value, faint);
            break;
        case 2: Fill(x, top - ascender, x + stroke, baseline, value, faint); break; // l
        case 3: // n
            Fill(x, top, x + stroke, baseline, value, faint);
            Fill(x + width - stroke, top + stroke, x + width, baseline, value, faint);
            Fill(x, top, x + width - stroke / 2, top + stroke, value, faint);
            break;
        case 4: // d
            Ring(x, top, x + width, baseline, stroke, false, value, faint);
            Fill(x + width - stroke, top - ascender, x + width, baseline, value, faint);
            break;
        case 5: // p
            Ring(x, top, x + width, baseline, stroke, false, value, faint);
            Fill(x, top, x + stroke, baseline + descender, value, faint);
            break;
        default: // i
            Fill(x + width / 2 - stroke / 2, top, x + width / 2 + (stroke + 1) / 2, baseline, value, faint);
            Fill(x + width / 2 - stroke / 2, top - xHeight / 2, x + width / 2 + (stroke + 1) / 2, top - xHeight / 3, value, faint);
            break;
        }
    }

    // Lines of words between left and right from the baseline down; the last line of a paragraph ends early.
    void Paragraph(int left, int right, int& baseline, int lines, double weight, int lightest, int darkest, bool faint)
    {
        const int xHeight = Scaled(static_cast<int>(26 * weight));
        const int stroke = Scaled(static_cast<int>(std::lround(4 * weight)));
        const int pitch = Scaled(static_cast<int>(58 * weight));
        for (int line = 0; line < lines && baseline < page.Height - page.Height / 12; ++line, baseline += pitch) {
            const int end = line == lines - 1 && lines > 1 ? left + (right - left) * (3 + Draw(5)) / 8 : right;
            int x = left + (line == 0 && lines > 1 ? Scaled(60) : 0);
            while (x < end - Scaled(40)) {
                const int glyphs = 2 + Draw(9);
                for (int g = 0; g < glyphs && x < end - Scaled(30); ++g) {
                    const int width = Scaled(static_cast<int>((14 + Draw(12)) * weight));
                    Glyph(x, baseline, width, xHeight, stroke, static_cast<uint8_t>(lightest + Draw(darkest - lightest + 1)), faint);
                    x += width + Scaled(4);
                }
                x += Scaled(22);
            }
        }
    }

    CScanPage& page;
    double scale;
    std::vector<uint8_t> ink;
};

// A 3 x 3 average, edges repeated: stroke edges as the optics soften them.
std::vector<uint8_t> Blurred(const std::vector<uint8_t>& ink, int width, int height)
{
    std::vector<uint8_t> out(ink.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int yy = std::min(std::max(y + dy, 0), height - 1);
                for (int dx = -1; dx <= 1; ++dx) {
                    sum += ink[static_cast<size_t>(yy) * width + std::min(std::max(x + dx, 0), width - 1)];
                }
            }
            out[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((sum + 4) / 9);
        }
    }
    return out;
}

// Dust of one to three pixels a side over the whole page, about one a 4000 pixels, and a few round blots.
void DropSpecks(CScanPage& page, std::vector<uint8_t>& ink, double scale)
{
    const size_t dust = page.Ink.size() / 4000;
    for (size_t i = 0; i < dust + dust / 200; ++i) {
        const bool blot = i >= dust;
        const int cx = Draw(page.Width);
        const int cy = Draw(page.Height);
        const int draw = Draw(10);
        const int radius = blot ? std::max(2, static_cast<int>((3 + Draw(4)) * scale)) : 0;
        const int side = blot ? 2 * radius + 1 : (draw < 6 ? 1 : draw < 9 ? 2 : 3);
        const uint8_t value = static_cast<uint8_t>(blot ? 230 : 150 + Draw(100));
        for (int y = cy - radius; y < cy - radius + side; ++y) {
            for (int x = cx - radius; x < cx - radius + side; ++x) {
                const bool inside = !blot || (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
                if (x >= 0 && y >= 0 && x < page.Width && y < page.Height && inside) {
                    const size_t k = static_cast<size_t>(y) * page.Width + x;
                    ink[k] = std::max(ink[k], value);
                    page.Specks[k] = 1;
                }
            }
        }
    }
}

} // namespace

CScanPage MakeScanPage(int width, int height, int resolution, unsigned seed)
{
    crt_srand(seed);
    CScanPage page;
    page.Width = std::max(1, width);
    page.Height = std::max(1, height);
    const size_t pixels = static_cast<size_t>(page.Width) * page.Height;
    page.Ink.assign(pixels, 0);
    page.Text.assign(pixels, 0);
    page.Faint.assign(pixels, 0);
    page.Specks.assign(pixels, 0);
    const double scale = resolution / 300.0;

    CTextLayer text(page, scale);
    text.Compose();
    std::vector<uint8_t> ink = Blurred(text.Ink(), page.Width, page.Height);
    DropSpecks(page, ink, scale);

    page.BGR.resize(3 * pixels);
    const double pi = 3.14159265358979;
    for (int y = 0; y < page.Height; ++y) {
        const double fy = static_cast<double>(y) / page.Height;
        for (int x = 0; x < page.Width; ++x) {
            const double fx = static_cast<double>(x) / page.Width;
            // Paper from about 5 ink at the top left to about 145 in the shadow at the bottom right, with a slow
            // wave across the sheet: faint strokes on light paper are lighter than the shadowed paper, so that no
            // one threshold parts ink from paper everywhere.
            const int paper = static_cast<int>(10 + 130 * (0.6 * fx * fx + 0.4 * fy) + 6 * std::sin(2 * pi * (1.3 * fx + 0.7 * fy)));
            const size_t i = static_cast<size_t>(y) * page.Width + x;
            // Ink on paper darkens what the paper lets through.
            const int laid = paper + ink[i] - paper * ink[i] / 255 + Draw(13) - 6;
            const int value = std::min(255, std::max(0, laid));
            page.Ink[i] = static_cast<uint8_t>(value);
            // Warm paper, dark blue ink, a little noise of its own in each channel.
            const int light = 255 - value;
            page.BGR[3 * i] = static_cast<uint8_t>(std::min(255, std::max(0, (light * 228 + value * 95) / 255 + Draw(5) - 2)));
            page.BGR[3 * i + 1] = static_cast<uint8_t>(std::min(255, std::max(0, (light * 238 + value * 45) / 255 + Draw(5) - 2)));
            page.BGR[3 * i + 2] = static_cast<uint8_t>(std::min(255, std::max(0, (light * 246 + value * 30) / 255 + Draw(5) - 2)));
        }
    }
    page.Speckled.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        page.Speckled[i] = page.Text[i] | page.Specks[i];
    }
    return page;
}

std::vector<uint8_t> Clearness(const CScanPage& page)
{
    const int w = page.Width, h = page.Height;
    std::vector<uint8_t> clear(page.Text.size(), Unclear);
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            int strokes = 0;
            int near = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const size_t j = static_cast<size_t>(y + dy) * w + x + dx;
                    near |= page.Speckled[j];
                    strokes += dy >= -1 && dy <= 1 && dx >= -1 && dx <= 1 ? page.Text[j] : 0;
                }
            }
            const size_t i = static_cast<size_t>(y) * w + x;
            clear[i] = strokes == 9 ? (page.Faint[i] ? ClearFaintInk : ClearInk) : (!near ? ClearPaper : Unclear);
        }
    }
    return clear;
}

} // namespace ScanPages
