// Colour clusterization. The k-means runs on bins, at most 10 clusters and 20 iterations whatever the page size;
// pixels are visited for the histogram, the cluster sums and the result. Clusters of equal pixel count keep
// their index order when sorted.
#include "colorclusterization.h"
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>
#include "frame/registration.h"
#include "icolorclusterizationparams.h"

namespace Image {

namespace {

// Reduces the colours of a gray or RGB image by painting large clusters of similar pixels in their
// mean. The texture-smoothed image is counted into coarse bins, seeds are picked from the fullest
// and then the farthest bins, and k-means moves the centres. After a last assignment, pixel sums
// are taken per cluster, close clusters are merged once, and each bin is either repainted with its
// cluster's mean or left alone. Gray and RGB share these steps through templates and differ in
// bins, distances and centres; owner, indexed by bin, links the steps.
const int GrayBins = 30;
// 30 achromatic bins by value, then 60 hues of 30 saturations of 30 values; 54030 in all, so a bin
// number fits in uint16_t.
const int ColorBins = 30 + 30 * 30 * 60;
const int MaxClusters = 10;
const int MaxIterations = 20;
// The least squared distance of a new seed, 5 gray bins, and also the change of the summed error
// below which k-means stops.
const int StopDistance = 25;

// H spans its circle over 0..255, and V is the mean of the three channels, not their maximum.
struct CHsv {
    uint8_t H, S, V;
};

// floor(n / q) for 0 < q <= 1530 and n·q < 2^40 (0 for q = 0) by a multiplication: with M = ceil(2^40 / q), n·M / 2^40
// exceeds n / q by less than n·q / (q·2^40) < 1 / q, too little to reach the next integer. The divisions of
// every pixel's hue and saturation, without a divide instruction.
struct CReciprocals {
    // M[0] stays 0, so a division by 0 yields 0. For q = 3 the entry is 366503875926, and 10 times
    // it shifted by 40 bits gives 3.
    uint64_t M[1531] = {};
    constexpr CReciprocals()
    {
        for (uint64_t q = 1; q <= 1530; ++q) {
            M[q] = ((uint64_t(1) << 40) + q - 1) / q;
        }
    }
};
constexpr CReciprocals Reciprocals{};

// n must not be negative, and q must stay within the table: HsvOf passes 6 * d or max, at most
// 1530.
inline int Divide(int n, int q)
{
    return static_cast<int>((static_cast<uint64_t>(n) * Reciprocals.M[q]) >> 40);
}

// Returned by value and inlined: the pixel loop keeps it in registers. Every sextant's value is made and one
// selected, without jumps: the colours of a page follow no pattern. A gray pixel (d = 0) divides 0 by the
// table's entry 0, which is 0.
__attribute__((always_inline)) inline CHsv HsvOf(int b, int g, int r)
{
    // h6 is the hue on a circle of 6 * d. For b = 0, g = 128, r = 255, d is 255 and hr is 128, so
    // H = 32640 / 1530 = 21, S = 255 and V = 127. When two channels share the maximum, either
    // one's formula gives the same hue.
    const int max = std::max({b, g, r}), min = std::min({b, g, r}), d = max - min;
    const int hr = min == g ? 5 * d + max - b : d - max + g;
    const int hg = min == b ? d - r + max : 3 * d - max + b;
    const int hb = min == r ? 3 * d - g + max : 5 * d - max + r;
    const int h6 = max == r ? hr : (max == g ? hg : hb);
    return CHsv{static_cast<uint8_t>(Divide(h6 * 255, 6 * d)), static_cast<uint8_t>(Divide(d * 255, max)),
        static_cast<uint8_t>((b + g + r) / 3)};
}

inline int BinOf(CHsv hsv)
{
    // Weakly saturated (S below 18) or dark (V below 27) colours are binned by value alone. H =
    // 21, S = 255, V = 127 gives h = 4, s = 28, v = 14 and bin 30 + 14 + 840 + 3600 = 4484.
    const int v = hsv.V / 9, s = hsv.S / 9, h = hsv.H / 5;
    return (s < 2) | (v < 3) ? v : 30 + v + 30 * s + 900 * h;
}

struct CThresholds {
    int Merge;     // M
    double Size;   // t
    int Distance;  // D
};

CThresholds ThresholdsOf(int p, int64_t area)
{
    // Size falls from a quarter of the area at p = 0 to a hundredth at p = 100; p = 40 on 1000000
    // pixels gives 154000, with Merge 10 and Distance 20. Those two are compared with squared bin
    // distances.
    const double a = static_cast<double>(area);
    return CThresholds{static_cast<int>(p * 0.25), a * 0.25 + (a * 0.01 - a * 0.25) * p * 0.01, static_cast<int>(p * 0.5)};
}

int LevelOf(const LObj::IObject* params)
{
    return CheckCast<IColorClusterizationParams>(params)->GetPercent();
}

// Both paths read their pixels from this smoothed image afterwards, so those that are not
// repainted carry smoothed values rather than the original ones.
LObj::CPtr<IImage> TextureSmoothed(const IImage* image)
{
    return ApplyTransformer(image, L"Image.TextureSmoother", nullptr, nullptr);
}

// The k-means over bins shared by both paths. TCentre is int (gray) or CColorCentre; distance(bin, centre).
template <class TCentre, class TDistance, class TRecompute>
void KMeans(const std::vector<int>& bins, std::vector<TCentre>& centres, std::vector<int>& owner, TDistance distance,
    TRecompute recompute)
{
    // centres must not be empty. Starting from 0 lets a first error below 25 end the loop at once,
    // with the seeds as centres.
    int64_t previous = 0;
    for (int iteration = 0; iteration < MaxIterations; ++iteration) {
        int64_t error = 0;
        for (int bin : bins) {
            int best = 0;
            int bestDistance = distance(bin, centres[0]);
            for (int k = 1; k < static_cast<int>(centres.size()); ++k) {
                const int d = distance(bin, centres[k]);
                // Strictly smaller: of equally near centres the lowest index wins.
                if (d < bestDistance) {
                    best = k;
                    bestDistance = d;
                }
            }
            owner[bin] = best;
            error += bestDistance;
        }
        if (std::llabs(error - previous) < StopDistance) {
            return;
        }
        previous = error;
        recompute();
    }
}

// KMeans may end on a recompute, which leaves owner one step behind the centres; this brings it in
// line before pixels are summed.
template <class TCentre, class TDistance>
void Assign(const std::vector<int>& bins, const std::vector<TCentre>& centres, std::vector<int>& owner, TDistance distance)
{
    for (int bin : bins) {
        int best = 0;
        for (int k = 1; k < static_cast<int>(centres.size()); ++k) {
            if (distance(bin, centres[k]) < distance(bin, centres[best])) {
                best = k;
            }
        }
        owner[bin] = best;
    }
}

// Seeds: the farthest non-empty bin of candidates from its nearest centre, while that distance is 25 or more.
template <class TCentre, class TDistance, class TMake>
void SeedFarthest(const std::vector<int>& candidates, std::vector<TCentre>& centres, size_t limit, TDistance distance,
    TMake make)
{
    // Needs one centre to measure from. With the gray bins 0..28 all in use and 28 the fullest,
    // the next seeds are 0 (distance 784), 14 (196) and 7 (49).
    while (centres.size() < limit) {
        int farthest = -1;
        int largest = 0;
        for (int bin : candidates) {
            int nearest = distance(bin, centres[0]);
            for (size_t k = 1; k < centres.size(); ++k) {
                nearest = std::min(nearest, distance(bin, centres[k]));
            }
            if (nearest > largest) {
                largest = nearest;
                farthest = bin;
            }
        }
        if (farthest < 0 || largest < StopDistance) {
            return;
        }
        centres.push_back(make(farthest));
    }
}

// Cluster indices by pixel count, largest first; equal counts keep their order.
std::vector<int> SortedByCount(const std::vector<int64_t>& counts)
{
    std::vector<int> order(counts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    return order;
}

// The first cluster in that order with later ones within the merge distance absorbs them all, then merging stops.
template <class TClose, class TAbsorb>
void MergeFirst(const std::vector<int>& order, TClose close, TAbsorb absorb)
{
    // close looks at centres that absorb leaves in place, so merging does not chain: with a limit
    // of 25 and gray centres 3, 6 and 9 in that order, 3 absorbs 6 but not 9, which is 36 away.
    for (size_t i = 0; i < order.size(); ++i) {
        bool merged = false;
        for (size_t j = i + 1; j < order.size(); ++j) {
            if (close(order[i], order[j])) {
                absorb(order[i], order[j]);
                merged = true;
            }
        }
        if (merged) {
            return;
        }
    }
}

void ClusterizeGrayImage(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params)
{
    if (image->GetColority() != C_Gray) {
        LObj::GenerateInternalError("colorclusterization", 96);
        return;
    }
    const LObj::CPtr<IImage> smoothed = TextureSmoothed(image);
    const LObj::CPtr<IImageInfo> info = smoothed->GetImageInfo();
    const int width = info->GetWidth(), height = info->GetHeight();
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(smoothed.Ptr());
    // A gray value decides its bin, so the pixels are counted once by value and the bins and cluster sums
    // come from those counts.
    std::vector<int64_t> values(256, 0), histogram(GrayBins, 0);
    for (int y = 0; y < height; ++y) {
        const CGrayColor* row = reader->GetLine(y);
        for (int x = 0; x < width; ++x) {
            ++values[row[x].Value];
        }
        reader->ReleaseLine(y);
    }
    for (int v = 0; v < 256; ++v) {
        histogram[v / 9] += values[v];
    }
    std::vector<int> bins;
    for (int bin = 0; bin < GrayBins; ++bin) {
        if (histogram[bin] > 0) {
            bins.push_back(bin);
        }
    }
    // No bin is filled when the image has no pixels; the image itself is the result then.
    if (bins.empty()) {
        result = const_cast<IImage*>(image);
        return;
    }
    const auto distance = [](int bin, int centre) { return (bin - centre) * (bin - centre); };
    std::vector<int> centres = {static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin())};
    SeedFarthest(bins, centres, MaxClusters, distance, [](int bin) { return bin; });
    std::vector<int> owner(GrayBins, 0);
    KMeans(bins, centres, owner, distance, [&] {
        for (size_t k = 0; k < centres.size(); ++k) {
            int64_t count = 0, weighted = 0;
            for (int bin : bins) {
                if (owner[bin] == static_cast<int>(k)) {
                    count += histogram[bin];
                    weighted += histogram[bin] * bin;
                }
            }
            // A cluster that lost its bins keeps its old centre. Otherwise the centre is the
            // pixel-weighted mean in bin units, rounded down: 100 pixels in bin 10 and 50 in bin
            // 13 give 1650 / 150 = 11.
            if (count > 0) {
                centres[k] = static_cast<int>(weighted / count);
            }
        }
    });
    const CThresholds limits = ThresholdsOf(LevelOf(params), int64_t(width) * height);
    Assign(bins, centres, owner, distance);
    std::vector<int64_t> counts(centres.size(), 0), sums(centres.size(), 0);
    for (int v = 0; v < 256; ++v) {
        counts[owner[v / 9]] += values[v];
        // Sums use the gray values themselves, so the mean is finer than a bin. Unused bins belong
        // to cluster 0 but add nothing.
        sums[owner[v / 9]] += values[v] * v;
    }
    MergeFirst(SortedByCount(counts),
        [&](int a, int b) { return distance(centres[a], centres[b]) <= limits.Merge; },
        [&](int into, int from) {
            counts[into] += counts[from];
            sums[into] += sums[from];
            for (int bin : bins) {
                if (owner[bin] == from) {
                    owner[bin] = into;
                }
            }
        });
    std::vector<uint8_t> lookup(256);
    for (int v = 0; v < 256; ++v) {
        const int k = owner[v / 9];
        const bool large = static_cast<double>(counts[k]) >= limits.Size;
        const uint8_t mean = static_cast<uint8_t>(counts[k] == 0 ? 0 : sums[k] / counts[k]);
        // The distance is taken to the surviving cluster's centre, so a bin absorbed from a
        // neighbour may still be too far and keep its value. A limit of 20 admits bins up to 4
        // away (16).
        lookup[v] = histogram[v / 9] > 0 && large && distance(v / 9, centres[k]) <= limits.Distance ? mean : v;
    }
    result = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableGrayImage(info.Ptr(), 4);
    const LObj::CPtr<IGrayImageWriter> writer = GetGrayWriter(result.Ptr());
    for (int y = 0; y < height; ++y) {
        const CGrayColor* row = reader->GetLine(y);
        CGrayColor* out = writer->GetLineBuffer(y);
        for (int x = 0; x < width; ++x) {
            out[x].Value = lookup[row[x].Value];
        }
        reader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

void ClusterizeColorImage(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params)
{
    if (image->GetColority() != C_RGB) {
        LObj::GenerateInternalError("colorclusterization", 190);
        return;
    }
    const LObj::CPtr<IImage> smoothed = TextureSmoothed(image);
    const LObj::CPtr<IImageInfo> info = smoothed->GetImageInfo();
    const int width = info->GetWidth(), height = info->GetHeight();
    // Each pixel's bin, kept so that the colour is converted once; the histogram in the same pass.
    std::vector<uint16_t> pixelBins(static_cast<size_t>(width) * height);
    const LObj::CPtr<IRGBImageReader> reader = GetRGBReader(smoothed.Ptr());
    std::vector<int64_t> histogram(ColorBins, 0);
    for (int y = 0; y < height; ++y) {
        const CRGBColor* row = reader->GetLine(y);
        uint16_t* to = pixelBins.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int bin = BinOf(HsvOf(row[x].Blue, row[x].Green, row[x].Red));
            to[x] = static_cast<uint16_t>(bin);
            ++histogram[bin];
        }
        reader->ReleaseLine(y);
    }
    std::vector<int> achromatic, chromatic, bins;
    for (int bin = 0; bin < ColorBins; ++bin) {
        if (histogram[bin] > 0) {
            (bin < 30 ? achromatic : chromatic).push_back(bin);
            bins.push_back(bin);
        }
    }
    std::vector<CColorCentre> centres;
    // Filled for used bins only, so distance must not be asked about an empty one.
    std::vector<CColorCentre> binCentres(ColorBins);
    for (int bin : bins) {
        binCentres[bin] = BinCentre(bin);
    }
    const auto distance = [&](int bin, const CColorCentre& c) { return ClusterDistance(binCentres[bin], c); };
    const auto fullest = [&](const std::vector<int>& among) {
        return *std::max_element(among.begin(), among.end(), [&](int a, int b) { return histogram[a] < histogram[b]; });
    };
    if (!achromatic.empty()) {
        centres.push_back(BinCentre(fullest(achromatic)));
        // Gray seeds stop at 5 centres so that at least 5 places remain for chromatic ones.
        SeedFarthest(achromatic, centres, 5, distance, BinCentre);
    }
    if (!chromatic.empty()) {
        // The chromatic seeds fill the clusters up to ten.
        centres.push_back(BinCentre(fullest(chromatic)));
        // Distances count from the gray centres too, so a chromatic bin close to one of them adds
        // no further seed.
        SeedFarthest(chromatic, centres, MaxClusters, distance, BinCentre);
    }
    std::vector<int> owner(ColorBins, 0);
    if (!centres.empty()) {
        KMeans(bins, centres, owner, distance, [&] {
            for (size_t k = 0; k < centres.size(); ++k) {
                CColorCentre& c = centres[k];
                int64_t nA = 0, vA = 0, nC = 0, hC = 0, sC = 0, vC = 0;
                for (int bin : bins) {
                    if (owner[bin] != static_cast<int>(k)) {
                        continue;
                    }
                    const int64_t n = histogram[bin];
                    if (bin < 30) {
                        nA += n;
                        vA += n * bin;
                        continue;
                    }
                    const CColorCentre& b = binCentres[bin];
                    // The bin's hue brought next to the centre's on the circle of 60.
                    int h = b.H;
                    // Hues are averaged as numbers, so those across the wrap are shifted: for a
                    // centre at 2, hue 50 counts as -10, and with equally many pixels at 2 the
                    // mean -4 is brought back to 56. A gray centre's 255 raises all hues by 60,
                    // which is taken off again after the division.
                    if (2 * std::abs(h - c.H) > 60) {
                        h = 2 * c.H < 60 ? h - 60 : h + 60;
                    }
                    nC += n;
                    hC += n * h;
                    sC += n * b.S;
                    vC += n * b.V;
                }
                if (nA + nC == 0) {
                    continue;
                }
                // 255 marks a centre without hue, as BinCentre does for achromatic bins.
                int h = 255;
                if (nC > 0) {
                    h = static_cast<int>(hC / nC);
                    h = h < 0 ? h + 60 : h >= 60 ? h - 60 : h;
                }
                c.H = h;
                // Gray pixels count as saturation 0 here, so they pull a mixed cluster's S down
                // while its hue comes from the chromatic ones.
                c.S = static_cast<int>(sC / (nC + nA));
                c.V = static_cast<int>((vC + vA) / (nC + nA));
            }
        });
    }
    const CThresholds limits = ThresholdsOf(LevelOf(params), int64_t(width) * height);
    result = CreateObject<IImageServices>(L"Image.ImageServices")->CreateWritableRGBImage(info.Ptr(), 4);
    if (centres.empty()) {
        return;
    }
    Assign(bins, centres, owner, distance);
    const size_t n = centres.size();
    std::vector<int64_t> counts(n, 0), blue(n, 0), green(n, 0), red(n, 0);
    for (int y = 0; y < height; ++y) {
        const CRGBColor* row = reader->GetLine(y);
        const uint16_t* binRow = pixelBins.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int k = owner[binRow[x]];
            ++counts[k];
            blue[k] += row[x].Blue;
            green[k] += row[x].Green;
            red[k] += row[x].Red;
        }
        reader->ReleaseLine(y);
    }
    MergeFirst(SortedByCount(counts),
        [&](int a, int b) { return ClusterDistance(centres[a], centres[b]) <= limits.Merge; },
        [&](int into, int from) {
            counts[into] += counts[from];
            blue[into] += blue[from];
            green[into] += green[from];
            red[into] += red[from];
            for (int bin : bins) {
                if (owner[bin] == from) {
                    owner[bin] = into;
                }
            }
        });
    std::vector<CRGBColor> means(n);
    std::vector<bool> large(n);
    for (size_t k = 0; k < n; ++k) {
        large[k] = static_cast<double>(counts[k]) >= limits.Size;
        if (counts[k] > 0) {
            means[k] = CRGBColor{static_cast<uint8_t>(blue[k] / counts[k]), static_cast<uint8_t>(green[k] / counts[k]),
                static_cast<uint8_t>(red[k] / counts[k])};
        } else {
            // No used bin belongs to such a cluster; the branch avoids dividing by zero.
            means[k] = CRGBColor{0, 0, 0};
        }
    }
    // Per bin: repainted with its cluster's mean, or not.
    std::vector<uint8_t> repaint(ColorBins, 0);
    for (int bin : bins) {
        const int k = owner[bin];
        // Decided once per bin, after merging, because the counts and owners are final only then.
        repaint[bin] = large[k] && distance(bin, centres[k]) <= limits.Distance;
    }
    const LObj::CPtr<IRGBImageWriter> writer = GetRGBWriter(result.Ptr());
    for (int y = 0; y < height; ++y) {
        const CRGBColor* row = reader->GetLine(y);
        const uint16_t* binRow = pixelBins.data() + static_cast<size_t>(y) * width;
        CRGBColor* out = writer->GetLineBuffer(y);
        for (int x = 0; x < width; ++x) {
            const int bin = binRow[x];
            out[x] = repaint[bin] ? means[owner[bin]] : row[x];
        }
        reader->ReleaseLine(y);
        writer->ReleaseLine(y);
    }
}

} // namespace

// Bytes come in as blue, green, red and go out as H, S, V.
void ConvertRGBToHSV(const uint8_t bgr[3], uint8_t hsv[3])
{
    const CHsv made = HsvOf(bgr[0], bgr[1], bgr[2]);
    hsv[0] = made.H;
    hsv[1] = made.S;
    hsv[2] = made.V;
}

// Squared distance in bin units. Against a gray centre a chromatic one adds its own S squared and
// its hue is ignored, as if the gray one had saturation 0.
int ClusterDistance(const CColorCentre& a, const CColorCentre& b)
{
    int distance = (a.V - b.V) * (a.V - b.V);
    const bool ca = a.IsChromatic(), cb = b.IsChromatic();
    if (ca && cb) {
        int dh = std::abs(a.H - b.H);
        // The shorter way round the circle of 60: hues 50 and 5 differ by 45, taken as 15.
        if (2 * dh > 60) {
            dh = 60 - dh;
        }
        distance += dh * dh + (a.S - b.S) * (a.S - b.S);
    } else if (ca) {
        distance += a.S * a.S;
    } else if (cb) {
        distance += b.S * b.S;
    }
    return distance;
}

// Undoes BinOf: 4484 - 30 = 4454 gives H = 4, S = 28, V = 14.
CColorCentre BinCentre(int bin)
{
    if (bin < 30) {
        return CColorCentre{255, 0, bin};
    }
    const int i = bin - 30;
    return CColorCentre{i / 900, i % 900 / 30, i % 30};
}

int ColorBin(const uint8_t hsv[3])
{
    return BinOf(CHsv{hsv[0], hsv[1], hsv[2]});
}

void CColorClusterizator::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("colorclusterization", 40);
        return;
    }
    // Appended ahead of the switch, so bitonal images that come back unchanged get it too.
    AppendConverter(converters, this, image, params);
    switch (image->GetColority()) {
    case C_BW:
        result = const_cast<IImage*>(image);
        return;
    case C_Gray:
        ClusterizeGrayImage(result, image, params);
        return;
    case C_RGB:
        ClusterizeColorImage(result, image, params);
        return;
    default:
        LObj::GenerateInternalError("colorclusterization", 55);
        return;
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CColorClusterizator)
