// Bitonal image blocks and the operations on whole bitonal images.
#include "rle/rleimage.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <loamobj/errors.h>
#include <loamobj/memory.h>

namespace {

// Room for Inline entries in the caller's frame; the heap only beyond that.
template <class T, int Inline> class CLocalBuffer {
public:
    // Handles bitonal images as runs of black columns, without unpacking pixels. Each run and each
    // line end takes one 32-bit word, and a line is reached by skipping those before it.
    // Transposition first counts the runs of each column, then sizes the block and writes them;
    // both passes walk the same changed intervals, so the counts match what is written.
    // Combination feeds line pairs to an operation. Both build a new block and assign it last, so
    // the result handle may also be a source.
    explicit CLocalBuffer(int size)
    {
        if (size > Inline) {
            heap.reset(new T[size]);
            items = heap.get();
        }
    }
    // items may point into this very object, so a copied pointer would refer to the source's
    // array.
    CLocalBuffer(const CLocalBuffer&) = delete;
    CLocalBuffer& operator=(const CLocalBuffer&) = delete;
    T* Ptr() { return items; }

private:
    T local[Inline];
    std::unique_ptr<T[]> heap;
    T* items = local;
};

// The counts need width + 1 entries, so at width 256 they go to the heap while the 256 cursors
// still fit inline.
const int TransposeInlineEntries = 256;

// Calls onInterval(y, a, b) for every column interval [a, b) whose pixels differ between line y - 1
// and line y, for the boundaries y = 0 ... height, with white lines above and below the image.
// Merging the two coordinate lists and taking them in pairs gives exactly those intervals.
template <class F> void ForEachChangedInterval(const int16_t* firstLine, int height, F onInterval)
{
    const int16_t* above = RLE_EMPTY_LINE;
    const int16_t* line = firstLine;
    // One more boundary than there are lines: the last one closes runs that reach the bottom line.
    for (int y = 0; y <= height; ++y) {
        const int16_t* below = y < height ? line : RLE_EMPTY_LINE;
        const int16_t* a = above;
        const int16_t* b = below;
        for (;;) {
            int low;
            if (*a <= *b) {
                // The smaller coordinate is the terminator only when both lists are used up.
                // Neither pointer moves past its 32767, so the -1 behind it is not compared.
                if (*a == Image::RLE_END) {
                    break;
                }
                low = *a++;
            } else {
                low = *b++;
            }
            // Both lists hold an even count, so a partner below the terminator remains.
            const int high = *a <= *b ? *a++ : *b++;
            // A coordinate shared by both lines can pair with itself: [2, 5) above [2, 7) merges
            // to 2, 2, 5, 7, where the empty [2, 2) drops out and [5, 7) is the change.
            if (low < high) {
                onInterval(y, low, high);
            }
        }
        above = below;
        // b has stopped on this line's terminator, so the next line begins one pair further on.
        line = b + 2;
    }
}

} // namespace

CRLEImageData::CRLEImageData(int capacity) : capacity(capacity)
{
}

CRLEImageData* CRLEImageData::Create(int capacity)
{
    // Two words more than the capacity, for the leading terminator and the guard: capacity 3 takes
    // 5 words, with the guard at index 4.
    const size_t words = static_cast<size_t>(std::max(capacity, 0)) + 2;
    void* memory = LObj::doAlloc(sizeof(CRLEImageData) + words * sizeof(uint32_t));
    CRLEImageData* block = ::new (memory) CRLEImageData(capacity);
    // Only the two framing words are written here. The lines are the caller's to fill, and the
    // size stays 0 x 0 until SetSize.
    block->Words()[0] = RLE_TERMINATOR_WORD;
    block->Words()[words - 1] = GuardWord;
    return block;
}

CRLEImageData* CRLEImageData::Clone(const CRLEImageData* source)
{
    CRLEImageData* block = Create(source->capacity);
    block->SetSize(source->width, source->height);
    // Starts behind the leading terminator, which Create has already written along with the guard.
    std::memcpy(block->Words() + 1, source->Words() + 1, static_cast<size_t>(source->capacity) * sizeof(uint32_t));
    return block;
}

