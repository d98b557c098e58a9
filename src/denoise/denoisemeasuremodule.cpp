// The denoise noise measurement, registered as "Image.DenoiseMeasureModule".
#include "denoisemeasuremodule.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "algorithms/sobelgradient.h"
#include "denoisecolortransforms.h"
#include "denoiseinternaltypes.h"
#include "frame/registration.h"
#include "toolset/denoiselookuptables.h"
#include "toolset/objectmodel.h"
#include "toolset/pyramiddecomposition.h"

namespace Image {

namespace {

// Estimates image noise per brightness band and writes it into a profile. SetImage splits an RGB
// image into planes; Measure then checks them, derives the limits and runs up to two passes. A
// pass loads the luma plane strip by strip through valueTable, classifies the blocks by their
// gradients and keeps the best finds in candidates, which SelectReferenceBlocks then thins out.
// BuildProfile goes back to the planes at the surviving positions. Strips, limits, histogram and
// candidates are members shared by these steps, so PrepareMeasurement has to run before the first
// pass.
double StandardDeviation(const uint8_t* block, int side)
{
    const int n = side * side;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += block[i];
    }
    const double mean = sum / n;
    double square = 0.0;
    for (int i = 0; i < n; ++i) {
        square += (block[i] - mean) * (block[i] - mean);
    }
    return std::sqrt(square / n);
}

} // namespace

// The profile is made once per module, so successive Measure calls write into the same object.
CDenoiseMeasureModule::CDenoiseMeasureModule() : profile(CreateObject<IDenoiseProfile>(L"Image.DenoiseProfile")) {}

void CDenoiseMeasureModule::SetImage(const IImage* image)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("denoisemeasuremodule", 52);
    }
    // Other colorities leave the planes as they were. On a new module they are still null, and
    // Measure then ends with DMS_InvalidInput.
    if (image->GetColority() != C_RGB) {
        return;
    }
    CYCbCrPlanes planes;
    SplitRGBToYCbCrPlanes(planes, image);
    SetPlaneY(planes.GetY().Ptr());
    SetPlaneCb(planes.GetCb().Ptr());
    SetPlaneCr(planes.GetCr().Ptr());
}

int CDenoiseMeasureModule::Measure(const IDenoiseMeasureParams* measureParams, LObj::CPtr<IDenoiseFilterParams>& out)
{
    if (measureParams == nullptr) {
        LObj::GenerateInternalError("denoisemeasuremodule", 71);
    }
    params = measureParams;
    mode = params->GetMode();
    GetDenoiseMeasureSettings(mode);
    result = CreateObject<IDenoiseFilterParams>(L"Image.DenoiseFilterParams");
    if (result == nullptr) {
        LObj::GenerateInternalError("denoisemeasuremodule", 77);
    }
    CDenoiseLookupTables::ResetRandomSequence();
    status = DMS_InvalidInput;
    if (CheckInput()) {
        PrepareMeasurement();
        RunMeasurement();
    }
    readerY = nullptr;
    result->SetProfile(profile.Ptr());
    out = result;
    return status;
}

bool CDenoiseMeasureModule::CheckInput()
{
    // The planes come as a set: none at all is ordinary invalid input, while one or two of the
    // three is a caller's mistake and raises an internal error.
    const int set = (planeY != nullptr ? 1 : 0) + (planeCb != nullptr ? 1 : 0) + (planeCr != nullptr ? 1 : 0);
    if (set == 0) {
        return false;
    }
    if (set != 3) {
        LObj::GenerateInternalError("denoisemeasuremodule", 97);
    }
    const CDenoiseMeasureSettings& settings = GetDenoiseMeasureSettings(mode);
    if (settings.LimitSetSelector < -1) {
        return false;
    }
    const int level = params->GetClassificationLevel();
    if (level < 0 || level > 5) {
        return false;
    }
    if (planeY->GetColority() != C_Gray || planeCb->GetColority() != C_Gray || planeCr->GetColority() != C_Gray) {
        return false;
    }
    const LObj::CPtr<IImageInfo> y = planeY->GetImageInfo();
    for (const IImage* plane : { planeCb.Ptr(), planeCr.Ptr() }) {
        const LObj::CPtr<IImageInfo> info = plane->GetImageInfo();
        if (info->GetWidth() != y->GetWidth() || info->GetHeight() != y->GetHeight()) {
            return false;
        }
    }
    return true;
}

