// The denoise filter's run over strips, pyramids and bands.
#include "denoisefilter.h"
#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include "algorithms/sobelgradient.h"
#include "denoiseinternaltypes.h"
#include "toolset/denoiselookuptables.h"
#include "toolset/objectmodel.h"
#include "common/runbyname.h"

namespace Image {

// Denoises an image as three gray planes, one horizontal strip at a time. SetImage has to come
// first, since it splits the image; Run then checks its input and loads, denoises, fades and
// stores each strip, and GetResult merges the finished planes. Within a strip the pyramid is
// walked from coarse to fine: work carries the reconstruction from level to level, while band
// holds the details of the current level. The maps in bands are refilled at each level from the
// state of work, so the order of calls inside the level loops matters.
int CDenoiseFilter::StripHeightOf(int height)
{
    // The 37 is two overlaps of 11 rows plus 15 for rounding up to 16, so a step, which is 22 rows
    // less, covers at least height / 6. Height 1200 gives 200 + 37 = 237, cut to 224, with a step
    // of 202 and six strips; height 100 gives 48, raised to 64. The minimum keeps the step at 42
    // or more, so the strip loop always advances.
    return std::max(64, (height / 6 + 37) / 16 * 16);
}

void CDenoiseFilter::SetImage(const IImage* image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("denoisefilter", 57);
    }
    sourceInfo = image->GetImageInfo();
    // The split is done here and Run only reads the planes, so one image can be run again with
    // other parameters.
    SplitRGBToYCbCrPlanes(planes, image);
}

void CDenoiseFilter::Run(const IDenoiseFilterParams* runParams)
{
    if (runParams == nullptr) {
        LObj::GenerateInternalError("denoisefilter", 92);
    }
    params = runParams;
    profile = params->GetProfile();
    if (profile == nullptr) {
        LObj::GenerateInternalError("denoisefilter", 96);
    }
    // The preset supplies only the two edge limits to the run; the per-level values come from
    // params, where a client may have edited them. A mode or flag outside 0..1 is an error here
    // even if CheckInput would then refuse the input.
    presetIndex = GetDenoisePresetIndex(params->GetStrength(), params->GetMode(), params->GetPresetFlag());
    if (!CheckInput()) {
        return;
    }
    const LObj::CPtr<IImage> y = planes.GetY();
    const LObj::CPtr<IImageInfo> info = y->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImage> sources[3] = { y, planes.GetCb(), planes.GetCr() };
    for (int c = 0; c < 3; ++c) {
        resultPlanes[c] = services->CreateWritableGrayImage(width, height, GetResolution(info.Ptr()), 4);
        readers[c] = GetGrayReader(sources[c].Ptr());
        writers[c] = GetGrayWriter(resultPlanes[c].Ptr());
    }
    PrepareStrips();
    // Each run takes the offsets from the start, whatever ran before on this thread.
    CDenoiseLookupTables::ResetRandomSequence();
    CDenoiseLookupTables::Instance().Build();
    ProcessStrips();
    // Readers and writers last no longer than the strips, so none is still open on the planes when
    // GetResult merges them.
    for (LObj::CPtr<IGrayImageReader>& reader : readers) {
        reader = nullptr;
    }
    for (LObj::CPtr<IGrayImageWriter>& writer : writers) {
        writer = nullptr;
    }
}

// A missing plane is a caller's error and raises one; an empty profile or a plane that is not gray
// just ends the run quietly, before new result planes are made.
bool CDenoiseFilter::CheckInput()
{
    const LObj::CPtr<IImage> all[3] = { planes.GetY(), planes.GetCb(), planes.GetCr() };
    for (const LObj::CPtr<IImage>& plane : all) {
        if (plane == nullptr) {
            LObj::GenerateInternalError("denoisefilter", 136);
        }
    }
    if (profile->IsEmpty()) {
        return false;
    }
    for (const LObj::CPtr<IImage>& plane : all) {
        if (plane->GetColority() != C_Gray) {
            return false;
        }
    }
    return true;
}

void CDenoiseFilter::PrepareStrips()
{
    const CDenoisePreset& preset = GetDenoisePreset(presetIndex);
    edgeStrengthLimit = preset.EdgeStrengthLimit;
    edgeDensityLimit = preset.EdgeDensityLimit;
    stride = StrideOf(width);
    stripHeight = StripHeightOf(height);
    stripStep = stripHeight - 2 * Overlap;
    const size_t size = static_cast<size_t>(stride) * stripHeight;
    for (int c = 0; c < 3; ++c) {
        strips[c].assign(size, 0);
        // One fade zone per plane: the 11 rows of a strip that the next strip starts with.
        saved[c].assign(static_cast<size_t>(stride) * Overlap, 0);
    }
    work.reserve(size);
    band.reserve(size);
    bands.Resize(stride, stripHeight);
}

