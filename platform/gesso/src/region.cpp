// "Image.Region": set operations row by row on merged runs, morphology by doubling, hole filling by
// labelled background runs, and its archive form.
#include "region.h"
#include <algorithm>
#include <cstring>
#include <numeric>
#include <loamobj/archive.h>
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

namespace {

// Row operations beyond this many rows would not fit in memory; giant rectangles are kept as rectangles.
const int64_t largestRowCount = int64_t(1) << 24;

// Tests start against the lower limit and end against the upper one only, so callers must already
// know that start < end.
bool InRange(int64_t start, int64_t end) { return start >= CRegion::lowestX && end <= CRegion::highestX; }

// Must run before a row vector is sized. The limit is 16777216 rows, and each row costs its own
// vector even when it is empty.
void CheckRowCount(int64_t count) { Require(count <= largestRowCount, 501); }

} // namespace

// Gives access to the private row and rectangle data of a region passed by interface. The const is
// cast away for the return type; Combine takes the result as a const pointer and only reads it.
CRegion* CRegion::Own(const Image::IRegion* region)
{
    const CRegion* own = dynamic_cast<const CRegion*>(region);
    Require(own != nullptr, 502);
    return const_cast<CRegion*>(own);
}

// Drops both forms at once. The zeroed bounds are what IsEmpty looks at, so after this call
// GetLine returns the empty line for every y.
void CRegion::Clear()
{
    rectForm = false;
    rect = LObj::CRect();
    top = 0;
    words.clear();
    offsets.clear();
    bounds = LObj::CRect();
    area = 0;
}

// Clears first and reads r afterwards, so r must not refer to this region's own rect or bounds;
// callers pass a temporary or a local copy.
void CRegion::SetRect(const LObj::CRect& r)
{
    Clear();
    if (r.IsEmpty()) {
        return;
    }
    Require(InRange(r.left, r.right), 503);
    rectForm = true;
    rect = bounds = r;
    // The range check above makes these casts lossless. The last two words of rectLine keep the
    // terminator from their declaration, so GetLine can hand out the array as a complete line.
    rectLine[0] = static_cast<int16_t>(r.left);
    rectLine[1] = static_cast<int16_t>(r.right);
    // The width is at most 65534, but the height can need more than 31 bits, so the subtraction
    // and the product are done in 64 bits.
    area = int64_t(r.right - r.left) * (int64_t(r.bottom) - r.top);
}

// Stores rows in row form and recomputes bounds and area. Empty rows are trimmed at both ends, so
// the bounds are tight: with newTop 10 and rows empty, full, empty, the region covers row 11
// alone. Empty rows in the middle stay, because GetLine finds a row by its distance from top.
void CRegion::SetRows(int newTop, const CRows& rows)
{
    size_t first = 0, last = rows.size();
    while (first < last && IsEmptyLine(rows[first].data())) {
        ++first;
    }
    while (last > first && IsEmptyLine(rows[last - 1].data())) {
        --last;
    }
    Clear();
    if (first == last) {
        return;
    }
    top = static_cast<int>(newTop + static_cast<int64_t>(first));
    // Starts from an inverted range that the first run narrows. The trimming left at least one row
    // with runs, so both values get set.
    int left = highestX, right = lowestX;
    size_t total = 0;
    for (size_t i = first; i < last; ++i) {
        total += rows[i].size();
    }
    words.reserve(total);
    offsets.reserve(last - first);
    for (size_t i = first; i < last; ++i) {
        const CLine& line = rows[i];
        offsets.push_back(static_cast<uint32_t>(words.size()));
        words.insert(words.end(), line.begin(), line.end());
        if (!IsEmptyLine(line.data())) {
            left = std::min<int>(left, line[0]);
            // A line ends in a two-word terminator, so the word at size - 3 is the end of the last
            // run: in {5, 9, RLE_END, -1} it is index 1, the 9.
            right = std::max<int>(right, line[line.size() - 3]);
            area += LineArea(line.data());
        }
    }
    bounds = LObj::CRect(left, top, right, static_cast<int>(top + int64_t(last - first)));
}

