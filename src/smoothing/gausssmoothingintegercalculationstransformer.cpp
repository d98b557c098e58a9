// The integer Gaussian, registered as "Image.GaussSmoothingIntegerCalculationsTransformer".
// Coefficients in single precision, truncated to integers scaled by 2048; then integer multiply, add and
// arithmetic shift only. Products and sums are kept in 64 bits: the 32-bit ones overflow for some sigmas
// (a pattern of period 101 at sigma 100 gives products of 1.4 * 2^31), and elsewhere the results are the same.
#include "gausssmoothingintegercalculationstransformer.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "frame/registration.h"
#include "igausssmoothingparams.h"
#include "toolset/objectmodel.h"
#include "common/runbyname.h"
#include "integergausslanes.h"

namespace Image {

// Smooths gray and RGB images with a recursive Gaussian whose pixel work is done in integers.
// Transform returns bitonal images as they are; for others it has InitCoefficients fill the
// coefficients field and then calls Smooth, which reads that field and so must come second. Smooth
// runs RowPass on a copy of the image, transposes it, runs RowPass again and transposes back, so
// one row routine serves both directions. RowPass sends groups of eight rows through the lanes
// when the coefficients fit, and the rest through SmoothIntegerRow.
template <class T> T* CGrowingBuffer<T>::Reserve(int count)
{
    if (count > capacity) {
        // Grows by at least half, so repeated small increases seldom allocate: from capacity 1 a
        // request for 100 gives 100, and a later one for 120 gives 150.
        const int grown = capacity + std::max(std::max(capacity / 2, 1), count - capacity);
        T* bigger = static_cast<T*>(LObj::doAlloc(static_cast<size_t>(grown) * sizeof(T)));
        if (data != &inside) {
            LObj::doFree(data);
        }
        data = bigger;
        capacity = grown;
    }
    return data;
}

template <int C> void SmoothIntegerRow(const CIntegerGaussCoefficients& k, uint8_t* row, int width, int64_t* causal)
{
    const int64_t a0 = k.A0, a1 = k.A1, a2 = k.A2, a3 = k.A3, b1 = k.B1, b2 = k.B2;
    // The channels of a pixel are independent recursions, run side by side.
    int64_t y1[C], y2[C], x1[C];
    for (int c = 0; c < C; ++c) {
        x1[c] = row[c];
        // Starts from the state that an endless run of the first pixel would leave, so a flat row
        // gets no ramp at its left edge.
        y1[c] = y2[c] = k.C1 * x1[c];
    }
    for (int i = 0; i < width; ++i) {
        for (int c = 0; c < C; ++c) {
            const int64_t x = row[i * C + c];
            // Outputs carry the factor 2048 and so do b1 and b2; the shift takes one of the two
            // factors out of the feedback, while a0 * x needs none because x is a plain byte.
            const int64_t y = a0 * x + a1 * x1[c] - ((b1 * y1[c] + b2 * y2[c]) >> 11);
            causal[i * C + c] = y;
            y2[c] = y1[c];
            y1[c] = y;
            x1[c] = x;
        }
    }
    // Anticausal: the inputs at i + 1 and i + 2 are held here, since the output goes over the row.
    int64_t z1[C], z2[C], x2[C];
    for (int c = 0; c < C; ++c) {
        x1[c] = x2[c] = row[(width - 1) * C + c];
        z1[c] = z2[c] = k.C2 * x1[c];
    }
    for (int i = width - 1; i >= 0; --i) {
        for (int c = 0; c < C; ++c) {
            const int64_t x = row[i * C + c];
            // The pixel at i itself is left out, because the causal output already counts it.
            const int64_t z = a2 * x1[c] + a3 * x2[c] - ((b1 * z1[c] + b2 * z2[c]) >> 11);
            // Both halves are still scaled by 2048, so a sum of 409600 becomes 200; the shift
            // rounds down, and the clamp catches values that fall outside a byte.
            const int64_t v = (causal[i * C + c] + z) >> 11;
            row[i * C + c] = static_cast<uint8_t>(std::min<int64_t>(255, std::max<int64_t>(0, v)));
            z2[c] = z1[c];
            z1[c] = z;
            x2[c] = x1[c];
            x1[c] = x;
        }
    }
}

template void SmoothIntegerRow<1>(const CIntegerGaussCoefficients&, uint8_t*, int, int64_t*);
template void SmoothIntegerRow<3>(const CIntegerGaussCoefficients&, uint8_t*, int, int64_t*);

void CGaussSmoothingIntegerCalculationsTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("gausssmoothingintegercalculationstransformer", 24);
    }
    // Called ahead of the bitonal return and the params check, so it runs for bitonal images too
    // and may be given null params.
    AppendConverter(converters, this, image, params);
    if (image->GetColority() == C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError("gausssmoothingintegercalculationstransformer", 35);
    }
    const IGaussSmoothingParams* gauss = CheckCast<IGaussSmoothingParams>(params);
    InitCoefficients(gauss->GetSigma());
    Smooth(result, image);
}

namespace {

// Truncation toward zero of a float that must be finite and fit an int32 (else its conversion is undefined).
int32_t Truncated(float value)
{
    if (!std::isfinite(value) || !(std::fabs(value) < 2147483648.0f)) {
        LObj::GenerateInternalError("gausssmoothingintegercalculationstransformer", 59);
    }
    return static_cast<int32_t>(value);
}

} // namespace