int CRLEImage::GetUsedWordCount() const
{
    if (data.IsNull()) {
        return 0;
    }
    const int16_t* lines = data->GetLines();
    const int16_t* line = lines;
    for (int y = data->GetHeight(); y > 0; --y) {
        line = RLESkipLine(line);
    }
    // The distance is in 16-bit coordinates, two to a word: a line with one run followed by an
    // empty line spans 6 coordinates, or 3 words.
    return static_cast<int>(line - lines) / 2;
}

void CountColumnRuns(const int16_t* firstLine, int* counts, int width, int height)
{
    // The extra entry at width takes the decrement of intervals that end at the right edge.
    std::fill(counts, counts + width + 1, 0);
    ForEachChangedInterval(firstLine, height, [counts](int, int a, int b) {
        ++counts[a];
        --counts[b];
    });
    // The running sum of the marks is the number of colour changes down a column, two for each
    // vertical run. A block over columns 1 and 2 of a width of 4 leaves the marks 0, 2, 0, -2, so
    // the sums 0, 2, 2, 0 give the counts 0, 1, 1, 0.
    int changes = 0;
    for (int x = 0; x < width; ++x) {
        changes += counts[x];
        counts[x] = changes / 2;
    }
}

void TransposeRLELines(const int16_t* firstLine, int16_t** cursors, int width, int height)
{
    // Boundaries arrive from top to bottom, so each column receives its rows in ascending order,
    // alternately a run's start and its end. The white line below the image guarantees that the
    // last run is closed.
    ForEachChangedInterval(firstLine, height, [cursors](int y, int a, int b) {
        const int16_t row = static_cast<int16_t>(y);
        for (int x = a; x < b; ++x) {
            *cursors[x]++ = row;
        }
    });
    // Only now does each cursor stand behind its column's last run.
    for (int x = 0; x < width; ++x) {
        cursors[x] = RLEWriteTerminator(cursors[x]);
    }
}

void CRLEImage::Transpose(const CRLEImage& source, CRLEImage& result)
{
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const int16_t* lines = source.GetLines();

    CLocalBuffer<int, TransposeInlineEntries> counts(width + 1);
    CountColumnRuns(lines, counts.Ptr(), width, height);
    int capacity = 0;
    for (int x = 0; x < width; ++x) {
        // One word more than the runs, for the line's terminator; a column without black needs it
        // too.
        capacity += counts.Ptr()[x] + 1;
    }

    CRLEImage transposed(CRLEImageData::Create(capacity));
    CLocalBuffer<int16_t*, TransposeInlineEntries> cursors(width);
    int16_t* cursor = transposed.GetLines();
    for (int x = 0; x < width; ++x) {
        cursors.Ptr()[x] = cursor;
        // Each column gets exactly its own stretch, in coordinates: the counts 0, 1, 1, 0 put the
        // cursors at 0, 2, 6 and 10 in a block of 6 words.
        cursor += 2 * (counts.Ptr()[x] + 1);
    }
    TransposeRLELines(lines, cursors.Ptr(), width, height);
    transposed.GetData()->SetSize(height, width);
    result = transposed;
}

bool CRLEImage::IsValid() const
{
    if (data.IsNull()) {
        return true;
    }
    const CRLEImageData* block = data.Ptr();
    const int capacity = block->GetCapacity();
    // The guard is found through the capacity, so a negative one must not be followed.
    if (capacity < 0) {
        return false;
    }
    if (block->GetLeadingWord() != RLE_TERMINATOR_WORD || block->GetGuard() != CRLEImageData::GuardWord) {
        return false;
    }
    const int width = block->GetWidth();
    const int height = block->GetHeight();
    // Both sides stay below 32767, because transposition turns rows into coordinates and no
    // coordinate may equal the terminator.
    if (width < 1 || width >= Image::RLE_END || height < 1 || height >= Image::RLE_END) {
        return false;
    }
    // Even an empty line takes a terminator word, so fewer words than lines cannot be right.
    if (capacity < height || block->RefCount() < 1) {
        return false;
    }
    // Read word by word, so that the terminator is only recognised at a run start: a lone start
    // followed by 32767 is an unclosed run, not a line end.
    const int16_t* p = block->GetLines();
    const int16_t* end = p + 2 * static_cast<size_t>(capacity);
    for (int y = 0; y < height; ++y) {
        int previous = -1;
        for (;;) {
            // Tested before each word is read, so a missing terminator cannot lead the scan past
            // the capacity.
            if (p >= end) {
                return false;
            }
            const int start = p[0];
            const int stop = p[1];
            p += 2;
            if (start == Image::RLE_END) {
                if (stop != -1) {
                    return false;
                }
                break;
            }
            // Runs must be apart, not merely in order: after [2, 5) a run starting at 5 is
            // refused. The initial -1 admits a first run at 0 and refuses negative starts.
            if (start <= previous || stop <= start || stop > width) {
                return false;
            }
            previous = stop;
        }
    }
    return true;
}