// Expands either form into separate lines, one per row of the bounds. Changing operations work on
// this copy and store it back through SetRows.
void CRegion::GetRows(int& rowTop, CRows& rows) const
{
    rows.clear();
    if (IsEmpty()) {
        rowTop = 0;
        return;
    }
    rowTop = bounds.top;
    const int64_t count = int64_t(bounds.bottom) - bounds.top;
    // A rectangle may be far taller than the limit, so the check comes before the allocation.
    CheckRowCount(count);
    rows.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const int16_t* line = GetLine(static_cast<int>(bounds.top + i));
        rows[static_cast<size_t>(i)].assign(line, line + LineLength(line));
    }
}

// Accepts any y, which lets Combine walk rows that one operand lacks. The pointer leads into the
// region's own storage or to the shared empty line, so it must not be kept across a change of the
// region.
const int16_t* CRegion::GetLine(int y) const
{
    if (y < bounds.top || y >= bounds.bottom) {
        return EmptyLine();
    }
    if (rectForm) {
        return rectLine;
    }
    return words.data() + offsets[static_cast<size_t>(int64_t(y) - top)];
}

// The exact area is kept in 64 bits; the result saturates at INT32_MAX rather than wrapping.
int32_t CRegion::GetArea() const { return static_cast<int32_t>(std::min<int64_t>(area, INT32_MAX)); }

// Compares areas, so a region in row form counts as a rectangle too when its runs fill the bounds
// completely.
bool CRegion::IsRectangle() const
{
    return !IsEmpty() && area == int64_t(bounds.right - bounds.left) * (int64_t(bounds.bottom) - bounds.top);
}

void CRegion::SetRects(const LObj::CArray<LObj::CRect>& rects)
{
    // Sweep over the rows where rectangles begin or end; between two such rows every row has one line.
    std::vector<int64_t> edges;
    std::vector<LObj::CRect> live;
    for (const LObj::CRect& r : rects) {
        if (!r.IsEmpty()) {
            Require(InRange(r.left, r.right), 504);
            live.push_back(r);
            edges.push_back(r.top);
            edges.push_back(r.bottom);
        }
    }
    if (live.empty()) {
        Clear();
        return;
    }
    // A single rectangle keeps the rectangle form and so escapes the row limit checked below.
    if (live.size() == 1) {
        SetRect(live[0]);
        return;
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    CheckRowCount(edges.back() - edges.front());
    CRows rows(static_cast<size_t>(edges.back() - edges.front()));
    std::vector<std::pair<int, int>> spans;
    CLine line;
    // Rows 0 to 10 and 5 to 15 give the edges 0, 5, 10, 15 and so three bands, the middle one
    // covered by both rectangles. A band that no rectangle covers gets an empty line.
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
        spans.clear();
        for (const LObj::CRect& r : live) {
            if (r.top <= edges[band] && r.bottom >= edges[band + 1]) {
                spans.emplace_back(r.left, r.right);
            }
        }
        // The rectangles come in any order, while the runs of a line must be appended from left to
        // right.
        std::sort(spans.begin(), spans.end());
        line.clear();
        for (const auto& span : spans) {
            AppendRun(line, span.first, span.second);
        }
        Terminate(line);
        for (int64_t y = edges[band]; y < edges[band + 1]; ++y) {
            rows[static_cast<size_t>(y - edges.front())] = line;
        }
    }
    SetRows(static_cast<int>(edges.front()), rows);
}

