// Page lines of the sheet-crop generator, found on the page itself.
#include "sheetlines.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "imagerows.h"

namespace Gesso {

namespace {

const size_t maxTextLines = 40;
const size_t maxBlockEdges = 24;

// Ink runs [X0, X1) of row Y; Parent links runs of one component.
struct CRun {
    int32_t X0, X1, Y, Parent;
};

int32_t Root(std::vector<CRun>& runs, int32_t i)
{
    while (runs[static_cast<size_t>(i)].Parent != i) {
        CRun& run = runs[static_cast<size_t>(i)];
        run.Parent = runs[static_cast<size_t>(run.Parent)].Parent;
        i = run.Parent;
    }
    return i;
}

// Collects the runs row by row and joins each to the 8-connected runs of the row above.
class CRunGrouper {
public:
    std::vector<CRun> Runs;
    int64_t InkPixels = 0;

    void BeginRow() { rowStart = Runs.size(); }
    void Add(int x0, int x1, int y)
    {
        Runs.push_back({ x0, x1, y, static_cast<int32_t>(Runs.size()) });
        InkPixels += x1 - x0;
    }
    void EndRow()
    {
        size_t p = previousStart;
        for (size_t r = rowStart; r < Runs.size(); ++r) {
            while (p < rowStart && Runs[p].X1 < Runs[r].X0) {
                ++p;
            }
            for (size_t q = p; q < rowStart && Runs[q].X0 <= Runs[r].X1; ++q) {
                const int32_t a = Root(Runs, static_cast<int32_t>(q)), b = Root(Runs, static_cast<int32_t>(r));
                if (a != b) {
                    Runs[static_cast<size_t>(std::max(a, b))].Parent = std::min(a, b);
                }
            }
        }
        previousStart = rowStart;
    }

private:
    size_t rowStart = 0;
    size_t previousStart = 0;
};

// The lightest quarter of each block's ink, as the paper under it, interpolated between block centres.
class CPaper {
public:
    CPaper(const std::vector<uint8_t>& ink, int width, int height, int block)
        : width(width), height(height), block(block), columns((width + block - 1) / block), rows((height + block - 1) / block),
          level(static_cast<size_t>(columns) * rows)
    {
        std::vector<int32_t> histograms(static_cast<size_t>(columns) * 256);
        for (int by = 0; by < rows; ++by) {
            std::fill(histograms.begin(), histograms.end(), 0);
            const int y1 = std::min(height, (by + 1) * block);
            for (int y = by * block; y < y1; ++y) {
                const uint8_t* row = ink.data() + static_cast<size_t>(y) * width;
                for (int bx = 0; bx < columns; ++bx) {
                    int32_t* histogram = histograms.data() + static_cast<size_t>(bx) * 256;
                    const int x1 = std::min(width, (bx + 1) * block);
                    for (int x = bx * block; x < x1; ++x) {
                        ++histogram[row[x]];
                    }
                }
            }
            for (int bx = 0; bx < columns; ++bx) {
                const int32_t* histogram = histograms.data() + static_cast<size_t>(bx) * 256;
                const int count = (std::min(width, (bx + 1) * block) - bx * block) * (y1 - by * block);
                int v = 0;
                for (int seen = histogram[0]; 4 * seen < count && v < 255; seen += histogram[++v]) {
                }
                level[static_cast<size_t>(by) * columns + bx] = v;
            }
        }
        for (int x = 0; x < width; ++x) {
            Fraction(x, leftColumn, rightColumn, weight);
        }
    }

