// Curved pages: letters laid out on the flat page, each sample of them projected through the page model.
#include "curvedpages.h"
#include <algorithm>
#include <cmath>
#include <crt/crt.h>

namespace CurvedPages {

namespace {

// Draws a synthetic page of text bent by a page model and measures how far its lines stray from
// level. MakeCurvedPage seeds the generator, LayLine places letters in flat coordinates with Draw,
// whose bounds are both inclusive, and CPageModel maps each inked sample to the image. All random
// choices come from that one generator, so adding or reordering a draw changes every page made
// from a given seed. LargestMiddleSpread measures the line spread from pixels alone, while
// DrawnSpread takes it from the projected middles kept with the page.
int Draw(int low, int high) { return low + crt_rand() % (high - low + 1); }

// A shape on the flat page: an elliptical ring or a solid bar. The bar form also serves for the
// rule and the picture.
struct CLetter {
    double X0, X1, Middle, Half; // flat image coordinates
    bool Ring;
};

// Ring thickness in flat units. Both half axes of a ring must exceed it; the narrowest ring, 12
// wide, keeps an inner half axis of 2.
const double stroke = 4.0;

bool Inside(const CLetter& l, double x, double y)
{
    if (!l.Ring) {
        return x >= l.X0 && x < l.X1 && std::fabs(y - l.Middle) < l.Half;
    }
    // Ink lies between two ellipses. For a ring 20 wide the half axes across are 10 and 6, so on
    // the middle line an offset of 8 is ink and 5 is in the hole.
    const double cx = (l.X0 + l.X1) / 2, rx = (l.X1 - l.X0) / 2, ry = l.Half;
    const double dx = x - cx, dy = y - l.Middle;
    const double outer = dx * dx / (rx * rx) + dy * dy / (ry * ry);
    const double ix = rx - stroke, iy = ry - stroke;
    return outer <= 1.0 && !(dx * dx / (ix * ix) + dy * dy / (iy * iy) < 1.0);
}

// One line of words from left; justified to right unless it is the short last line.
std::vector<CLetter> LayLine(double left, double right, double middle, bool justify)
{
    std::vector<std::vector<CLetter>> words;
    double x = left;
    while (true) {
        std::vector<CLetter> word;
        const int count = Draw(2, 7);
        double wx = x;
        for (int i = 0; i < count; ++i) {
            CLetter l;
            l.Ring = Draw(0, 2) != 0;
            l.Half = Draw(MinLetterHeight / 2, MaxLetterHeight / 2);
            const double width = l.Ring ? Draw(12, 22) : Draw(4, 6);
            // A letter that does not fit ends the word, but the letters already placed are kept if
            // there are at least two.
            if (wx + width > right) {
                break;
            }
            l.X0 = wx;
            l.X1 = wx + width;
            l.Middle = middle;
            word.push_back(l);
            wx += width + 6;
        }
        // Ends the line; every accepted word moves x to the right, so this point is reached.
        if (word.size() < 2) {
            break;
        }
        words.push_back(word);
        // wx already includes the 6 after the last letter, so words stand 24 apart before
        // justification.
        x = wx + 18;
    }
    if (justify && words.size() > 1) {
        const double slack = right - words.back().back().X1;
        for (size_t w = 1; w < words.size(); ++w) {
            // The first word stays and the last ends at right: with three words and a slack of 30
            // the shifts are 0, 15 and 30. A single word is skipped above, which avoids dividing
            // by zero.
            const double shift = slack * double(w) / double(words.size() - 1);
            for (CLetter& l : words[w]) {
                l.X0 += shift;
                l.X1 += shift;
            }
        }
    }
    std::vector<CLetter> letters;
    for (const std::vector<CLetter>& word : words) {
        letters.insert(letters.end(), word.begin(), word.end());
    }
    return letters;
}

} // namespace

// The first three parameters are a rotation vector whose length is the angle, and the last four
// are the factors of X to X⁴ in the page height.
CPageModel::CPageModel(const double p[7])
{
    const double w[3][3] = { { 0, -p[2], p[1] }, { p[2], 0, -p[0] }, { -p[1], p[0], 0 } };
    const double theta = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double w2 = 0;
            for (int k = 0; k < 3; ++k) {
                w2 += w[i][k] * w[k][j];
            }
            // Rodrigues' formula; a zero angle leaves the identity instead of dividing by zero.
            R[i][j] = (i == j ? 1.0 : 0.0)
                + (theta > 0 ? std::sin(theta) / theta * w[i][j] + (1 - std::cos(theta)) / (theta * theta) * w2 : 0.0);
        }
    }
    c[0] = 0;
    for (int i = 1; i < 5; ++i) {
        c[i] = p[2 + i];
    }
}

// The height depends on X alone, so the sheet bends across its width and stays straight along Y. A
// zero height and no rotation give depth -1, which mirrors points about the image centre: X = 100
// at w = 900 lands at 350. The depth must not reach zero, which happens at q[2] = -1000.
CImagePoint CPageModel::ProjectPage(double X, double Y, int w, int h) const
{
    const double P[3] = { X, Y, (((c[4] * X + c[3]) * X + c[2]) * X + c[1]) * X };
    double q[3];
    for (int i = 0; i < 3; ++i) {
        q[i] = R[0][i] * P[0] + R[1][i] * P[1] + R[2][i] * P[2]; // Rᵀ·P
    }
    const double depth = -((q[2] + 1000.0) / 1000.0);
    return { q[0] / depth + w / 2, q[1] / depth + h / 2 };
}