void CDenoiseMeasureModule::PrepareMeasurement()
{
    const int k = params->GetClassificationLevel();
    // Levels 0 to 5 give dominance limits of 0.30, 0.31, 0.32, 0.33, 0.35 and 0.37, the last two
    // being moved up. The strong share limit falls meanwhile from 0.60 to 0.50, so a higher level
    // lets more blocks count as textured. Level 3 gives 0.33 and 0.54.
    int m = k + 30;
    if (m == 34) {
        m = 35;
    } else if (m == 35) {
        m = 37;
    }
    texturedDominance = m / 100.0;
    texturedStrongShare = 2 * (30 - k) / 100.0;
    const CDenoiseMeasureSettings& settings = GetDenoiseMeasureSettings(mode);
    edgeDominance = settings.EdgeDominanceLimit;
    edgeStrongShare = settings.EdgeStrongShareLimit;
    chromaFactor = settings.ChromaFactor;
    const double* limits = SelectDenoiseLimitSet(settings);
    limitA = limits[0];
    limitB = limits[1];
    limitC = limits[2];
    limitD = limits[3];
    // The first pass reads the luma unchanged through an identity table. The histogram is zeroed
    // here and not per pass, because StretchContrast needs the counts that the first pass leaves
    // behind.
    for (int i = 0; i < 256; ++i) {
        valueTable[i] = static_cast<uint8_t>(i);
        histogram[i] = 0;
    }
    counts.assign(255 * BandCount, 0);
    readerY = GetGrayReader(planeY.Ptr());
    const LObj::CPtr<IImageInfo> info = planeY->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    // Rounds up to whole blocks: a width of 100 gives (100 + 31) / 32 * 32 = 128.
    paddedWidth = (width + BlockSide - 1) / BlockSide * BlockSide;
    const size_t size = static_cast<size_t>(BlockSide) * paddedWidth;
    stripY.assign(size, 0);
    stripMagnitude.assign(size, 0);
    stripDirection.assign(size, 0);
}

void CDenoiseMeasureModule::RunMeasurement()
{
    // The second pass runs only if the first found no reference block and the contrast could be
    // stretched. Counts and candidates start afresh in each pass, while valueTable and the scaled
    // limits carry over.
    for (int pass = 0; pass < 2; ++pass) {
        std::fill(counts.begin(), counts.end(), 0);
        for (CCandidate& candidate : candidates) {
            candidate = CCandidate();
        }
        CollectBlockStatistics();
        if (SelectReferenceBlocks()) {
            if (BuildProfile()) {
                status = DMS_Measured;
            } else {
                status = DMS_NotMeasurable;
                profile->Clear();
            }
            return;
        }
        if (pass == 1 || !StretchContrast()) {
            status = DMS_NotMeasurable;
            return;
        }
    }
}

void CDenoiseMeasureModule::CollectBlockStatistics()
{
    if (height <= BlockSide) {
        return;
    }
    for (int y0 = 0; y0 < height - BlockSide; y0 += BlockSide) {
        LoadLumaStrip(y0);
        CalculateGradientMagnitudeAndDirection(gradient, stripMagnitude.data(), stripDirection.data(), stripY.data(),
            paddedWidth, BlockSide, paddedWidth);
        for (int x0 = 0; x0 < paddedWidth; x0 += BlockSide) {
            double sigma = 0.0, mean = 0.0;
            GetBlockStatistics(x0, sigma, mean);
            const TBlockClass kind = ClassifyBlock(x0, sigma);
            // Bands are 28 gray values wide: a mean of 130.6 falls into 130 / 28 = 4. Means from
            // 252 up would give 9 and are clamped into the last band, 8.
            CCandidate& candidate = candidates[std::min(std::max(static_cast<int>(std::floor(mean)) / 28, 0), 8)];
            if (kind == BC_Edge) {
                // The initial 255.0 lies above the 254.0 cap on sigma, so the first edge block of
                // a band is accepted whatever its deviation.
                if (sigma < candidate.SmallestEdgeDeviation) {
                    candidate.SmallestEdgeDeviation = sigma;
                    candidate.Edge = true;
                    candidate.EdgeX = x0;
                    candidate.EdgeY = y0;
                }
            } else if (kind == BC_Textured) {
                const int v = static_cast<int>(std::floor(sigma + 0.5));
                const int band = static_cast<int>(&candidate - candidates);
                // Counts how often each rounded deviation occurs in the band. The most frequent
                // one becomes the estimate, and the position kept is that of the block which last
                // raised the top count.
                int& count = counts[static_cast<size_t>(v) * BandCount + band];
                ++count;
                if (count > candidate.TopCount) {
                    candidate.TopCount = count;
                    candidate.TopDeviation = v;
                    candidate.Textured = true;
                    candidate.TexturedX = x0;
                    candidate.TexturedY = y0;
                }
            }
        }
    }
}