    // The paper level under every pixel of row y.
    void Row(int y, std::vector<int>& out) const
    {
        int top, bottom, w;
        FractionOf(y, rows, top, bottom, w);
        std::vector<int> mixed(static_cast<size_t>(columns));
        for (int bx = 0; bx < columns; ++bx) {
            mixed[static_cast<size_t>(bx)] = level[static_cast<size_t>(top) * columns + bx] * (256 - w)
                + level[static_cast<size_t>(bottom) * columns + bx] * w;
        }
        for (int x = 0; x < width; ++x) {
            const int64_t l = mixed[static_cast<size_t>(leftColumn[static_cast<size_t>(x)])];
            const int64_t r = mixed[static_cast<size_t>(rightColumn[static_cast<size_t>(x)])];
            const int wx = weight[static_cast<size_t>(x)];
            out[static_cast<size_t>(x)] = static_cast<int>((l * (256 - wx) + r * wx) >> 16);
        }
    }

private:
    // The two block centres around position p of cells of count blocks, and the weight of the second in 1/256.
    void FractionOf(int p, int count, int& first, int& second, int& w) const
    {
        const int shifted = 2 * p + 1 - block; // twice the distance past the first block centre
        if (shifted <= 0) {
            first = second = 0;
            w = 0;
            return;
        }
        first = std::min(count - 1, shifted / (2 * block));
        second = std::min(count - 1, first + 1);
        w = first == second ? 0 : static_cast<int>((int64_t{ shifted % (2 * block) } * 256) / (2 * block));
    }
    void Fraction(int x, std::vector<int>& l, std::vector<int>& r, std::vector<int>& w) const
    {
        int a, b, f;
        FractionOf(x, columns, a, b, f);
        l.push_back(a);
        r.push_back(b);
        w.push_back(f);
    }

    int width, height, block, columns, rows;
    std::vector<int> level;
    std::vector<int> leftColumn, rightColumn, weight;
};

void GroupGrayRuns(const Image::IImage* image, int width, int height, int block, int threshold, CRunGrouper& grouper)
{
    std::vector<uint8_t> ink(static_cast<size_t>(width) * height);
    {
        CImageRows rows(image);
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = rows.Row(y);
            uint8_t* out = ink.data() + static_cast<size_t>(y) * width;
            if (rows.Colority() == Image::C_Gray) {
                std::memcpy(out, row, static_cast<size_t>(width));
            } else {
                for (int x = 0; x < width; ++x) {
                    out[x] = Image::InkDensityOf(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
                }
            }
        }
    }
    const CPaper paper(ink, width, height, block);
    std::vector<int> limit(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        paper.Row(y, limit);
        const uint8_t* row = ink.data() + static_cast<size_t>(y) * width;
        grouper.BeginRow();
        int x = 0;
        while (x < width) {
            while (x < width && row[x] < limit[static_cast<size_t>(x)] + threshold) {
                ++x;
            }
            const int start = x;
            while (x < width && row[x] >= limit[static_cast<size_t>(x)] + threshold) {
                ++x;
            }
            if (x > start) {
                grouper.Add(start, x, y);
            }
        }
        grouper.EndRow();
    }
}

void GroupBitonalRuns(const Image::IImage* image, int height, CRunGrouper& grouper)
{
    CImageRows rows(image);
    for (int y = 0; y < height; ++y) {
        const int16_t* line = rows.Line(y);
        grouper.BeginRow();
        for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
            grouper.Add(line[i], line[i + 1], y);
        }
        grouper.EndRow();
    }
}

struct CComponent {
    int X0 = INT32_MAX, X1 = INT32_MIN, Y0 = INT32_MAX, Y1 = INT32_MIN; // inclusive bounds
    int64_t Area = 0, SumX2 = 0, SumY = 0;
    double CX() const { return double(SumX2) / (2.0 * double(Area)); }
    double CY() const { return double(SumY) / double(Area); }
    int Height() const { return Y1 - Y0 + 1; }
    int Width() const { return X1 - X0 + 1; }
};

std::vector<CComponent> Components(std::vector<CRun>& runs)
{
    std::vector<int32_t> index(runs.size(), -1);
    std::vector<CComponent> components;
    for (size_t i = 0; i < runs.size(); ++i) {
        const size_t root = static_cast<size_t>(Root(runs, static_cast<int32_t>(i)));
        if (index[root] < 0) {
            index[root] = static_cast<int32_t>(components.size());
            components.emplace_back();
        }
        CComponent& c = components[static_cast<size_t>(index[root])];
        const CRun& run = runs[i];
        c.X0 = std::min(c.X0, run.X0);
        c.X1 = std::max(c.X1, run.X1 - 1);
        c.Y0 = std::min(c.Y0, run.Y);
        c.Y1 = std::max(c.Y1, run.Y);
        const int64_t length = run.X1 - run.X0;
        c.Area += length;
        c.SumX2 += length * (int64_t{ run.X0 } + run.X1 - 1);
        c.SumY += length * run.Y;
    }
    return components;
}

struct CPointD {
    double X, Y;
};

// A chain of letters from left to right; the band is the last letter's rows.
struct CChain {
    std::vector<int> Letters;
    int Right = 0, Top = 0, Bottom = 0;
};

struct CTextLine {
    std::vector<CPointD> Points;
    double Left = 0, Right = 0;
    double Length() const { return Right - Left; }
    double At(double x) const
    {
        if (x <= Points.front().X) {
            return Points.front().Y;
        }
        for (size_t i = 1; i < Points.size(); ++i) {
            if (x <= Points[i].X) {
                const double t = (x - Points[i - 1].X) / (Points[i].X - Points[i - 1].X);
                return Points[i - 1].Y + t * (Points[i].Y - Points[i - 1].Y);
            }
        }
        return Points.back().Y;
    }
    double Middle() const { return At((Left + Right) / 2); }
};

// y(x) of a text line as one polynomial of degree up to 4 in (x − centre) / half, by least squares over the
// letters' middles, once more without those a third of a letter off: smooth, so that rounding its points to
// pixels leaves no wiggle for the page fit to bend the page by.
class CLineCurve {
public:
    CLineCurve(const std::vector<CPointD>& centres, double left, double right, double letter)
        : centre((left + right) / 2), half(std::max(1.0, (right - left) / 2))
    {
        // A straight line, and a degree more for every ten letters, so that few letters do not bend it.
        degree = DegreeFor(centres.size());
        std::vector<const CPointD*> kept;
        for (const CPointD& c : centres) {
            kept.push_back(&c);
        }
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                std::vector<const CPointD*> inside;
                for (const CPointD* c : kept) {
                    if (std::fabs(c->Y - At(c->X)) <= letter / 3) {
                        inside.push_back(c);
                    }
                }
                if (inside.size() < 2 || inside.size() == kept.size()) {
                    break;
                }
                kept = inside;
                degree = DegreeFor(kept.size());
            }
            Solve(kept);
        }
    }

    double At(double x) const
    {
        const double t = (x - centre) / half;
        double y = 0;
        for (int i = degree; i >= 0; --i) {
            y = y * t + coefficients[i];
        }
        return y;
    }