void CRegion::GetRects(LObj::CArray<LObj::CRect>& rects) const
{
    rects.DeleteAll();
    if (IsEmpty()) {
        return;
    }
    int64_t y = bounds.top;
    while (y < bounds.bottom) {
        const int16_t* line = GetLine(static_cast<int>(y));
        int64_t end = y + 1;
        // A rectangle has the same line in all its rows, so its end is known without comparing
        // them one by one.
        if (rectForm) {
            end = bounds.bottom;
        } else {
            // Extends the rectangle down while the runs stay identical. Any difference in a row
            // ends all the rectangles of the group, and a group of empty rows adds none.
            while (end < bounds.bottom && SameLine(line, GetLine(static_cast<int>(end)))) {
                ++end;
            }
        }
        for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
            rects.Add(LObj::CRect(line[i], static_cast<int>(y), line[i + 1], static_cast<int>(end)));
        }
        y = end;
    }
}

void CRegion::SetLines(const int16_t* lines, int lineCount, const LObj::CPoint& origin)
{
    Require(lineCount >= 0 && (lineCount == 0 || lines != nullptr), 505);
    CRows rows(static_cast<size_t>(lineCount));
    const int16_t* line = lines;
    for (int i = 0; i < lineCount; ++i) {
        // Parsed with the full 16-bit range, because the coordinates are still relative to origin;
        // the limits of a region apply after the shift. No buffer length is passed in, so the
        // caller must supply lineCount terminated lines, one directly after another.
        const size_t length = ParseLine(line, static_cast<size_t>(-1) / 4, INT16_MIN, INT16_MAX);
        Require(length != 0, 506); // not strictly increasing or not terminated
        CLine& row = rows[static_cast<size_t>(i)];
        // The parsed length includes the two terminator words, which k + 2 < length leaves out.
        // With origin.x = 100 a run 5, 9 becomes 105, 109.
        for (size_t k = 0; k + 2 < length; k += 2) {
            const int64_t start = int64_t(line[k]) + origin.x;
            const int64_t end = int64_t(line[k + 1]) + origin.x;
            Require(InRange(start, end), 507);
            row.push_back(static_cast<int16_t>(start));
            row.push_back(static_cast<int16_t>(end));
        }
        Terminate(row);
        line += length;
    }
    Require(lineCount == 0 || int64_t(origin.y) + lineCount - 1 <= INT32_MAX, 508);
    SetRows(origin.y, rows);
}

LObj::CPtr<Image::IRegion> CRegion::Clone() const
{
    return LObj::CPtr<Image::IRegion>(new CRegion(*this));
}

void CRegion::ClipToRect(const LObj::CRect& r)
{
    if (IsEmpty()) {
        return;
    }
    if (rectForm) {
        // Works on a copy because SetRect clears rect before it reads its argument.
        LObj::CRect clipped = rect;
        SetRect(clipped.Intersect(r));
        return;
    }
    const int64_t first = std::max<int64_t>(bounds.top, r.top);
    const int64_t last = std::min<int64_t>(bounds.bottom, r.bottom);
    if (r.IsEmpty() || first >= last) {
        Clear();
        return;
    }
    // Cannot exceed the rows already held, so no row count check is needed here. Rows that lose
    // all their runs at the edges are trimmed by SetRows.
    CRows rows(static_cast<size_t>(last - first));
    for (int64_t y = first; y < last; ++y) {
        LineClip(GetLine(static_cast<int>(y)), r.left, r.right, rows[static_cast<size_t>(y - first)]);
    }
    SetRows(static_cast<int>(first), rows);
}