void CDenoiseMeasureModule::LoadLumaStrip(int y0)
{
    for (int r = 0; r < BlockSide; ++r) {
        const int y = std::min(y0 + r, height - 1);
        uint8_t* row = stripY.data() + static_cast<size_t>(r) * paddedWidth;
        const uint8_t* source = &readerY->GetLine(y)->Value;
        for (int x = 0; x < width; ++x) {
            row[x] = valueTable[source[x]];
        }
        readerY->ReleaseLine(y);
        // Repeats the last pixel to the right so that the final block is full. It must follow the
        // table lookup, since the copied value is already mapped. The histogram below counts these
        // added pixels too.
        std::memset(row + width, row[width - 1], paddedWidth - width);
        for (int x = 0; x < paddedWidth; ++x) {
            ++histogram[row[x]];
        }
    }
}

void CDenoiseMeasureModule::GetBlockStatistics(int x0, double& sigma, double& mean) const
{
    int blockHistogram[256] = {};
    int64_t sum = 0;
    for (int r = 0; r < BlockSide; ++r) {
        const uint8_t* row = stripY.data() + static_cast<size_t>(r) * paddedWidth + x0;
        for (int x = 0; x < BlockSide; ++x) {
            ++blockHistogram[row[x]];
            sum += row[x];
        }
    }
    const double n = BlockSide * BlockSide;
    mean = sum / n;
    double square = 0.0;
    for (int v = 0; v < 256; ++v) {
        square += blockHistogram[v] * (v - mean) * (v - mean);
    }
    // The cap keeps the rounded deviation within the 255 rows of counts; the highest index is 254
    // * 9 + 8 = 2294.
    sigma = std::min(std::sqrt(square / n), 254.0);
}

// Only pixels with a nonzero gradient are counted. Strong ones reach at least the block's rounded
// deviation, and dominance is the share of the fullest of four direction bins. With 800 counted
// pixels, 480 strong and 240 in the fullest bin, the shares are 0.6 and 0.3, which is textured at
// level 3. A block without gradients gets 0 for both and cannot be textured.
CDenoiseMeasureModule::TBlockClass CDenoiseMeasureModule::ClassifyBlock(int x0, double sigma) const
{
    const int strongLimit = static_cast<int>(std::floor(sigma + 0.5));
    int bins[4] = { 0, 0, 0, 0 };
    int strong = 0, n = 0;
    for (int r = 0; r < BlockSide; ++r) {
        const size_t offset = static_cast<size_t>(r) * paddedWidth + x0;
        const uint8_t* magnitude = stripMagnitude.data() + offset;
        const uint8_t* direction = stripDirection.data() + offset;
        for (int x = 0; x < BlockSide; ++x) {
            if (magnitude[x] > 0) {
                ++bins[direction[x] & 3];
                strong += magnitude[x] >= strongLimit ? 1 : 0;
                ++n;
            }
        }
    }
    const double share = n > 0 ? static_cast<double>(strong) / n : 0.0;
    const double dominance = n > 0 ? static_cast<double>(*std::max_element(bins, bins + 4)) / n : 0.0;
    const bool textured = share > texturedStrongShare && dominance < texturedDominance;
    const bool edge = share <= edgeStrongShare && dominance >= edgeDominance;
    if (textured && edge) {
        LObj::GenerateInternalError("denoisemeasuremodule", 639);
    }
    return textured ? BC_Textured : (edge ? BC_Edge : BC_None);
}