private:
    static int DegreeFor(size_t letters) { return std::min<int>(4, 1 + static_cast<int>(letters / 10)); }

    // The normal equations, by elimination with partial pivoting; a singular system lowers the degree.
    void Solve(const std::vector<const CPointD*>& points)
    {
        for (; degree >= 0; --degree) {
            const int n = degree + 1;
            double m[5][6] = {};
            for (const CPointD* p : points) {
                const double t = (p->X - centre) / half;
                double powers[9];
                powers[0] = 1;
                for (int i = 1; i < 2 * n - 1; ++i) {
                    powers[i] = powers[i - 1] * t;
                }
                for (int r = 0; r < n; ++r) {
                    for (int c = 0; c < n; ++c) {
                        m[r][c] += powers[r + c];
                    }
                    m[r][n] += powers[r] * p->Y;
                }
            }
            bool singular = false;
            for (int c = 0; c < n && !singular; ++c) {
                int pivot = c;
                for (int r = c + 1; r < n; ++r) {
                    if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) {
                        pivot = r;
                    }
                }
                if (std::fabs(m[pivot][c]) < 1e-9 * double(points.size())) {
                    singular = true;
                    break;
                }
                std::swap(m[c], m[pivot]);
                for (int r = 0; r < n; ++r) {
                    if (r != c) {
                        const double f = m[r][c] / m[c][c];
                        for (int k = c; k <= n; ++k) {
                            m[r][k] -= f * m[c][k];
                        }
                    }
                }
            }
            if (!singular) {
                for (int i = 0; i < 5; ++i) {
                    coefficients[i] = i < n ? m[i][n] / m[i][i] : 0.0;
                }
                return;
            }
        }
        degree = 0;
        double sum = 0;
        for (const CPointD* p : points) {
            sum += p->Y;
        }
        coefficients[0] = points.empty() ? 0.0 : sum / double(points.size());
    }

    double centre, half;
    int degree = 0;
    double coefficients[5] = {};
};