// Chooses the range of rows the result can occupy, combines them line by line and stores the
// result at the end. This region stays unchanged until then, so the line pointers stay valid even
// when other is this region.
void CRegion::Combine(const Image::IRegion* other, TOperation operation)
{
    Require(other != nullptr, 509);
    const CRegion* b = Own(other);
    // Two rectangles intersect in a rectangle, so this path needs no rows and has no row limit. An
    // empty region is not in rectangle form and is handled below.
    if (operation == O_Intersect && rectForm && b->rectForm) {
        LObj::CRect both = rect;
        SetRect(both.Intersect(b->rect));
        return;
    }
    int64_t first, last;
    if (operation == O_Union) {
        if (b->IsEmpty()) {
            return;
        }
        // Copying the whole object keeps the rectangle form of the other region.
        if (IsEmpty()) {
            *this = *b;
            return;
        }
        // The range spans both regions and any gap between them: bounds of 0 to 4 and 10 to 12
        // give rows 0 to 12, where rows 4 to 9 come out empty.
        first = std::min(bounds.top, b->bounds.top);
        last = std::max(bounds.bottom, b->bounds.bottom);
    } else if (operation == O_Subtract) {
        if (IsEmpty() || b->IsEmpty()) {
            return;
        }
        // Subtraction cannot add rows, so this region's own range suffices; where b has no row,
        // its line is empty and nothing is removed.
        first = bounds.top;
        last = bounds.bottom;
    } else {
        first = std::max(bounds.top, b->bounds.top);
        last = std::min(bounds.bottom, b->bounds.bottom);
        if (IsEmpty() || b->IsEmpty() || first >= last) {
            Clear();
            return;
        }
    }
    CheckRowCount(last - first);
    CRows rows(static_cast<size_t>(last - first));
    for (int64_t y = first; y < last; ++y) {
        const int16_t* la = GetLine(static_cast<int>(y));
        const int16_t* lb = b->GetLine(static_cast<int>(y));
        CLine& out = rows[static_cast<size_t>(y - first)];
        if (operation == O_Union) {
            LineUnion(la, lb, out);
        } else if (operation == O_Subtract) {
            LineSubtraction(la, lb, out);
        } else {
            LineIntersection(la, lb, out);
        }
    }
    SetRows(static_cast<int>(first), rows);
}

void CRegion::Union(const Image::IRegion* other) { Combine(other, O_Union); }
void CRegion::Subtract(const Image::IRegion* other) { Combine(other, O_Subtract); }
void CRegion::Intersect(const Image::IRegion* other) { Combine(other, O_Intersect); }

namespace {

// rows[k] combined with rows[k + 1 .. k + window - 1], rows outside the array taken as empty.
void SlidingCombine(const CRegion::CRows& in, int64_t window, bool unite, CRegion::CRows& out)
{
    // a[j][k] combines the 2^j rows from k; two overlapping power-of-two windows give any window.
    const size_t n = in.size();
    CRegion::CRows level = in;
    int64_t span = 1;
    CRegion::CRows next(n);
    CLine empty;
    Terminate(empty);
    // Each pass joins a window of span rows with the one directly after it, so level[k] then
    // covers twice as many rows. It stops at the largest power of two not above window.
    while (span * 2 <= window) {
        for (size_t k = 0; k < n; ++k) {
            const size_t other = k + static_cast<size_t>(span);
            // Past the end the partner is empty: a union is then unchanged, while an intersection
            // becomes empty.
            const int16_t* partner = other < n ? level[other].data() : empty.data();
            if (unite) {
                LineUnion(level[k].data(), partner, next[k]);
            } else {
                LineIntersection(level[k].data(), partner, next[k]);
            }
        }
        level.swap(next);
        span *= 2;
    }
    out.assign(n, CLine());
    // For window 5 the span is 4 and the shift 1: rows k to k + 3 joined with k + 1 to k + 4 give
    // k to k + 4. The overlap does no harm, since uniting or intersecting a row twice changes
    // nothing.
    const size_t shift = static_cast<size_t>(window - span);
    for (size_t k = 0; k < n; ++k) {
        const size_t other = k + shift;
        const int16_t* partner = other < n ? level[other].data() : empty.data();
        if (unite) {
            LineUnion(level[k].data(), partner, out[k]);
        } else {
            LineIntersection(level[k].data(), partner, out[k]);
        }
    }
}

} // namespace

