// The denoise pyramid: line and plane halving and doubling with dithered rounding, the decomposition and the
// detail band of a level.
#include "pyramiddecomposition.h"
#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <loamobj/errors.h>
#include "denoiselookuptables.h"

namespace Image {

namespace {

// Halves and doubles 8-bit planes in place with small integer filters, where table offsets take
// the place of a fixed rounding constant. PyramidReduce filters rows and then columns, and
// PyramidExpand goes the other way round. CPyramidDecomposition points at the caller's bytes for
// level 0 and copies each coarser level out of one work plane that is reduced again and again.
// GetPyramidDetailBand expands a half-size plane and subtracts it from a level. Lines and columns
// draw their sequence starts from one shared table object, so changing the number or order of
// draws can change the output.
constexpr int offsetMask = CDenoiseLookupTables::OffsetTableSize - 1;

// count consecutive offsets from index; a line longer than the table wraps to its start.
const uint8_t* OffsetRun(const uint8_t* table, int index, int count, std::vector<uint8_t>& spill)
{
    // The usual case hands out a pointer into the table without copying. Otherwise the result
    // points into spill, which must therefore outlive its use.
    if (index + count <= CDenoiseLookupTables::OffsetTableSize) {
        return table + index;
    }
    spill.resize(count);
    for (int i = 0; i < count; ++i) {
        // The mask wraps correctly only while the table size is a power of two. Starting 3 entries
        // before the end, a count of 8 takes the last 3 entries and then entries 0 to 4.
        spill[i] = table[(index + i) & offsetMask];
    }
    return spill.data();
}

inline __m128i Widen8(const uint8_t* p)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

inline __m128i Load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// s[-2] .. s[2 * count + 3] readable: the centre of output k is s[2k]. Eight outputs a step: the 16-bit lanes of
// the line from s[2k - 2], s[2k] and s[2k + 2] hold the even samples low and the odd ones high.
void ReduceSamples(const uint8_t* s, uint8_t* out, int count, const uint8_t* r)
{
    // The weights 1, 8, 14, 8, 1 add up to 32, hence the shift by 5. A flat line of 100 sums to
    // 3200, and offsets from 0 to 31 leave the result at 100.
    const __m128i low = _mm_set1_epi16(0xFF);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m128i a = Load16(s + 2 * k - 2), b = Load16(s + 2 * k), c = Load16(s + 2 * k + 2);
        const __m128i odd = _mm_add_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        const __m128i centre = _mm_and_si128(b, low);
        __m128i sum = _mm_add_epi16(_mm_and_si128(a, low), _mm_and_si128(c, low));
        sum = _mm_add_epi16(sum, _mm_slli_epi16(odd, 3));
        // 14 times the centre is formed as 16 times less 2 times, which avoids a multiplication;
        // at most 16 * 255 = 4080, it fits the lane.
        sum = _mm_add_epi16(sum, _mm_sub_epi16(_mm_slli_epi16(centre, 4), _mm_add_epi16(centre, centre)));
        sum = _mm_srli_epi16(_mm_add_epi16(sum, Widen8(r + k)), 5);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(sum, sum));
    }
    for (; k < count; ++k) {
        const uint8_t* c = s + 2 * k;
        // The same formula for the outputs left over, so the result does not depend on where the
        // vector loop stops.
        out[k] = static_cast<uint8_t>((c[-2] + 8 * (c[-1] + c[1]) + 14 * c[0] + c[2] + r[k]) >> 5);
    }
}

// s[-1] .. s[m]: outputs 2j and 2j + 1 from s[j - 1], s[j], s[j + 1]; eight j a step, written interleaved.
void ExpandSamples(const uint8_t* s, uint8_t* out, int m, const uint8_t* r)
{
    // Even outputs weigh 1, 14, 1 and odd ones 8, 8. Both add up to 16, hence the shifts by 4.
    const __m128i low = _mm_set1_epi16(0xFF);
    int j = 0;
    for (; j + 8 <= m; j += 8) {
        const __m128i before = Widen8(s + j - 1), centre = Widen8(s + j), after = Widen8(s + j + 1);
        const __m128i offsets = Load16(r + 2 * j);
        __m128i even = _mm_add_epi16(_mm_add_epi16(before, after), _mm_sub_epi16(_mm_slli_epi16(centre, 4), _mm_add_epi16(centre, centre)));
        even = _mm_srli_epi16(_mm_add_epi16(even, _mm_and_si128(offsets, low)), 4);
        const __m128i odd = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(_mm_add_epi16(centre, after), 3), _mm_srli_epi16(offsets, 8)), 4);
        // Nothing saturates here, so each result must fit in a byte or it would spill into its
        // neighbour. Offsets up to 15 ensure that: (16 * 255 + 15) >> 4 is 255.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), _mm_or_si128(even, _mm_slli_epi16(odd, 8)));
    }
    for (; j < m; ++j) {
        out[2 * j] = static_cast<uint8_t>((s[j - 1] + 14 * s[j] + s[j + 1] + r[2 * j]) >> 4);
        out[2 * j + 1] = static_cast<uint8_t>((8 * (s[j] + s[j + 1]) + r[2 * j + 1]) >> 4);
    }
}

