// The zero-cross edge detector, registered as "Image.ZeroCrossEdgeDetector". A ring of 2n + 1 source rows
// moves down the image; every source row is read once.
#include "zerocrossedgedetector.h"
#include <emmintrin.h>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>
#include "frame/registration.h"
#include "izerocrossedgedetectorparams.h"
#include "toolset/bitonallinescratch.h"
#include "toolset/convertimageformatimpl.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

inline uint8_t Contrast(int a, int b) { return static_cast<uint8_t>(std::abs(a - b)); }

// Sixteen pixels from x as signed values around 128: negative below it, zero at it, positive above.
inline __m128i Signed(const uint8_t* row, int x)
{
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), _mm_set1_epi8(-128));
}

inline __m128i Load(const uint8_t* row, int x) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)); }

inline __m128i AbsoluteDifference(__m128i a, __m128i b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }

// The rule list on sixteen pixels from x at once. A row test and a column test each hold for a pixel below
// 128 with a neighbour above it, or for a pixel at 128 between neighbours on either side of it; the row's
// strength wins when both hold, as in the list. up and down are null when rows y - n or y + n are absent.
inline __m128i SixteenStrengths(const uint8_t* row, const uint8_t* up, const uint8_t* down, const uint8_t* top,
    const uint8_t* bottom, int x, int n, __m128i threshold)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = Signed(row, x);
    const __m128i l = Signed(row, x - 1);
    const __m128i r = Signed(row, x + 1);
    const __m128i below = _mm_cmplt_epi8(c, zero);
    const __m128i at = _mm_cmpeq_epi8(c, zero);
    const __m128i rowTest = _mm_or_si128(
        _mm_and_si128(below, _mm_or_si128(_mm_cmpgt_epi8(l, zero), _mm_cmpgt_epi8(r, zero))),
        _mm_and_si128(at, _mm_or_si128(_mm_and_si128(_mm_cmplt_epi8(l, zero), _mm_cmpgt_epi8(r, zero)),
                              _mm_and_si128(_mm_cmpgt_epi8(l, zero), _mm_cmplt_epi8(r, zero)))));
    const __m128i rowStrength = AbsoluteDifference(Load(row, x + n), Load(row, x - n));
    // s > t on unsigned bytes: s minus t saturated is not zero.
    const __m128i rowEdge = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_subs_epu8(rowStrength, threshold), zero), rowTest);
    __m128i strengths = _mm_and_si128(rowEdge, rowStrength);
    if (up != nullptr) {
        const __m128i u = Signed(up, x);
        const __m128i d = Signed(down, x);
        const __m128i columnTest = _mm_or_si128(
            _mm_and_si128(below, _mm_or_si128(_mm_cmpgt_epi8(u, zero), _mm_cmpgt_epi8(d, zero))),
            _mm_and_si128(at, _mm_or_si128(_mm_and_si128(_mm_cmplt_epi8(u, zero), _mm_cmpgt_epi8(d, zero)),
                                  _mm_and_si128(_mm_cmpgt_epi8(u, zero), _mm_cmplt_epi8(d, zero)))));
        const __m128i columnStrength = AbsoluteDifference(Load(top, x), Load(bottom, x));
        const __m128i columnEdge =
            _mm_andnot_si128(_mm_cmpeq_epi8(_mm_subs_epu8(columnStrength, threshold), zero), columnTest);
        strengths = _mm_or_si128(strengths, _mm_andnot_si128(rowEdge, _mm_and_si128(columnEdge, columnStrength)));
    }
    return strengths;
}

// Framework memory for the ring, given back on every exit.
class CRing {
public:
    explicit CRing(int size) :
        rows(static_cast<const uint8_t**>(LObj::doAlloc(static_cast<size_t>(size) * sizeof(const uint8_t*))))
    {
    }
    ~CRing() { LObj::doFree(rows); }
    CRing(const CRing&) = delete;
    CRing& operator=(const CRing&) = delete;
    const uint8_t** Get() const { return rows; }

private:
    const uint8_t** rows;
};

} // namespace

bool CZeroCrossEdgeDetector::IsZeroCrossingEdge(const CWindow& window, int x, int width, uint8_t t,
    uint8_t& strength)
{
    const int n = window.Distance;
    if (x < n || x >= width - n) {
        return false;
    }
    const uint8_t* row = window.Row(0);
    const uint8_t* top = window.Row(-n);
    const uint8_t* bottom = window.Row(n);
    const int c = row[x];
    // Each test that finds a crossing too weak hands on to the next one.
    if ((c < 128 && row[x + 1] > 128) || (row[x - 1] > 128 && c < 128)) {
        strength = Contrast(row[x + n], row[x - n]);
        if (strength > t) {
            return true;
        }
    }
    const bool column = top != nullptr && bottom != nullptr;
    if (column) {
        const int u = window.Row(-1)[x];
        const int d = window.Row(1)[x];
        if ((c < 128 && d > 128) || (u > 128 && c < 128)) {
            strength = Contrast(top[x], bottom[x]);
            if (strength > t) {
                return true;
            }
        }
    }
    if (c != 128) {
        return false;
    }
    if ((row[x - 1] < 128 && row[x + 1] > 128) || (row[x - 1] > 128 && row[x + 1] < 128)) {
        strength = Contrast(row[x + n], row[x - n]);
        if (strength > t) {
            return true;
        }
    }
    if (!column) {
        return false;
    }
    const int u = window.Row(-1)[x];
    const int d = window.Row(1)[x];
    if ((u < 128 && d > 128) || (u > 128 && d < 128)) {
        strength = Contrast(top[x], bottom[x]);
        if (strength > t) {
            return true;
        }
    }
    return false;
}