void CDenoiseFilter::ProcessStrips()
{
    // Strips start stripStep rows apart and so share 22 rows. With a height of 224 and a step of
    // 202, rows 202..212 are saved for the next fade, and rows 213..223 are denoised but never
    // stored, keeping the strip's lower border out of the result.
    for (int y0 = 0; y0 < height; y0 += stripStep) {
        LoadStrip(y0);
        DenoiseLumaStrip(strips[0]);
        DenoiseChromaStrip(strips[1], 1);
        DenoiseChromaStrip(strips[2], 2);
        for (int c = 0; c < 3; ++c) {
            uint8_t* strip = strips[c].data();
            if (y0 > 0) {
                // The first 11 rows fade from the previous strip into this one.
                const uint8_t* old = saved[c].data();
                for (int r = 0; r < Overlap; ++r) {
                    uint8_t* row = strip + static_cast<size_t>(r) * stride;
                    const uint8_t* oldRow = old + static_cast<size_t>(r) * stride;
                    for (int x = 0; x < stride; ++x) {
                        // Row 0 is wholly the old strip and row 10 is 10/11 the new one; the 5
                        // rounds to nearest. In row 5, new 110 and old 99 give (550 + 594 + 5) /
                        // 11 = 104.
                        row[x] = static_cast<uint8_t>((row[x] * r + oldRow[x] * (Overlap - r) + 5) / Overlap);
                    }
                }
            }
        }
        StoreStrip(y0);
        // Saved only after the fade above has used the previous strip's rows, which this
        // overwrites.
        for (int c = 0; c < 3; ++c) {
            std::memcpy(saved[c].data(), strips[c].data() + static_cast<size_t>(stripStep) * stride,
                static_cast<size_t>(stride) * Overlap);
        }
    }
}

void CDenoiseFilter::LoadStrip(int y0)
{
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < stripHeight; ++r) {
            // Below the image its last row is repeated, so a strip has full height even at the
            // bottom.
            const int y = std::min(y0 + r, height - 1);
            uint8_t* row = strips[c].data() + static_cast<size_t>(r) * stride;
            const uint8_t* source = &readers[c]->GetLine(y)->Value;
            std::memcpy(row, source, width);
            readers[c]->ReleaseLine(y);
            // The columns up to the stride repeat the row's last pixel, which spares the filter a
            // false edge at the right border.
            std::memset(row + width, row[width - 1], stride - width);
        }
    }
}

void CDenoiseFilter::StoreStrip(int y0)
{
    for (int r = 0; r < stripStep && y0 + r < height; ++r) {
        const int y = y0 + r;
        const size_t offset = static_cast<size_t>(r) * stride;
        uint8_t* luma = &writers[0]->GetLineBuffer(y)->Value;
        const uint8_t* stripY = strips[0].data() + offset;
        // The stored luma is (v * 255) >> 8, so 255 comes back as 254.
        for (int x = 0; x < width; ++x) {
            // Any value above 0 drops by one: 128 * 255 = 32640, shifted to 127. Chroma below is
            // copied unchanged.
            luma[x] = static_cast<uint8_t>((stripY[x] * 255) >> 8);
        }
        writers[0]->ReleaseLine(y);
        for (int c = 1; c < 3; ++c) {
            std::memcpy(&writers[c]->GetLineBuffer(y)->Value, strips[c].data() + offset, width);
            writers[c]->ReleaseLine(y);
        }
    }
}

// Fills the per-pixel thresholds of level k. It must run after GetPyramidDetailBand and before
// AddBand, while work still holds the local mean without this level's details. For chroma only T1
// is written and the divisor is not used.
void CDenoiseFilter::BuildThresholdMaps(int k, int channel, double factor, double divisor, bool lumaMaps)
{
    if (channel < 0 || channel > 2) {
        LObj::GenerateInternalError("denoisefilter", 780);
    }
    const LObj::CPtr<IDenoiseProfileChannel> values = profile->GetChannel(channel);
    if (values == nullptr) {
        LObj::GenerateInternalError("denoisefilter", 780);
    }
    uint8_t t1[256];
    uint8_t t2[256];
    // Thresholds depend only on the channel, level and mean, so 256 entries are computed once and
    // then looked up for each pixel.
    BuildThresholdTable(values.Ptr(), k, factor, 1.0, t1);
    if (lumaMaps) {
        BuildThresholdTable(values.Ptr(), k, factor, divisor, t2);
    }
    const CPyramidLevel& level = pyramid.Level(k);
    const size_t size = static_cast<size_t>(level.Width) * level.Height;
    // The band of a pixel is that of its plane's local mean: the expanded reconstruction in work.
    const uint8_t* mean = work.data();
    for (size_t i = 0; i < size; ++i) {
        bands.T1[i] = t1[mean[i]];
    }
    if (lumaMaps) {
        for (size_t i = 0; i < size; ++i) {
            bands.T2[i] = t2[mean[i]];
        }
    }
}