// Sixteen columns a step of the column passes, in 16-bit lanes.
inline void ColumnReduce16(const uint8_t* const r[5], const uint8_t* offsets, uint8_t* out, int x)
{
    // The weights of ReduceSamples applied down five rows. The bytes are widened in two halves of
    // eight, because the sums need 16 bits.
    const __m128i zero = _mm_setzero_si128();
    __m128i v[5];
    for (int t = 0; t < 5; ++t) {
        v[t] = Load16(r[t] + x);
    }
    __m128i result[2];
    for (int half = 0; half < 2; ++half) {
        __m128i w[5];
        for (int t = 0; t < 5; ++t) {
            w[t] = half == 0 ? _mm_unpacklo_epi8(v[t], zero) : _mm_unpackhi_epi8(v[t], zero);
        }
        const __m128i off = half == 0 ? _mm_unpacklo_epi8(Load16(offsets + x), zero) : _mm_unpackhi_epi8(Load16(offsets + x), zero);
        __m128i sum = _mm_add_epi16(_mm_add_epi16(w[0], w[4]), _mm_slli_epi16(_mm_add_epi16(w[1], w[3]), 3));
        sum = _mm_add_epi16(sum, _mm_sub_epi16(_mm_slli_epi16(w[2], 4), _mm_add_epi16(w[2], w[2])));
        result[half] = _mm_srli_epi16(_mm_add_epi16(sum, off), 5);
    }
    // Packing puts the two halves back in column order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(result[0], result[1]));
}

inline void ColumnExpand16(const uint8_t* prev, const uint8_t* cur, const uint8_t* next, const uint8_t* offEven,
    const uint8_t* offOdd, uint8_t* even, uint8_t* odd, int x)
{
    // The weights of ExpandSamples applied down three rows: the even row uses prev, cur and next,
    // the odd row only cur and next.
    const __m128i zero = _mm_setzero_si128();
    const __m128i p = Load16(prev + x), c = Load16(cur + x), n = Load16(next + x);
    const __m128i oe = Load16(offEven + x), oo = Load16(offOdd + x);
    __m128i e[2], o[2];
    for (int half = 0; half < 2; ++half) {
        auto widen = [&](__m128i v) { return half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero); };
        const __m128i pw = widen(p), cw = widen(c), nw = widen(n);
        const __m128i fourteen = _mm_sub_epi16(_mm_slli_epi16(cw, 4), _mm_add_epi16(cw, cw));
        e[half] = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(pw, nw), fourteen), widen(oe)), 4);
        o[half] = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(_mm_add_epi16(cw, nw), 3), widen(oo)), 4);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(even + x), _mm_packus_epi16(e[0], e[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(odd + x), _mm_packus_epi16(o[0], o[1]));
}