// Grows or shrinks by a rectangle, first along the rows, then across them. Each direction has its
// own sign, so one can grow while the other shrinks.
void CRegion::Inflate(int dx, int dy)
{
    if (IsEmpty() || (dx == 0 && dy == 0)) {
        return;
    }
    int rowTop = 0;
    CRows rows;
    if (dx != 0) {
        GetRows(rowTop, rows);
        CLine grown;
        for (CLine& line : rows) {
            grown.clear();
            for (size_t i = 0; line[i] != Image::RLE_END; i += 2) {
                const int64_t start = int64_t(line[i]) - dx;
                const int64_t end = int64_t(line[i + 1]) + dx;
                // With dx = -3 a run 10, 20 becomes 13, 17, and runs up to 6 wide disappear. With
                // dx = 3 it becomes 7, 23 and may reach its neighbour, hence AppendRun. All starts
                // move equally, so their order holds.
                if (start < end) {
                    Require(InRange(start, end), 510);
                    AppendRun(grown, static_cast<int>(start), static_cast<int>(end));
                }
            }
            Terminate(grown);
            line.swap(grown);
        }
        SetRows(rowTop, rows);
        if (IsEmpty() || dy == 0) {
            return;
        }
    }
    // Widened before negation, since the negative of the lowest int does not fit in an int.
    const int64_t d = dy > 0 ? dy : -int64_t(dy);
    const int64_t window = 2 * d + 1;
    // Read again because SetRows may have trimmed rows emptied by the horizontal step, which moves
    // rowTop.
    GetRows(rowTop, rows);
    if (dy > 0) {
        // Row rowTop - d + j is the union of rows rowTop - 2d + j .. rowTop + j: with 2d empty rows above,
        // that window starts at index j.
        CheckRowCount(int64_t(rows.size()) + 2 * d);
        Require(int64_t(rowTop) - d >= INT32_MIN && int64_t(rowTop) + int64_t(rows.size()) + d <= INT32_MAX, 511);
        CLine empty;
        Terminate(empty);
        // Three rows from 10 with d = 2 become seven, stored from row 8, so the result covers rows
        // 8 to 14.
        CRows padded(static_cast<size_t>(2 * d), empty);
        padded.insert(padded.end(), rows.begin(), rows.end());
        CRows result;
        SlidingCombine(padded, window, true, result);
        SetRows(static_cast<int>(rowTop - d), result);
    } else {
        // A row survives only if d rows exist on both sides of it, so a region with fewer rows
        // than the window vanishes.
        if (int64_t(rows.size()) < window) {
            Clear();
            return;
        }
        CRows out;
        SlidingCombine(rows, window, false, out); // out[k] covers rows k .. k + 2d, centred on k + d
        // The last 2d windows run past the final row and are dropped. Five rows with dy = -2 leave
        // one, at rowTop + 2.
        CRows result(rows.size() - static_cast<size_t>(2 * d));
        for (size_t k = 0; k < result.size(); ++k) {
            result[k].swap(out[k]);
        }
        SetRows(static_cast<int>(rowTop + d), result);
    }
}