void CZeroCrossEdgeDetector::DetectRowScalar(const CWindow& window, int width, uint8_t threshold, uint8_t* out)
{
    uint8_t strength = 0;
    for (int x = 0; x < width; ++x) {
        out[x] = IsZeroCrossingEdge(window, x, width, threshold, strength) ? strength : 0;
    }
}

void CZeroCrossEdgeDetector::DetectRow(const CWindow& window, int width, uint8_t threshold, uint8_t* out)
{
    const int n = window.Distance;
    if (width < 2 * n + 16) {
        DetectRowScalar(window, width, threshold, out);
        return;
    }
    const bool column = window.Row(-n) != nullptr && window.Row(n) != nullptr;
    const uint8_t* row = window.Row(0);
    const uint8_t* up = column ? window.Row(-1) : nullptr;
    const uint8_t* down = column ? window.Row(1) : nullptr;
    const __m128i t = _mm_set1_epi8(static_cast<char>(threshold));
    std::memset(out, 0, static_cast<size_t>(n));
    std::memset(out + width - n, 0, static_cast<size_t>(n));
    // Steps of 16 inside [n, width - n), each reading x - n .. x + 15 + n; the last one overlaps.
    for (int x = n;; x += 16) {
        if (x > width - n - 16) {
            x = width - n - 16;
        }
        const __m128i s = SixteenStrengths(row, up, down, window.Row(-n), window.Row(n), x, n, t);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), s);
        if (x == width - n - 16) {
            break;
        }
    }
}

void CZeroCrossEdgeDetector::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("zerocrossedgedetector", 148);
    }
    AppendConverter(converters, this, image, params);
    const IZeroCrossEdgeDetectorParams* settings = CheckCast<IZeroCrossEdgeDetectorParams>(params);
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("zerocrossedgedetector", 153);
    }
    contrastThreshold = settings->GetContrastThreshold();
    distance = settings->GetDistance();
    outputMode = settings->GetOutputMode();
    // A distance loaded from an archive is not checked there; 0 would read outside the row.
    if (distance < 1 || distance > 49) {
        LObj::GenerateInternalError("zerocrossedgedetector", 160);
    }
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    width = CheckedPointer(info.Ptr())->GetWidth();
    height = info->GetHeight();
    if (width <= distance && height <= distance) {
        LObj::GenerateInternalError("zerocrossedgedetector", 166);
    }
    DetectEdges(result, image);
}

void CZeroCrossEdgeDetector::DetectEdges(LObj::CPtr<IImage>& result, const IImage* image)
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const bool gray = outputMode == 1;
    if (!gray && outputMode != 0 && outputMode != 2) {
        LObj::GenerateInternalError("zerocrossedgedetector", 177);
    }
    LObj::CPtr<IImage> target = gray ? services->CreateWritableGrayImage(info.Ptr(), 4)
                                     : services->CreateWritableBWImage(info.Ptr());
    LObj::CPtr<IGrayImageWriter> grayWriter;
    LObj::CPtr<IRLEImageWriter> bitonalWriter;
    if (gray) {
        GetGrayWriter(target.Ptr(), grayWriter);
    } else {
        GetRLEWriter(target.Ptr(), bitonalWriter);
    }
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(image);
    const int n = distance;
    const int size = 2 * n + 1;
    const CRing ring(size);
    const uint8_t** slots = ring.Get();
    // Slot of row r; rows outside the image are null.
    const auto slot = [&](int r) -> const uint8_t*& { return slots[((r % size) + size) % size]; };
    const auto take = [&](int r) {
        slot(r) = r < height ? reinterpret_cast<const uint8_t*>(reader->GetLine(r)) : nullptr;
    };
    for (int r = -n; r < n; ++r) {
        if (r < 0) {
            slot(r) = nullptr;
        } else {
            take(r);
        }
    }
    // The strengths of a bitonal row are scratch before they become runs.
    std::vector<uint8_t> scratch(gray ? 0 : static_cast<size_t>(width));
    const CBitonalLineScratch runs(gray ? 0 : 2 * static_cast<size_t>(MaxRLELineWords(width)));
    const uint8_t* window[2 * 49 + 1];
    for (int y = 0; y < height; ++y) {
        take(y + n);
        for (int k = 0; k < size; ++k) {
            window[k] = slot(y - n + k);
        }
        const CWindow rows = { window, n };
        if (gray) {
            DetectRow(rows, width, contrastThreshold, reinterpret_cast<uint8_t*>(grayWriter->GetLineBuffer(y)));
        } else {
            DetectRow(rows, width, contrastThreshold, scratch.data());
            const int16_t* end = EncodeInkRow(reinterpret_cast<const CGrayColor*>(scratch.data()), runs.Data(), width, 1);
            bitonalWriter->PutLine(y, runs.Data(), static_cast<int>(end - runs.Data()));
        }
        if (y >= n) {
            reader->ReleaseLine(y - n);
        }
        if (gray) {
            grayWriter->ReleaseLine(y);
        }
    }
    for (int r = std::max(0, height - n); r < height; ++r) {
        reader->ReleaseLine(r);
    }
    result = target;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CZeroCrossEdgeDetector)