// The offsets of 16 consecutive rows of the column passes: rows[r * n + x] = table[(starts[x] + first + r) & mask]
// for r < 16, x < n. Each column's 16 entries are one load (the tables repeat their first entries past their
// end), and 16 columns are turned into rows at a time by four rounds of interleaving rows k and k + 8, each
// of which rotates the bits of the (row, column) index by one.
void OffsetRows(const uint8_t* table, const int* starts, int first, int n, uint8_t* rows)
{
    static_assert(CDenoiseLookupTables::OffsetRunSlack >= 16, "a run of 16 offsets is one load");
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        __m128i a[16], b[16];
        for (int c = 0; c < 16; ++c) {
            // Only the start is masked. A load that begins near the table's end runs on into the
            // repeated first entries.
            a[c] = Load16(table + ((starts[x + c] + first) & offsetMask));
        }
        // Each pass holds two of the four rounds, from a to b and back. Four one-bit rotations
        // swap the halves of the 8-bit index, so the byte at row 1, column 2 (0x12) ends at row 2,
        // column 1 (0x21).
        for (int round = 0; round < 2; ++round) {
            for (int k = 0; k < 8; ++k) {
                b[2 * k] = _mm_unpacklo_epi8(a[k], a[k + 8]);
                b[2 * k + 1] = _mm_unpackhi_epi8(a[k], a[k + 8]);
            }
            for (int k = 0; k < 8; ++k) {
                a[2 * k] = _mm_unpacklo_epi8(b[k], b[k + 8]);
                a[2 * k + 1] = _mm_unpackhi_epi8(b[k], b[k + 8]);
            }
        }
        for (int r = 0; r < 16; ++r) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + static_cast<size_t>(r) * n + x), a[r]);
        }
    }
    // Fewer than 16 columns remain, so entries are taken singly and each index is masked.
    for (; x < n; ++x) {
        for (int r = 0; r < 16; ++r) {
            rows[static_cast<size_t>(r) * n + x] = table[(starts[x] + first + r) & offsetMask];
        }
    }
}

// The mirror without repeating the edge sample, clamped to the line where it is too short to mirror.
int MirrorIndex(int i, int n)
{
    // With n = 8, -2 becomes 2, 8 becomes 6 and 9 becomes 5. With n = 1 every index ends up at 0
    // through the clamp.
    if (i < 0) {
        i = -i;
    } else if (i >= n) {
        i = 2 * n - 2 - i;
    }
    return std::min(std::max(i, 0), n - 1);
}

} // namespace

// Halves one line in place, leaving (length + 1) / 2 samples at its start. temp holds the copy
// that is read, two border samples on either side and some room for vector loads past the end;
// PyramidReduce provides length + 8 bytes.
void ReduceLine(uint8_t* plane, uint8_t* temp, int offset, int length)
{
    const int n = length;
    if (n <= 0) {
        return;
    }
    uint8_t* s = temp + 2;
    std::memcpy(s, plane + offset, n);
    s[-2] = s[MirrorIndex(-2, n)];
    s[-1] = s[MirrorIndex(-1, n)];
    s[n] = s[MirrorIndex(n, n)];
    s[n + 1] = s[MirrorIndex(n + 1, n)];
    CDenoiseLookupTables& tables = CDenoiseLookupTables::Instance();
    const int index = tables.StartRandomSequence();
    // An odd length yields one output more than length / 2; PyramidReduce does not use that extra
    // one.
    const int count = (n + 1) / 2;
    std::vector<uint8_t> spill;
    ReduceSamples(s, plane + offset, count, OffsetRun(tables.Offsets32(), index, count, spill));
}

// Doubles the first length / 2 samples of a line in place. temp needs two bytes more than that for
// the borders, and with an odd length the last byte is left as it was.
void ExpandLine(uint8_t* plane, uint8_t* temp, int offset, int length)
{
    const int m = length / 2;
    if (m <= 0) {
        return;
    }
    uint8_t* s = temp + 1;
    std::memcpy(s, plane + offset, m);
    // The ends differ because sample j sits at output 2j. Position -2 mirrors about 0 to sample 1,
    // while position 2m mirrors about the last output, 2m - 1, to sample m - 1.
    s[-1] = s[std::min(1, m - 1)];
    s[m] = s[m - 1];
    CDenoiseLookupTables& tables = CDenoiseLookupTables::Instance();
    const int index = tables.StartRandomSequence();
    std::vector<uint8_t> spill;
    ExpandSamples(s, plane + offset, m, OffsetRun(tables.Offsets16(), index, 2 * m, spill));
}