CTextLine TraceMiddles(const std::vector<CComponent>& components, const CChain& chain, double letter, double spacing)
{
    CTextLine line;
    std::vector<CPointD> centres;
    line.Left = components[static_cast<size_t>(chain.Letters.front())].X0;
    line.Right = 0;
    for (int i : chain.Letters) {
        const CComponent& c = components[static_cast<size_t>(i)];
        centres.push_back({ c.CX(), c.CY() });
        line.Right = std::max(line.Right, double(c.X1));
    }
    const CLineCurve curve(centres, line.Left, line.Right, letter);
    const int segments = std::max(1, std::min(24, static_cast<int>(line.Length() / spacing)));
    const double step = line.Length() / segments;
    for (int j = 0; j <= segments; ++j) {
        const double x = line.Left + j * step;
        line.Points.push_back({ x, curve.At(x) });
    }
    return line;
}

// Text lines and block edges run within a slope of a half of their direction, segment by segment.
bool IsGentle(const std::vector<CPointD>& points, bool alongX)
{
    for (size_t i = 1; i < points.size(); ++i) {
        const double along = alongX ? points[i].X - points[i - 1].X : points[i].Y - points[i - 1].Y;
        const double across = alongX ? points[i].Y - points[i - 1].Y : points[i].X - points[i - 1].X;
        if (2 * std::fabs(across) > std::fabs(along)) {
            return false;
        }
    }
    return true;
}

// x = a + b·y through the ends: the median slope of all pairs and the median offset, then least squares over
// the ends within a quarter of a letter (two pixels at least) of it, twice. The ends kept, or none when fewer
// than three, or than three quarters of them, remain: aligned ends miss only an indent or a short last line,
// ragged ones are no edge.
std::vector<CPointD> FitEdge(const std::vector<CPointD>& ends, double letter)
{
    std::vector<double> values;
    for (size_t i = 0; i < ends.size(); ++i) {
        for (size_t j = i + 1; j < ends.size(); ++j) {
            if (ends[j].Y != ends[i].Y) {
                values.push_back((ends[j].X - ends[i].X) / (ends[j].Y - ends[i].Y));
            }
        }
    }
    if (values.empty()) {
        return {};
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    double b = values[values.size() / 2];
    values.clear();
    for (const CPointD& p : ends) {
        values.push_back(p.X - b * p.Y);
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    double a = values[values.size() / 2];
    const double tolerance = std::max(2.0, letter / 4);
    std::vector<CPointD> kept;
    for (int pass = 0; pass < 2; ++pass) {
        kept.clear();
        for (const CPointD& p : ends) {
            if (std::fabs(p.X - (a + b * p.Y)) <= tolerance) {
                kept.push_back(p);
            }
        }
        if (kept.size() < 3 || 4 * kept.size() < 3 * ends.size()) {
            return {};
        }
        double n = 0, sy = 0, sx = 0, syy = 0, sxy = 0;
        for (const CPointD& p : kept) {
            n += 1;
            sy += p.Y;
            sx += p.X;
            syy += p.Y * p.Y;
            sxy += p.X * p.Y;
        }
        const double det = n * syy - sy * sy;
        b = det > 0 ? (n * sxy - sy * sx) / det : 0.0;
        a = (sx - b * sy) / n;
    }
    for (CPointD& p : kept) {
        p.X = a + b * p.Y;
    }
    return kept;
}

// The first and the last point, and between them those the spacing or more past the one before.
std::vector<CPointD> Spaced(const std::vector<CPointD>& points, double spacing)
{
    std::vector<CPointD> kept{ points.front() };
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        if (std::hypot(points[i].X - kept.back().X, points[i].Y - kept.back().Y) >= spacing
            && std::hypot(points.back().X - points[i].X, points.back().Y - points[i].Y) >= spacing) {
            kept.push_back(points[i]);
        }
    }
    kept.push_back(points.back());
    return kept;
}

CSheetPolyline ToPolyline(const std::vector<CPointD>& points, int width, int height)
{
    CSheetPolyline polyline;
    for (const CPointD& p : points) {
        const int x = static_cast<int>(std::lround(std::min(std::max(p.X, 0.0), double(width - 1))));
        const int y = static_cast<int>(std::lround(std::min(std::max(p.Y, 0.0), double(height - 1))));
        if (polyline.Size() == 0 || polyline[polyline.Size() - 1] != LObj::CPoint(x, y)) {
            polyline.Add(LObj::CPoint(x, y));
        }
    }
    return polyline;
}

// Every k-th of many, evenly, so that the fit sees the whole page and no more than it needs.
template <class T> void Thin(std::vector<T>& items, size_t most)
{
    if (items.size() <= most) {
        return;
    }
    std::vector<T> kept;
    for (size_t i = 0; i < most; ++i) {
        kept.push_back(items[i * (items.size() - 1) / (most - 1)]);
    }
    items = kept;
}

} // namespace