void CGaussSmoothingIntegerCalculationsTransformer::InitCoefficients(double sigma)
{
    // NaN fails too; so does a sigma beyond the float range, whose conversion is undefined.
    if (!(sigma >= 1.0) || !(sigma <= 3.4028234663852886e38)) {
        LObj::GenerateInternalError("gausssmoothingintegercalculationstransformer", 59);
    }
    const float s = std::max(static_cast<float>(sigma), 1.0f);
    const float alpha = 1.695f / s;
    const float e = expf(-alpha);
    const float e2 = expf(-2.0f * alpha);
    // The factor 2048 enters here, so the values built on k are scaled already, while B1 and B2
    // bring their own. With sigma 1.695, alpha is 1 and k about 511.3, giving A0 = 511, A1 = 0, B1
    // = -1506 and B2 = 277.
    const float k = (1.0f - e) * (1.0f - e) / (((alpha + alpha) * e + 1.0f) - e2) * 2048.0f;
    const float g = 1.0f / ((1.0f - 2.0f * e) + e2);
    CIntegerGaussCoefficients c;
    c.B1 = Truncated(-4096.0f * e);
    c.B2 = Truncated(2048.0f * e2);
    c.A0 = Truncated(k);
    c.A1 = Truncated((alpha - 1.0f) * k * e);
    c.A2 = Truncated((alpha + 1.0f) * k * e);
    c.A3 = Truncated(-(k * e2));
    c.C1 = Truncated(((alpha - 1.0f) * e + 1.0f) * k * g);
    c.C2 = Truncated(((alpha + 1.0f) * e - e2) * k * g);
    // Stored only after each conversion has passed, so a refused sigma leaves the earlier
    // coefficients in place.
    coefficients = c;
}

template <int Channels> void CGaussSmoothingIntegerCalculationsTransformer::RowPass(IImage* image, int64_t* causal)
{
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    typedef typename std::conditional<Channels == 1, IGrayImageWriter, IRGBImageWriter>::type TWriter;
    LObj::CPtr<TWriter> writer;
    GetImageWriter(image, writer);
    // The writer's buffer holds the row's current contents, so the pass reads and writes through it.
    const auto row = [&](int y) { return reinterpret_cast<uint8_t*>(writer->GetLineBuffer(y)); };
    int y = 0;
    if (FitsIntegerGaussLanes(coefficients)) {
        // Rounds the byte count up to whole 16-byte blocks: a gray row of 101 pixels needs 4104
        // bytes and gets 257 blocks, 4112 bytes.
        void* work = laneBuffer.Reserve(static_cast<int>((IntegerGaussLaneBytes(width, Channels) + 15) / 16));
        for (; y + 8 <= height; y += 8) {
            uint8_t* rows[8];
            for (int r = 0; r < 8; ++r) {
                rows[r] = row(y + r);
            }
            if (!SmoothIntegerRowsInLanes<Channels>(coefficients, rows, width, work)) {
                for (int r = 0; r < 8; ++r) {
                    SmoothIntegerRow<Channels>(coefficients, rows[r], width, causal);
                }
            }
            for (int r = 0; r < 8; ++r) {
                writer->ReleaseLine(y + r);
            }
        }
    }
    // Goes on from where the lanes stopped: of 20 rows the last 4, or all 20 when the coefficients
    // do not fit.
    for (; y < height; ++y) {
        SmoothIntegerRow<Channels>(coefficients, row(y), width, causal);
        writer->ReleaseLine(y);
    }
}

void CGaussSmoothingIntegerCalculationsTransformer::Smooth(LObj::CPtr<IImage>& result, const IImage* image)
{
    const int colority = image->GetColority();
    if (colority == C_BW) {
        LObj::GenerateInternalError("gausssmoothingintegercalculationstransformer", 84);
    }
    const bool rgb = colority == C_RGB;
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = CheckedPointer(info.Ptr())->GetWidth();
    const int height = info->GetHeight();
    const LObj::CPtr<IImage> rows = rgb ? services->CreateWritableRGBImage(info.Ptr(), 4)
                                        : services->CreateWritableGrayImage(info.Ptr(), 4);
    const int resolution = GetResolution(info.Ptr());
    const LObj::CPtr<IImage> columns = rgb ? services->CreateWritableRGBImage(height, width, resolution, 4)
                                           : services->CreateWritableGrayImage(height, width, resolution, 4);
    // One causal buffer serves both passes, and the rows of the second are as long as the image is
    // high.
    const int longest = std::max(width, height);
    int64_t* causal = rgb ? rgbBuffer.Reserve(longest)[0] : grayBuffer.Reserve(longest);
    services->CopyImageData(image, rows.Ptr());
    if (rgb) {
        RowPass<3>(rows.Ptr(), causal);
    } else {
        RowPass<1>(rows.Ptr(), causal);
    }
    // After this copy each row of columns is a column of the image, so the next RowPass smooths
    // vertically.
    services->CopyImageData(ApplyTransposition(rows.Ptr()).Ptr(), columns.Ptr());
    if (rgb) {
        RowPass<3>(columns.Ptr(), causal);
    } else {
        RowPass<1>(columns.Ptr(), causal);
    }
    result = ApplyTransposition(columns.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CGaussSmoothingIntegerCalculationsTransformer)