// Leaves the reduced plane packed at the start of the buffer, with rows of width / 2 bytes and no
// gaps. A plane with a side below 2 is not changed.
void PyramidReduce(uint8_t* plane, int width, int height)
{
    if (width < 2 || height < 2) {
        return;
    }
    CDenoiseLookupTables& tables = CDenoiseLookupTables::Instance();
    std::vector<uint8_t> line(std::max(width, height) + 8);
    for (int y = 0; y < height; ++y) {
        // The halved rows still lie width bytes apart; the column pass packs them.
        ReduceLine(plane, line.data(), y * width, width);
    }
    // The columns go down all at once, row by row, each with the start of its own sequence; the first two
    // output rows lie over row 0, which the second still reads, so they are written after it.
    const int half = width / 2;
    const int rows = height / 2;
    std::vector<int> starts(half);
    for (int x = 0; x < half; ++x) {
        starts[x] = tables.StartRandomSequence();
    }
    const uint8_t* t32 = tables.Offsets32();
    std::vector<uint8_t> first(2 * half);
    std::vector<uint8_t> offsetRows(16 * static_cast<size_t>(half));
    for (int i = 0; i < rows; ++i) {
        const uint8_t* r[5];
        for (int t = 0; t < 5; ++t) {
            // For i = 0 the mirror picks rows 2, 1, 0, 1, 2.
            r[t] = plane + static_cast<size_t>(MirrorIndex(2 * i - 2 + t, height)) * width;
        }
        if (i % 16 == 0) {
            // One block covers 16 output rows, so that row i of column x uses the entry at
            // starts[x] + i.
            OffsetRows(t32, starts.data(), i, half, offsetRows.data());
        }
        const uint8_t* offsets = offsetRows.data() + static_cast<size_t>(i % 16) * half;
        // From i = 2 on the output ends before the first row still read: with width 64, i = 2
        // writes bytes 64 to 95 and reads from byte 128.
        uint8_t* out = i < 2 ? first.data() + i * half : plane + static_cast<size_t>(i) * half;
        int x = 0;
        for (; x + 16 <= half; x += 16) {
            ColumnReduce16(r, offsets, out, x);
        }
        for (; x < half; ++x) {
            out[x] = static_cast<uint8_t>(
                (r[0][x] + 8 * (r[1][x] + r[3][x]) + 14 * r[2][x] + r[4][x] + offsets[x]) >> 5);
        }
        // Both held rows are copied once row 1 is done, or row 0 when it is the only one.
        if (i == 1 || (i == 0 && rows == 1)) {
            std::memcpy(plane, first.data(), static_cast<size_t>(std::min(rows, 2)) * half);
        }
    }
}

// Takes a packed plane of width / 2 by height / 2 at the start of the buffer and spreads it to
// full size. With an odd side, the last column or row is not written.
void PyramidExpand(uint8_t* plane, int width, int height)
{
    const int half = width / 2;
    const int m = height / 2;
    if (half < 1 || m < 1) {
        return;
    }
    CDenoiseLookupTables& tables = CDenoiseLookupTables::Instance();
    std::vector<int> starts(half);
    for (int x = 0; x < half; ++x) {
        starts[x] = tables.StartRandomSequence();
    }
    // Columns from the bottom up, so that no packed row is overwritten before it is read.
    const uint8_t* t16 = tables.Offsets16();
    // The results wait here because at j = 0 the even row lands on the packed row that the odd one
    // still needs.
    std::vector<uint8_t> even(half), odd(half);
    // Offset rows 2j and 2j + 1 of eight j at a time.
    std::vector<uint8_t> offsetRows(16 * static_cast<size_t>(half));
    for (int j = m - 1; j >= 0; --j) {
        // The borders follow ExpandLine: mirrored at the top, repeated at the bottom.
        const uint8_t* prev = plane + static_cast<size_t>(j == 0 ? std::min(1, m - 1) : j - 1) * half;
        const uint8_t* cur = plane + static_cast<size_t>(j) * half;
        const uint8_t* next = plane + static_cast<size_t>(j + 1 < m ? j + 1 : m - 1) * half;
        // Running downwards, a block is entered at its last j, or at m - 1 if that lies inside it.
        // For j = 12 the block starts at offset row 16, and row 8 within it is offset row 24,
        // which is 2j.
        if (j == m - 1 || j % 8 == 7) {
            OffsetRows(t16, starts.data(), 2 * (j / 8 * 8), half, offsetRows.data());
        }
        const uint8_t* offEven = offsetRows.data() + static_cast<size_t>(2 * (j % 8)) * half;
        const uint8_t* offOdd = offEven + half;
        int x = 0;
        for (; x + 16 <= half; x += 16) {
            ColumnExpand16(prev, cur, next, offEven, offOdd, even.data(), odd.data(), x);
        }
        for (; x < half; ++x) {
            even[x] = static_cast<uint8_t>((prev[x] + 14 * cur[x] + next[x] + offEven[x]) >> 4);
            odd[x] = static_cast<uint8_t>((8 * (cur[x] + next[x]) + offOdd[x]) >> 4);
        }
        std::memcpy(plane + static_cast<size_t>(2 * j) * width, even.data(), half);
        std::memcpy(plane + static_cast<size_t>(2 * j + 1) * width, odd.data(), half);
    }
    std::vector<uint8_t> line(half + 2);
    // Rows can be doubled only now, since until here the column pass still reads packed rows from
    // the same buffer.
    for (int y = 0; y < 2 * m; ++y) {
        ExpandLine(plane, line.data(), y * width, width);
    }
}