void CDenoiseFilter::AddBand(int k)
{
    const CPyramidLevel& level = pyramid.Level(k);
    const size_t size = static_cast<size_t>(level.Width) * level.Height;
    const uint8_t* clamp = CDenoiseLookupTables::Instance().ShiftedClamp();
    uint8_t* reconstruction = work.data();
    const uint8_t* detail = band.data();
    // work + band - 127, clamped: the table holds clamp(i - 128), so the sum is indexed one higher. Sixteen at a
    // step the same sum saturates as it packs.
    const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(127);
    size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(reconstruction + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(detail + i));
        const __m128i lo = _mm_sub_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)), bias);
        const __m128i hi = _mm_sub_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)), bias);
        // The signed sums lie in -127..383 and the pack clamps them to 0..255, matching the table
        // used for the remaining pixels.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(reconstruction + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < size; ++i) {
        // A detail of 127 changes nothing. Work 200 and detail 137 index entry 338, which holds
        // 338 - 128 = 210, that is 200 + 10. The index runs from 1 to 511.
        reconstruction[i] = clamp[reconstruction[i] + detail[i] + 1];
    }
}

void CDenoiseFilter::DenoiseLumaStrip(std::vector<uint8_t>& strip)
{
    pyramid.Build(LevelCount + 1, strip.data(), stride, stripHeight, &work);
    // The coarsest band has no parent, and the mask left by the previous strip must not reach this
    // one.
    std::fill(bands.ParentMask.begin(), bands.ParentMask.end(), 0);
    for (int k = LevelCount - 1; k >= 0; --k) {
        GetPyramidDetailBand(pyramid, band, k, work);
        const CPyramidLevel& level = pyramid.Level(k);
        const double divisor = params->GetLumaGradientDivisor(k);
        BuildThresholdMaps(k, 0, params->GetLumaThresholdFactor(k), divisor, true);
        // The gradient is taken from the pyramid's own level, not from the reconstruction in work.
        CalculateGradientMagnitudeAndDirection(gradient, bands.Magnitude.data(), bands.Direction.data(), level.Bytes,
            level.Width, level.Height, level.Width);
        bands.DenoiseLumaBand(k, level.Width, level.Height, band.data(), params->GetLumaStructureThreshold(k),
            divisor, params->GetLumaSmoothingPasses(k), edgeDensityLimit, edgeStrengthLimit);
        // The mask is made from this band after denoising and serves the next finer level; level 0
        // has none below it.
        if (k > 0) {
            bands.UpdateParentMask(band.data(), level.Width, level.Height);
        }
        // Last in the loop, because it changes the means that BuildThresholdMaps reads and
        // prepares work for the next level.
        AddBand(k);
    }
    std::memcpy(strip.data(), work.data(), strip.size());
}

void CDenoiseFilter::DenoiseChromaStrip(std::vector<uint8_t>& strip, int channel)
{
    pyramid.Build(LevelCount + 1, strip.data(), stride, stripHeight, &work);
    // Stops at level 1, so the chroma parameters of level 0 have no effect on the result.
    for (int k = LevelCount - 1; k >= 1; --k) {
        GetPyramidDetailBand(pyramid, band, k, work);
        const CPyramidLevel& level = pyramid.Level(k);
        BuildThresholdMaps(k, channel, params->GetChromaThresholdFactor(k), 1.0, false);
        CalculateGradientMagnitudeAndDirection(gradient, bands.Magnitude.data(), bands.Direction.data(), level.Bytes,
            level.Width, level.Height, level.Width);
        bands.DenoiseChromaBand(level.Width, level.Height, band.data(), params->GetChromaStructureThreshold(k));
        AddBand(k);
    }
    // The most detailed chroma band is dropped: only the expansion of level 1 remains.
    GetPyramidDetailBand(pyramid, band, 0, work);
    std::memcpy(strip.data(), work.data(), strip.size());
}

// Each call builds the tables and merges anew, so callers should keep the returned image.
LObj::CPtr<IImage> CDenoiseFilter::GetResult()
{
    if (resultPlanes[0] == nullptr || resultPlanes[1] == nullptr || resultPlanes[2] == nullptr) {
        return nullptr;
    }
    CYCbCrToRGBConverter converter(sourceInfo.Ptr());
    converter.BuildTables();
    converter.MergePlanes(resultPlanes[0].Ptr(), resultPlanes[1].Ptr(), resultPlanes[2].Ptr());
    return converter.GetResult();
}

} // namespace Image