// Gives each band one estimate, from either its textured or its edge block, and drops the bands
// that fail the limits. A band with both kinds is kept only if the textured deviation is the
// smaller one. A dropped band has -1 in all its coordinates, which is how BuildProfile recognises
// it.
bool CDenoiseMeasureModule::SelectReferenceBlocks()
{
    auto drop = [](CCandidate& c) {
        c.Estimate = -1.0;
        c.TexturedX = c.TexturedY = c.EdgeX = c.EdgeY = -1;
    };
    double smallest = 10000000.0;
    for (CCandidate& c : candidates) {
        if (c.Edge && !c.Textured) {
            c.Estimate = c.SmallestEdgeDeviation;
            c.TexturedX = c.TexturedY = -1;
        } else if (c.Textured && !c.Edge) {
            c.Estimate = c.TopDeviation;
            c.EdgeX = c.EdgeY = -1;
        } else if (c.Textured && c.Edge && c.TopDeviation < c.SmallestEdgeDeviation) {
            c.Estimate = c.TopDeviation;
            c.EdgeX = c.EdgeY = -1;
        } else {
            drop(c);
        }
        if (c.Estimate > 0.0) {
            smallest = std::min(smallest, c.Estimate);
        }
    }
    double texturedSum = 0.0;
    int texturedCount = 0;
    for (CCandidate& c : candidates) {
        // limitA judges the smallest estimate and so drops all bands at once, while limitC judges
        // each band alone. limitD is in tenths: 25 would allow up to 2.5 times the smallest
        // estimate.
        if (c.Estimate > limitC || smallest > limitA || c.Estimate > limitD * 0.1 * smallest) {
            drop(c);
        }
        if (c.TexturedX >= 0 && c.TexturedY >= 0) {
            texturedSum += c.Estimate;
            ++texturedCount;
        }
    }
    bool any = false;
    for (CCandidate& c : candidates) {
        // Edge blocks serve only beside textured ones, and only up to their mean. With textured
        // estimates of 3 and 5, an edge estimate of 3.8 stays and one of 4.2 goes.
        if (texturedCount == 0) {
            drop(c);
        } else if (c.EdgeX >= 0 && c.Estimate > texturedSum / texturedCount) {
            drop(c);
        }
        any = any || c.TexturedX >= 0 || c.EdgeX >= 0;
    }
    return any;
}

// Cuts up to about a thousandth of the pixels at either end of the histogram and spreads the rest
// over the full range. With lo 50 and hi 178, value 114 becomes 256 * 64 / 128 = 128, and 178
// becomes 256, clamped to 255.
bool CDenoiseMeasureModule::StretchContrast()
{
    const int64_t t = static_cast<int64_t>(std::floor(width * 0.001 * height));
    int lo = 0;
    int64_t below = 0;
    for (int i = 0; i < 256; ++i) {
        below += histogram[i];
        if (below < t) {
            lo = i;
        }
    }
    int hi = 256;
    int64_t above = 0;
    for (int i = 0; i < 256; ++i) {
        above += histogram[255 - i];
        if (above < t) {
            hi = 255 - i;
        }
    }
    // A range that is empty or turned over stretches nothing.
    if (lo >= hi) {
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        valueTable[i] = static_cast<uint8_t>(std::min(std::max(256 * (i - lo) / (hi - lo), 0), 255));
    }
    // Stretching multiplies the deviations, so the limits compared with them grow alike, by 2 for
    // a range of 128. limitD is a ratio and stays. limitB stays too, as it is applied to values
    // measured on the unstretched planes.
    limitA *= 256.0 / (hi - lo);
    limitC *= 256.0 / (hi - lo);
    return true;
}

// Reads the plane itself, not valueTable, so the profile keeps the image's own scale even after a
// stretch. Clamping x repeats the last column just as the strip padding did, so a block at x0 = 96
// in a 100 pixel wide image matches the one classified.
void CDenoiseMeasureModule::CopyReferenceBlock(const IImage* plane, int x0, int y0, uint8_t* block) const
{
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(plane);
    for (int r = 0; r < BlockSide; ++r) {
        const int y = std::min(y0 + r, height - 1);
        const uint8_t* source = &reader->GetLine(y)->Value;
        for (int x = 0; x < BlockSide; ++x) {
            block[r * BlockSide + x] = source[std::min(x0 + x, width - 1)];
        }
        reader->ReleaseLine(y);
    }
}

