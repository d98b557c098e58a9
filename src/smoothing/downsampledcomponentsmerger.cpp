// The luma/chroma merge.
#include "downsampledcomponentsmerger.h"
#include <cmath>

namespace Image {

namespace {

// The cast cuts toward zero, so the half takes the sign of v: 2.5 gives 3 and -2.5 gives -3.
inline int RoundHalfAway(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }
inline uint8_t ToByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The chroma sample of a cell as it is handed from pixel to pixel.
struct CChroma {
    // The offsets from 128 are kept unrounded beside the bytes, so that up to three boosts in a
    // row do not pile up rounding errors.
    double C1, C2;
    int Cb, Cr;

    CChroma(int cb, int cr) : C1(cb - 128), C2(cr - 128), Cb(cb), Cr(cr) {}
    void Boost(double g)
    {
        C1 *= g;
        C2 *= g;
        // Only the byte is limited, to 0..255. With cb = 228 and g = 1.5, C1 becomes 150 and Cb
        // 255, and the next boost starts from 150.
        Cb = std::min(std::max(RoundHalfAway(C1), -128), 127) + 128;
        Cr = std::min(std::max(RoundHalfAway(C2), -128), 127) + 128;
    }
};

// A pixel of a cell: its luma and where its colour goes.
struct CCellPixel {
    int Y;
    CRGBColor* Out;
    // Runs from 0 at Y = 127 to 127 at Y = 0 and 128 at Y = 255.
    int Distance() const { return std::max(Y - 127, 127 - Y); }
};

// Converted with limiting; when the chroma had to be scaled, the rest of the cell gets the boost.
void ConvertAndHandOn(const CCellPixel& p, CChroma& chroma, double (*boost)(double))
{
    double s;
    // The plane holds inverted brightness, hence 255 - Y here and in the other conversions.
    ConvertYCbCrToRGB(255 - p.Y, chroma.Cb, chroma.Cr, *p.Out, s);
    if (s < 1) {
        // The pixel itself is already written; only those converted after it see the change.
        chroma.Boost(boost(s));
    }
}

// Each boost shares the lost part 1 - s among the pixels still to come. With s = 0.4, one
// remaining pixel gets 1.6, three get 1.2 each and two get 1.3 each, so the cell's chroma sum is
// kept before rounding and limiting.
double LastBoost(double s) { return 2 - s; }
double FirstOfFour(double s) { return 1 + (1 - s) / 3; }
double SecondOfFour(double s) { return 1 + (1 - s) / 2; }

void MergeOne(const CCellPixel& p, int cb, int cr)
{
    // The cell has no other pixel to take the removed chroma, so s is dropped.
    double s;
    ConvertYCbCrToRGB(255 - p.Y, cb, cr, *p.Out, s);
}

// The first listed pixel goes first unless the second lies farther from mid-gray.
void MergePixelPair(const CCellPixel& p, const CCellPixel& q, int cb, int cr)
{
    // Near black or white the cube leaves the least room for chroma, so that pixel is limited
    // first and the one with more room takes up the loss.
    const bool qFirst = q.Distance() > p.Distance();
    const CCellPixel& first = qFirst ? q : p;
    const CCellPixel& second = qFirst ? p : q;
    CChroma chroma(cb, cr);
    ConvertAndHandOn(first, chroma, LastBoost);
    // Nobody is left to hand a loss to, so the last pixel needs no scale and its channels are just
    // cut to bytes.
    ConvertYCbCrToRGBPlain(255 - second.Y, chroma.Cb, chroma.Cr, *second.Out);
}

void MergeBlock2x2(const CCellPixel& a0, const CCellPixel& a1, const CCellPixel& b0, const CCellPixel& b1, int cb, int cr)
{
    // The network of five comparisons, each keeping the first unless the other lies farther from mid-gray.
    const auto pick = [](const CCellPixel& u, const CCellPixel& v, const CCellPixel*& more, const CCellPixel*& less) {
        const bool vFirst = v.Distance() > u.Distance();
        more = vFirst ? &v : &u;
        less = vFirst ? &u : &v;
    };
    const CCellPixel *a, *a2, *b, *b2, *first, *l, *w, *fourth, *second, *third;
    // Distances 10, 40 in the upper row and 30, 20 in the lower give a = 40, a2 = 10, b = 30, b2 =
    // 20; then first = 40, l = 30, w = 20, fourth = 10; then second = 30, third = 20. On ties the
    // first argument wins, so swapping arguments can change the output.
    pick(a0, a1, a, a2);
    pick(b0, b1, b, b2);
    pick(*a, *b, first, l);
    pick(*a2, *b2, w, fourth);
    pick(*w, *l, second, third);
    CChroma chroma(cb, cr);
    // The calls must stay in this order: each may alter chroma for those after it, and each boost
    // function counts on the number of pixels left.
    ConvertAndHandOn(*first, chroma, FirstOfFour);
    ConvertAndHandOn(*second, chroma, SecondOfFour);
    ConvertAndHandOn(*third, chroma, LastBoost);
    ConvertYCbCrToRGBPlain(255 - fourth->Y, chroma.Cb, chroma.Cr, *fourth->Out);
}

void MergeSingleRow(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, CRGBColor* out)
{
    // Column 0 has chroma sample 0 to itself and the pairs start at odd columns. A width of 6
    // splits into 0, 1-2, 3-4 and 5 with samples 0 to 3; a width of 5 ends with the pair 3-4.
    MergeOne(CCellPixel{y[0], &out[0]}, cb[0], cr[0]);
    for (int x = 1; x + 1 < width; x += 2) {
        const int k = (x + 1) / 2;
        MergePixelPair(CCellPixel{y[x], &out[x]}, CCellPixel{y[x + 1], &out[x + 1]}, cb[k], cr[k]);
    }
    if (width % 2 == 0 && width > 1) {
        MergeOne(CCellPixel{y[width - 1], &out[width - 1]}, cb[width / 2], cr[width / 2]);
    }
}

void MergeRowPair(const uint8_t* ya, const uint8_t* yb, const uint8_t* cb, const uint8_t* cr, int width, CRGBColor* a,
    CRGBColor* b)
{
    // The same column split as in MergeSingleRow, over two rows: the edge columns become vertical
    // pairs and the inner cells 2 x 2 blocks.
    MergePixelPair(CCellPixel{ya[0], &a[0]}, CCellPixel{yb[0], &b[0]}, cb[0], cr[0]);
    for (int x = 1; x + 1 < width; x += 2) {
        const int k = (x + 1) / 2;
        MergeBlock2x2(CCellPixel{ya[x], &a[x]}, CCellPixel{ya[x + 1], &a[x + 1]}, CCellPixel{yb[x], &b[x]},
            CCellPixel{yb[x + 1], &b[x + 1]}, cb[k], cr[k]);
    }
    if (width % 2 == 0 && width > 1) {
        const int k = width / 2;
        MergePixelPair(CCellPixel{ya[width - 1], &a[width - 1]}, CCellPixel{yb[width - 1], &b[width - 1]}, cb[k], cr[k]);
    }
}

} // namespace

void ConvertYCbCrToRGBPlain(int l, int cb, int cr, CRGBColor& pixel)
{
    const int dB = cb - 128, dR = cr - 128;
    // Units of 1/32768, with 16384 added so that the shift rounds to nearest. For l = 100 and dR =
    // 10, red is (3293184 + 459400) >> 15 = 114.
    const int base = 32768 * l + 16384;
    pixel.Red = ToByte((base + 45940 * dR) >> 15);
    pixel.Green = ToByte((base - 11275 * dB - 23401 * dR) >> 15);
    pixel.Blue = ToByte((base + 58066 * dB) >> 15);
}

void ConvertYCbCrToRGB(int l, int cb, int cr, CRGBColor& pixel, double& s)
{
    const int dB = cb - 128, dR = cr - 128;
    const int terms[3] = {45940 * dR, -11275 * dB - 23401 * dR, 58066 * dB}; // R, G, B
    const int base = 32768 * l + 16384;
    s = 1.0;
    for (int t : terms) {
        // Values of -1 and 256 are let through without scaling; ToByte takes care of that single
        // step.
        const int channel = (base + t) >> 15;
        // The scale that puts this channel on the cube's face; a double quotient.
        if (channel < -1) {
            // With l in 0..255 only the term can push a channel out, so t is not zero here. The
            // smallest quotient wins, as one scale has to satisfy all three channels.
            s = std::min(s, (0.0 - 32768.0 * l) / t);
        } else if (channel >= 257) {
            // 8355840 is 255 * 32768. For l = 200 and dR = 100 the red term is 4594000 and the
            // channel 340, so s = 1802240 / 4594000, about 0.392, which brings red to 255.
            s = std::min(s, (8355840.0 - 32768.0 * l) / t);
        }
    }
    int channels[3];
    for (int c = 0; c < 3; ++c) {
        // One factor for all terms keeps the ratio of the two chroma offsets. Without scaling the
        // integer terms are used directly, giving the same bytes as the plain form.
        channels[c] = (base + (s < 1 ? RoundHalfAway(s * terms[c]) : terms[c])) >> 15;
    }
    pixel.Red = ToByte(channels[0]);
    pixel.Green = ToByte(channels[1]);
    pixel.Blue = ToByte(channels[2]);
}

CDownsampledComponentsMerger::CDownsampledComponentsMerger(const IImage* y, const IImage* cb, const IImage* cr)
    : yPlane(y), cbPlane(cb), crPlane(cr)
{
    // After this return height is still 0, so Fetch refuses every row.
    if (y == nullptr || cb == nullptr || cr == nullptr) {
        LObj::GenerateInternalError("downsampledcomponentsmerger", 30);
        return;
    }
    const LObj::CPtr<IImageInfo> yInfo = y->GetImageInfo(), cbInfo = cb->GetImageInfo(), crInfo = cr->GetImageInfo();
    width = yInfo->GetWidth();
    height = yInfo->GetHeight();
    if (cbInfo->GetWidth() != crInfo->GetWidth() || cbInfo->GetHeight() != crInfo->GetHeight()) {
        LObj::GenerateInternalError("downsampledcomponentsmerger", 35);
        return;
    }
    // One sample for the lone first column or row, then one per pair or lone last one: 6 pixels
    // need 4 samples, 5 need 3 and 1 needs 1.
    if (cbInfo->GetWidth() != width / 2 + 1 || cbInfo->GetHeight() != height / 2 + 1) {
        LObj::GenerateInternalError("downsampledcomponentsmerger", 38);
        return;
    }
    // Width 2000 gives 260000 / 6000 = 43, raised to 44: an odd count would split a row pair
    // between two strips. Very wide images still get 2 rows.
    const int n = std::max(1, 260000 / std::max(1, 3 * width));
    rowsPerStrip = n + n % 2;
}

// Fills the whole strip that holds the row, not just the row asked for.
void CDownsampledComponentsMerger::Fetch(int row, IRGBImageWriter* writer)
{
    if (row < 0 || row >= height) {
        LObj::GenerateInternalError("downsampledcomponentsmerger", 60);
        return;
    }
    CheckedPointer(writer);
    const LObj::CPtr<IGrayImageReader> yr = GetGrayReader(yPlane.Ptr()), cbr = GetGrayReader(cbPlane.Ptr()),
                                         crr = GetGrayReader(crPlane.Ptr());
    const auto single = [&](int r, int k) {
        MergeSingleRow(reinterpret_cast<const uint8_t*>(yr->GetLine(r)), reinterpret_cast<const uint8_t*>(cbr->GetLine(k)), reinterpret_cast<const uint8_t*>(crr->GetLine(k)), width, writer->GetLineBuffer(r));
        yr->ReleaseLine(r);
        cbr->ReleaseLine(k);
        crr->ReleaseLine(k);
        writer->ReleaseLine(r);
    };
    if (row == 0) {
        single(0, 0);
        return;
    }
    // With a height of 6 the rows split into 0, 1-2, 3-4 and 5, and row 5 takes chroma row 3.
    if (row == height - 1 && height % 2 == 0) {
        single(height - 1, height / 2);
        return;
    }
    const int last = height % 2 == 1 ? height : height - 1;
    // Strips are counted from row 1, as row 0 stands alone: with 44 rows a strip, row 50 gives
    // start 45 and end 89. Both start and last are odd, so the loop below always has a full pair
    // and a + 1 stays under end.
    const int start = 1 + (row - 1) / rowsPerStrip * rowsPerStrip;
    const int end = std::min(start + rowsPerStrip, last);
    for (int a = start; a < end; a += 2) {
        // Rows 1 and 2 share chroma row 1, rows 3 and 4 share row 2.
        const int k = (a + 1) / 2;
        MergeRowPair(reinterpret_cast<const uint8_t*>(yr->GetLine(a)), reinterpret_cast<const uint8_t*>(yr->GetLine(a + 1)), reinterpret_cast<const uint8_t*>(cbr->GetLine(k)), reinterpret_cast<const uint8_t*>(crr->GetLine(k)),
            width, writer->GetLineBuffer(a), writer->GetLineBuffer(a + 1));
        yr->ReleaseLine(a);
        yr->ReleaseLine(a + 1);
        cbr->ReleaseLine(k);
        crr->ReleaseLine(k);
        writer->ReleaseLine(a);
        writer->ReleaseLine(a + 1);
    }
}

} // namespace Image