CPyramidLevel::CPyramidLevel(const uint8_t* source, int width, int height) :
    Width(width), Height(height), Owned(source, source + static_cast<size_t>(width) * height)
{
    Bytes = Owned.data();
}

// Level 0 is not copied, so source must stay valid as long as that level is read. A workBuffer
// passed in is kept by pointer and must live on too.
void CPyramidDecomposition::Build(int count, const uint8_t* source, int width, int height,
    std::vector<uint8_t>* workBuffer)
{
    // The level copies' storage serves the next decomposition, coarsest last, so that strip after strip
    // allocates nothing.
    for (int i = levels.Size() - 1; i >= 0; --i) {
        // Going from coarsest to finest leaves the largest storage at the back of spare, where
        // Decompose takes it first, for level 1.
        spare.push_back(std::move(levels[i]->Owned));
    }
    levels.DeleteAll();
    level0.Width = width;
    level0.Height = height;
    level0.Bytes = source;
    work = workBuffer != nullptr ? workBuffer : &ownWork;
    Decompose(count);
}

void CPyramidDecomposition::Decompose(int count)
{
    // The count includes level 0; anything below 1 gives level 0 alone.
    levelCount = std::max(count, 1);
    int w = level0.Width;
    int h = level0.Height;
    const size_t size = static_cast<size_t>(w) * h;
    if (work->size() < size) {
        work->resize(size);
    }
    // A source already in the work plane needs no copy, but level 0 then shows that plane as the
    // reductions overwrite it.
    if (work->data() != level0.Bytes && size > 0) {
        std::memcpy(work->data(), level0.Bytes, size);
    }
    for (int i = 1; i < levelCount; ++i) {
        PyramidReduce(work->data(), w, h);
        w /= 2;
        h /= 2;
        CPyramidLevel* level = new CPyramidLevel();
        if (!spare.empty()) {
            level->Owned = std::move(spare.back());
            spare.pop_back();
        }
        level->Width = w;
        level->Height = h;
        // The copy is needed because the next round reduces the same work plane. After the last
        // round that plane still starts with the coarsest level.
        level->Owned.assign(work->data(), work->data() + static_cast<size_t>(w) * h);
        // Taken after assign, which may move the storage.
        level->Bytes = level->Owned.data();
        levels.Add(level);
    }
}

const CPyramidLevel& CPyramidDecomposition::Level(int index) const
{
    if (index == 0) {
        return level0;
    }
    // levels holds only the reduced copies, so level 1 is its element 0.
    return *levels[index < 0 ? index : index - 1];
}

// On entry work must hold the plane to compare with, packed at half the size of level k. On return
// it holds that plane expanded to the level's size.
void GetPyramidDetailBand(const CPyramidDecomposition& pyramid, std::vector<uint8_t>& band, int k,
    std::vector<uint8_t>& work)
{
    const CPyramidLevel& level = pyramid.Level(k);
    const size_t size = static_cast<size_t>(level.Width) * level.Height;
    if (work.size() < size) {
        // work carries input, so a short one is reported rather than enlarged.
        LObj::GenerateInternalError("pyramiddecomposition", 134);
    }
    const CPyramidLevel& base = pyramid.Level(0);
    const size_t baseSize = static_cast<size_t>(base.Width) * base.Height;
    if (band.size() < baseSize) {
        // Sized for level 0, so one buffer serves every level; bytes past the level's own size are
        // left alone.
        band.resize(baseSize);
    }
    PyramidExpand(work.data(), level.Width, level.Height);
    const uint8_t* bytes = level.Bytes;
    const uint8_t* expanded = work.data();
    uint8_t* out = band.data();
    size_t i = 0;
    const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(127);
    for (; i + 16 <= size; i += 16) {
        const __m128i a = Load16(bytes + i), b = Load16(expanded + i);
        // Equal bytes give 127, and 120 against 110 gives 137. Differences below -127 or above 128
        // are cut off at 0 and 255 by the packing, as the scalar loop does with min and max.
        const __m128i lo = _mm_add_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)), bias);
        const __m128i hi = _mm_add_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)), bias);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < size; ++i) {
        out[i] = static_cast<uint8_t>(std::min(std::max(bytes[i] - expanded[i] + 127, 0), 255));
    }
}

} // namespace Image