// Labels the background runs inside the bounds, joins those connected from row to row, and fills
// the components that never reach the edge of the bounds.
void CRegion::FillHoles()
{
    if (IsEmpty()) {
        return;
    }
    struct CRun {
        int Start, End;
        size_t Label;
    };
    const int left = bounds.left, right = bounds.right;
    int rowTop = 0;
    CRows rows;
    GetRows(rowTop, rows);
    std::vector<std::vector<CRun>> background(rows.size());
    std::vector<size_t> parent;
    std::vector<uint8_t> touches;
    // Finds the root label of a component and shortens the path on the way, so later lookups take
    // fewer steps.
    auto find = [&parent](size_t a) {
        while (parent[a] != a) {
            parent[a] = parent[parent[a]];
            a = parent[a];
        }
        return a;
    };
    for (size_t y = 0; y < rows.size(); ++y) {
        int x = left;
        const CLine& line = rows[y];
        for (size_t i = 0;; i += 2) {
            // The background lies between the runs; the terminator stands for a last gap that ends
            // at the right bound. With bounds 0 to 10 and runs 0, 3 and 7, 10 the gap is 3 to 7.
            const int end = line[i] == Image::RLE_END ? right : line[i];
            if (x < end) {
                const size_t label = parent.size();
                parent.push_back(label);
                // A gap on the border of the bounds is open to the outside and so is no hole.
                touches.push_back(y == 0 || y + 1 == rows.size() || x == left || end == right ? 1 : 0);
                background[y].push_back(CRun{x, end, label});
            }
            if (line[i] == Image::RLE_END) {
                break;
            }
            x = line[i + 1];
        }
        if (y == 0) {
            continue;
        }
        // Background runs of neighbouring rows that share a column are one component.
        const std::vector<CRun>& above = background[y - 1];
        const std::vector<CRun>& here = background[y];
        size_t a = 0;
        for (const CRun& run : here) {
            // Both lists run from left to right, so a run above that ends before this one cannot
            // meet a later one either. Ends are exclusive: runs that touch only at a corner stay
            // separate.
            while (a < above.size() && above[a].End <= run.Start) {
                ++a;
            }
            // Uses its own index, since the last run above may also overlap the next run in this
            // row.
            for (size_t b = a; b < above.size() && above[b].Start < run.End; ++b) {
                const size_t ra = find(above[b].Label), rb = find(run.Label);
                if (ra != rb) {
                    parent[ra] = rb;
                    // The flag has to move to the new root, because only the root's flag is read
                    // later.
                    touches[rb] = touches[rb] | touches[ra];
                }
            }
        }
    }
    // Needs a second pass: a gap that looks closed in its own row may be joined to the outside by
    // a row further down.
    CLine filled;
    for (size_t y = 0; y < rows.size(); ++y) {
        CLine holes;
        for (const CRun& run : background[y]) {
            if (!touches[find(run.Label)]) {
                AppendRun(holes, run.Start, run.End);
            }
        }
        if (holes.empty()) {
            continue;
        }
        Terminate(holes);
        LineUnion(rows[y].data(), holes.data(), filled);
        rows[y].swap(filled);
    }
    SetRows(rowTop, rows);
}

// Stores the top row, the row count and, for each row, the number of runs and their words. A
// rectangle is written as rows too, so it is bound by the row limit and comes back in row form.
void CRegion::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        int rowTop = 0;
        CRows rows;
        GetRows(rowTop, rows);
        archive << int32_t(rowTop) << int32_t(rows.size());
        for (const CLine& line : rows) {
            // Two words per run plus two for the terminator: a line of 6 words holds 6 / 2 - 1 = 2
            // runs. The terminator is not written; loading appends it again.
            archive.WriteSmallValue(static_cast<int>(line.size() / 2 - 1));
            archive.Write(line.data(), static_cast<int>((line.size() - 2) * sizeof(int16_t)));
        }
        return;
    }
    int32_t rowTop = 0, count = 0;
    archive >> rowTop >> count;
    if (count < 0 || int64_t(rowTop) + count - 1 > INT32_MAX) {
        BadArchive(archive);
    }
    CRows rows;
    for (int32_t i = 0; i < count; ++i) {
        const int runs = archive.ReadSmallValue();
        // The run words increase strictly within 65535 possible values, so 32767 runs, or 65534
        // words, are the most a row can hold.
        if (runs < 0 || runs > highestX) {
            BadArchive(archive);
        }
        CLine line(2 * static_cast<size_t>(runs));
        archive.Read(line.data(), static_cast<int>(line.size() * sizeof(int16_t)));
        Terminate(line);
        // Requires the parsed length to match the whole line, so a terminator value among the
        // stored words is rejected as well as unordered or out-of-range runs.
        if (ParseLine(line.data(), line.size(), lowestX, highestX) != line.size()) {
            BadArchive(archive);
        }
        // Rows are added as they are read rather than allocated from count, so a large count does
        // not reserve memory ahead of the data.
        rows.push_back(std::move(line));
    }
    SetRows(rowTop, rows);
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(Region, Gesso::CRegion)