CSheetLines FindSheetLines(const Image::IImage* image, int minLetterHeight, int threshold)
{
    CSheetLines found;
    const LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    const int width = info->GetWidth(), height = info->GetHeight();
    if (width < 4 * minLetterHeight || height < 4 * minLetterHeight) {
        return found;
    }
    CRunGrouper grouper;
    if (image->GetColority() == Image::C_BW) {
        GroupBitonalRuns(image, height, grouper);
    } else {
        GroupGrayRuns(image, width, height, std::min(128, std::max(32, 8 * minLetterHeight)), threshold, grouper);
    }
    // Ink over much of the page is a picture or noise, not text.
    if (grouper.InkPixels * 5 > int64_t{ width } * height * 2) {
        return found;
    }
    const std::vector<CComponent> components = Components(grouper.Runs);
    grouper.Runs = std::vector<CRun>();

    // The letter height: the median of what is tall enough to be a letter and small beside the page.
    std::vector<int> heights;
    for (const CComponent& c : components) {
        if (c.Height() >= minLetterHeight && 4 * c.Height() <= height && 4 * c.Width() <= width) {
            heights.push_back(c.Height());
        }
    }
    if (heights.size() < 8) {
        return found;
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const double letter = heights[heights.size() / 2];

    // Letters and words: about a letter high, not far wider than a long word, not a filled bar.
    std::vector<int> letters;
    for (size_t i = 0; i < components.size(); ++i) {
        const CComponent& c = components[i];
        const double h = c.Height(), w = c.Width();
        const bool bar = w > 2 * letter && double(c.Area) > 0.8 * w * h;
        if (h >= std::max(double(minLetterHeight), letter / 2) && h <= 2.5 * letter && w <= 25 * letter && !bar) {
            letters.push_back(static_cast<int>(i));
        }
    }
    std::sort(letters.begin(), letters.end(), [&components](int a, int b) {
        return components[static_cast<size_t>(a)].X0 < components[static_cast<size_t>(b)].X0;
    });

    // Chains: each letter joins the open chain it overlaps most in rows, whose end is within two letters.
    const double gap = 2 * letter;
    std::vector<CChain> chains;
    std::vector<size_t> open;
    for (int index : letters) {
        const CComponent& c = components[static_cast<size_t>(index)];
        size_t best = SIZE_MAX;
        double bestDistance = 0;
        for (size_t k = 0; k < open.size();) {
            const CChain& chain = chains[open[k]];
            if (c.X0 - chain.Right > gap) {
                open[k] = open.back();
                open.pop_back();
                continue;
            }
            const int overlap = std::min(c.Y1, chain.Bottom) - std::max(c.Y0, chain.Top) + 1;
            const double distance = std::fabs((c.Y0 + c.Y1) - (chain.Top + chain.Bottom)) / 2.0;
            if (2 * overlap >= std::min(c.Height(), chain.Bottom - chain.Top + 1) && (best == SIZE_MAX || distance < bestDistance)) {
                best = open[k];
                bestDistance = distance;
            }
            ++k;
        }
        if (best == SIZE_MAX) {
            best = chains.size();
            chains.emplace_back();
            open.push_back(best);
        }
        CChain& chain = chains[best];
        chain.Letters.push_back(index);
        chain.Right = std::max(chain.Right, c.X1);
        chain.Top = c.Y0;
        chain.Bottom = c.Y1;
    }

    // Points two letters apart or more, and a little more than a twentieth of the mean side: a fit that samples
    // lines every twentieth of the mean side and drops each segment's last sample keeps every point but the last
    // then, and none of the chords between them; closer points would leave it only the last.
    const double spacing = std::max(2 * letter, 1.05 * ((width + height) / 2) / 20);

    // Text lines: four letters or more, and a spacing long or more, so that each gives the fit a segment.
    std::vector<CTextLine> lines;
    for (const CChain& chain : chains) {
        if (chain.Letters.size() >= 4
            && chain.Right - components[static_cast<size_t>(chain.Letters.front())].X0 >= std::max(4 * letter, spacing)) {
            CTextLine line = TraceMiddles(components, chain, letter, spacing);
            if (IsGentle(line.Points, true)) {
                lines.push_back(std::move(line));
            }
        }
    }
    std::sort(lines.begin(), lines.end(), [](const CTextLine& a, const CTextLine& b) { return a.Middle() < b.Middle(); });

    // Blocks: a line joins the block whose last line it overlaps by half and lies below by at most three letters.
    std::vector<std::vector<size_t>> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        const CTextLine& line = lines[i];
        size_t best = SIZE_MAX;
        double bestDistance = 0;
        for (size_t b = 0; b < blocks.size(); ++b) {
            const CTextLine& last = lines[blocks[b].back()];
            const double left = std::max(line.Left, last.Left), right = std::min(line.Right, last.Right);
            if (2 * (right - left) < std::min(line.Length(), last.Length())) {
                continue;
            }
            const double distance = line.At((left + right) / 2) - last.At((left + right) / 2);
            if (distance > letter / 2 && distance <= 3 * letter && (best == SIZE_MAX || distance < bestDistance)) {
                best = b;
                bestDistance = distance;
            }
        }
        if (best == SIZE_MAX) {
            best = blocks.size();
            blocks.emplace_back();
        }
        blocks[best].push_back(i);
    }

    // Lines shorter than a quarter of their block are left out; blocks of three lines or more give their edges.
    std::vector<bool> kept(lines.size(), false);
    std::vector<std::vector<CPointD>> edges;
    for (const std::vector<size_t>& block : blocks) {
        double left = lines[block.front()].Left, right = lines[block.front()].Right;
        for (size_t i : block) {
            left = std::min(left, lines[i].Left);
            right = std::max(right, lines[i].Right);
        }
        // The lines' slopes at each end: an edge runs across them, give or take what perspective tilts.
        std::vector<CPointD> starts, ends;
        double slopes[2] = { 0, 0 };
        for (size_t i : block) {
            if (4 * lines[i].Length() >= right - left) {
                kept[i] = true;
                const std::vector<CPointD>& points = lines[i].Points;
                starts.push_back(points.front());
                ends.push_back(points.back());
                slopes[0] += (points[1].Y - points[0].Y) / (points[1].X - points[0].X);
                const size_t n = points.size();
                slopes[1] += (points[n - 1].Y - points[n - 2].Y) / (points[n - 1].X - points[n - 2].X);
            }
        }
        if (starts.size() >= 3) {
            for (int side = 0; side < 2; ++side) {
                const std::vector<CPointD> edge = FitEdge(side == 0 ? starts : ends, letter);
                if (edge.size() < 2) {
                    continue;
                }
                const double across = -slopes[side] / double(starts.size());
                const double slope = (edge.back().X - edge.front().X) / (edge.back().Y - edge.front().Y);
                if (IsGentle(edge, false) && std::fabs(slope - across) <= 0.1) {
                    edges.push_back(Spaced(edge, spacing));
                }
            }
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (kept[i]) {
            found.TextLines.push_back(ToPolyline(lines[i].Points, width, height));
        }
    }
    std::sort(edges.begin(), edges.end(), [](const std::vector<CPointD>& a, const std::vector<CPointD>& b) {
        return a.size() > b.size();
    });
    edges.resize(std::min(edges.size(), maxBlockEdges));
    std::sort(edges.begin(), edges.end(), [](const std::vector<CPointD>& a, const std::vector<CPointD>& b) {
        return a.front().X < b.front().X;
    });
    for (const std::vector<CPointD>& edge : edges) {
        found.BlockEdges.push_back(ToPolyline(edge, width, height));
    }
    Thin(found.TextLines, maxTextLines);
    // A polyline of one point is no line.
    for (std::vector<CSheetPolyline>* set : { &found.TextLines, &found.BlockEdges }) {
        set->erase(std::remove_if(set->begin(), set->end(), [](const CSheetPolyline& p) { return p.Size() < 2; }), set->end());
    }
    return found;
}

} // namespace Gesso