bool CDenoiseMeasureModule::BuildProfile()
{
    LObj::CPtr<IDenoiseProfileChannel> channels[3];
    for (int c = 0; c < 3; ++c) {
        channels[c] = profile->GetChannel(c);
    }
    const IImage* planes[3] = { planeY.Ptr(), planeCb.Ptr(), planeCr.Ptr() };
    std::vector<uint8_t> blocks[3];
    for (int band = 0; band < BandCount; ++band) {
        const CCandidate& c = candidates[band];
        const bool textured = c.TexturedX >= 0 && c.TexturedY >= 0;
        const int x0 = textured ? c.TexturedX : c.EdgeX;
        const int y0 = textured ? c.TexturedY : c.EdgeY;
        if (x0 < 0 || y0 < 0) {
            for (int level = 0; level < 4; ++level) {
                for (const LObj::CPtr<IDenoiseProfileChannel>& channel : channels) {
                    channel->SetValue(level, band, 0.0);
                }
            }
            continue;
        }
        for (int ch = 0; ch < 3; ++ch) {
            blocks[ch].resize(BlockSide * BlockSide);
            CopyReferenceBlock(planes[ch], x0, y0, blocks[ch].data());
        }
        // The sides are 32, 16, 8 and 4. After each reduction StandardDeviation reads the smaller
        // block packed from the start of the same buffer.
        for (int level = 0, side = BlockSide; level < 4; ++level, side /= 2) {
            for (int ch = 0; ch < 3; ++ch) {
                channels[ch]->SetValue(level, band, StandardDeviation(blocks[ch].data(), side));
            }
            if (level < 3) {
                for (int ch = 0; ch < 3; ++ch) {
                    PyramidReduce(blocks[ch].data(), side, side);
                }
            }
        }
    }
    bool any = false;
    for (int level = 0; level < 4; ++level) {
        for (int ch = 0; ch < 3; ++ch) {
            // The call stands before "|| any" on purpose: the other way round, the first success
            // would short-circuit and leave the remaining rows unrepaired.
            any = RepairProfileRow(channels[ch]->GetRow(level), ch > 0, chromaFactor, limitB) || any;
        }
    }
    return any;
}

bool CDenoiseMeasureModule::RepairProfileRow(double* v, bool chroma, double chromaFactor, double loneLimit)
{
    static const double weights[BandCount] = { 1, 1, 1, 1, 0.9, 0.8, 0.7, 0.6, 0.5 };
    const double f = chroma ? chromaFactor : 1.0;
    int n = 0;
    double largest = 0.0;
    int at = -1;
    for (int j = 0; j < BandCount; ++j) {
        if (v[j] > 0.0) {
            v[j] *= f;
            ++n;
            if (at < 0 || v[j] > largest) {
                largest = v[j];
                at = j;
            }
        } else {
            // Not positive, NaN included: a gap.
            v[j] = -1.0;
        }
    }
    // A lone luma value is spread over the row after division by its band's weight. A 1.4 in band
    // 6 gives 1.4 / 0.7 = 2.0 everywhere, and the weighting at the end brings band 6 back to 1.4.
    // A lone value outside the limits empties the row.
    if (!chroma && n == 1) {
        if (largest >= loneLimit || largest < 0.3) {
            std::fill(v, v + BandCount, -1.0);
        } else {
            largest /= weights[at];
            std::fill(v, v + BandCount, largest);
        }
    }
    // An end band that holds the row's maximum (band 8) or exceeds its inner neighbour (bands 0
    // and 8) is discarded and filled again below.
    if (v[8] == largest) {
        v[8] = -1.0;
    }
    if (v[1] > 0.0 && v[1] < v[0]) {
        v[0] = -1.0;
    }
    if (v[7] > 0.0 && v[7] < v[8]) {
        v[8] = -1.0;
    }
    double sum = 0.0;
    int positive = 0;
    for (int j = 0; j < BandCount; ++j) {
        if (v[j] > 0.0) {
            sum += v[j];
            ++positive;
        }
    }
    if (positive == 0) {
        std::fill(v, v + BandCount, 0.0);
        return false;
    }
    const double mu = sum / positive;
    for (int j = 0; j < BandCount; ++j) {
        if (v[j] >= 0.0) {
            continue;
        }
        // Gaps are filled from left to right, each using the neighbour just filled, which gives a
        // straight line. With 2 in band 2 and 5 in band 5, band 3 becomes (2 * 2 + 5) / 3 = 3 and
        // band 4 becomes (3 + 5) / 2 = 4. Gaps at either end copy the nearest value, but no more
        // than the mean.
        int q = j;
        while (q < BandCount - 1 && v[q] < 0.0) {
            ++q;
        }
        if (v[q] >= 0.0) {
            v[j] = j > 0 ? ((q - j) * v[j - 1] + v[q]) / (q - j + 1) : std::min(v[q], mu);
        } else {
            v[j] = j > 0 ? std::min(v[j - 1], mu) : 0.0;
        }
    }
    // The cap uses the maximum found at the start, even if that value has since been discarded.
    if (!chroma) {
        for (int j = 4; j < BandCount; ++j) {
            v[j] = std::min(v[j], weights[j] * largest);
        }
    }
    return true;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDenoiseMeasureModule)