CCurvedPage MakeCurvedPage(int width, int height, const double p[7], unsigned seed)
{
    crt_srand(seed);
    CCurvedPage page;
    // The minimum width leaves 640 units between the margins, so LayLine places at least one word
    // and front() below is valid.
    page.Width = std::max(900, width);
    page.Height = std::max(700, height);
    const int w = page.Width, h = page.Height;
    page.Ink.assign(static_cast<size_t>(w) * h, 0);
    const CPageModel model(p);
    const double left = 130, right = w - 130, pitch = 56;
    std::vector<CLetter> letters;
    double middle = 100;
    // At the minimum height of 700 this gives six full lines, at 100 to 380, and leaves middle at
    // 436 for the short line.
    for (; middle + pitch < h - 250; middle += pitch) {
        const std::vector<CLetter> line = LayLine(left, right, middle, true);
        letters.insert(letters.end(), line.begin(), line.end());
        std::vector<CImagePoint> points;
        for (double x = line.front().X0; x <= line.back().X1; x += 2) {
            points.push_back(model.Project(x, middle, w, h));
        }
        page.Middles.push_back(points);
    }
    page.LineCount = static_cast<int>(page.Middles.size());
    // The edges stop at the last justified line, because middle has already moved one pitch past
    // it.
    for (double y = 100; y <= middle - pitch; y += 2) {
        page.LeftEdge.push_back(model.Project(left, y, w, h));
        page.RightEdge.push_back(model.Project(right, y, w, h));
    }
    // The last line of the paragraph, a fifth of the block.
    const std::vector<CLetter> last = LayLine(left, left + (right - left) / 5, middle, false);
    // The short line is drawn but is left out of Middles and LineCount.
    letters.insert(letters.end(), last.begin(), last.end());
    // A rule under the block and a picture below it: three and a hundred and ten pixels high.
    letters.push_back({ left, right, middle + 45, 1.5, false });
    letters.push_back({ w / 2.0 - 150, w / 2.0 + 150, middle + 130, 55, false });
    // Nearly three samples per unit on each axis keep solid areas free of gaps where the
    // projection stretches them moderately.
    const double step = 0.35;
    for (const CLetter& l : letters) {
        for (double y = l.Middle - l.Half; y < l.Middle + l.Half; y += step) {
            for (double x = l.X0; x < l.X1; x += step) {
                if (!Inside(l, x + step / 2, y + step / 2)) {
                    continue;
                }
                const CImagePoint q = model.Project(x + step / 2, y + step / 2, w, h);
                // Floor sends -0.4 to -1, which is then rejected; a plain cast would ink column 0.
                const int ix = static_cast<int>(std::floor(q.X)), iy = static_cast<int>(std::floor(q.Y));
                if (ix >= 0 && iy >= 0 && ix < w && iy < h) {
                    page.Ink[static_cast<size_t>(iy) * w + ix] = 255;
                }
            }
        }
    }
    return page;
}

// Flood-fills 8-connected areas of ink at or above the threshold and groups their vertical middles
// into lines. Groups with fewer than lettersPerLine members are ignored; without any line both the
// result and lines are 0.
double LargestMiddleSpread(const std::vector<uint8_t>& ink, int width, int height, int threshold, int lettersPerLine,
    int& lines)
{
    std::vector<uint8_t> seen(ink.size(), 0);
    std::vector<double> middles;
    std::vector<size_t> stack;
    for (size_t start = 0; start < ink.size(); ++start) {
        if (seen[start] || ink[start] < threshold) {
            continue;
        }
        int y0 = height, y1 = -1;
        bool border = false;
        // Marked when pushed, so no pixel enters the stack twice.
        seen[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
            border = border || x == 0 || y == 0 || x == width - 1 || y == height - 1;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                        continue;
                    }
                    const size_t k = static_cast<size_t>(ny) * width + nx;
                    if (!seen[k] && ink[k] >= threshold) {
                        seen[k] = 1;
                        stack.push_back(k);
                    }
                }
            }
        }
        const int tall = y1 - y0 + 1;
        // Areas cut by the image border have unreliable middles, and the height limits drop
        // specks, thin rules and pictures.
        if (!border && tall >= 12 && tall <= 45) {
            middles.push_back((y0 + y1 + 1) / 2.0);
        }
    }
    std::sort(middles.begin(), middles.end());
    double spread = 0;
    lines = 0;
    for (size_t i = 0; i < middles.size();) {
        size_t j = i + 1;
        // Only the gap to the previous middle counts, so a strongly bent line stays whole: 100,
        // 110, 121, 160 gives a group of three with spread 21, then a new group at 160.
        while (j < middles.size() && middles[j] - middles[j - 1] <= 12) {
            ++j;
        }
        if (static_cast<int>(j - i) >= lettersPerLine) {
            ++lines;
            spread = std::max(spread, middles[j - 1] - middles[i]);
        }
        i = j;
    }
    return spread;
}

// The largest vertical range of any projected middle line; every entry of Middles must hold at
// least one point.
double DrawnSpread(const CCurvedPage& page)
{
    double spread = 0;
    for (const std::vector<CImagePoint>& line : page.Middles) {
        double lo = line.front().Y, hi = lo;
        for (const CImagePoint& q : line) {
            lo = std::min(lo, q.Y);
            hi = std::max(hi, q.Y);
        }
        spread = std::max(spread, hi - lo);
    }
    return spread;
}

} // namespace CurvedPages