void CombineRLEImages(CRLEImage& result, const CRLEImage& a, const CRLEImage& b, TRLELineOperation operation)
{
    if (a.IsEmpty() && b.IsEmpty()) {
        result.Release();
        return;
    }
    // Enough as long as the operation writes no more runs than its two lines hold together: lines
    // of 2 and 1 runs bring 3 + 2 words, and at most 3 runs and one terminator are written.
    // Nothing checks this during the writing.
    const int capacity = a.GetUsedWordCount() + b.GetUsedWordCount();
    if (capacity < 1) {
        LObj::GenerateInternalError("rleimage", 1420);
        return;
    }
    CRLEImage combined(CRLEImageData::Create(capacity));
    if (combined.IsEmpty()) {
        LObj::GenerateInternalError("rleimage", 1422);
        return;
    }
    const int heightA = a.IsEmpty() ? 0 : a.GetHeight();
    const int heightB = b.IsEmpty() ? 0 : b.GetHeight();
    const int widthA = a.IsEmpty() ? 0 : a.GetWidth();
    const int widthB = b.IsEmpty() ? 0 : b.GetWidth();
    const int16_t* lineA = a.IsEmpty() ? RLE_EMPTY_LINE : a.GetLines();
    const int16_t* lineB = b.IsEmpty() ? RLE_EMPTY_LINE : b.GetLines();
    int16_t* out = combined.GetLines();
    const int common = std::min(heightA, heightB);
    int y = 0;
    for (; y < common; ++y) {
        out = operation(lineA, lineB, out);
        lineA = RLESkipLine(lineA);
        lineB = RLESkipLine(lineB);
    }
    // Surplus lines still pass through the operation, not a plain copy: intersection empties them,
    // while union keeps them.
    for (; y < heightA; ++y) {
        out = operation(lineA, RLE_EMPTY_LINE, out);
        lineA = RLESkipLine(lineA);
    }
    for (; y < heightB; ++y) {
        out = operation(RLE_EMPTY_LINE, lineB, out);
        lineB = RLESkipLine(lineB);
    }
    combined.GetData()->SetSize(std::max(widthA, widthB), std::max(heightA, heightB));
    result = combined;
}

void CombineSameSizeRLEImages(CRLEImage& result, const CRLEImage& a, const CRLEImage& b,
    TRLELineOperation operation)
{
    // Two empty handles pass, and CombineRLEImages then releases the result.
    if (a.IsEmpty() != b.IsEmpty()) {
        LObj::GenerateInternalError("rleimage", 1465);
        return;
    }
    if (!a.IsEmpty()) {
        if (a.GetWidth() != b.GetWidth()) {
            LObj::GenerateInternalError("rleimage", 1466);
            return;
        }
        if (a.GetHeight() != b.GetHeight()) {
            LObj::GenerateInternalError("rleimage", 1467);
            return;
        }
    }
    CombineRLEImages(result, a, b, operation);
}

void IntersectRLEImages(CRLEImage& result, const CRLEImage& a, const CRLEImage& b)
{
    CombineSameSizeRLEImages(result, a, b, RLELineIntersection);
}

void UniteRLEImages(CRLEImage& result, const CRLEImage& a, const CRLEImage& b)
{
    CombineSameSizeRLEImages(result, a, b, RLELineUnion);
}
