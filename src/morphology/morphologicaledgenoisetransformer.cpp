// The morphological edge noise: four passes over the run data, each skipped when it cannot change anything.
#include "morphologicaledgenoisetransformer.h"
#include <algorithm>
#include <crt/crt.h>
#include "common/bitonaltransform.h"
#include "common/lazyimage.h"
#include "frame/registration.h"
#include "toolset/bwimagehelper.h"
#include "toolset/rotateimpl.h"

namespace Image {

namespace {

// A chance scaled to draws, as a whole number in 0 ... 32767 (NaN 0): archived doubles come unchecked.
int ScaledCount(double value)
{
    if (!(value > 0)) {
        return 0;
    }
    // Compared before the cast, as converting a double beyond the int range is undefined. The
    // fraction is dropped: 3276.7 gives 3276.
    return value >= 32767 ? 32767 : static_cast<int>(value);
}

} // namespace

void CMorphologicalEdgeNoiseTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    TransformBitonal<IMorphologicalEdgeNoiseParams>(this, result, image, params, converters,
        "morphologicaledgenoisetransformer", 30, 39, [this, image](const IMorphologicalEdgeNoiseParams* typed) {
            LObj::CPtr<IImage> made(const_cast<IImage*>(image));
            // An archived step comes unchecked: 0 reads as size 1 and 65535 as size 0. Either way
            // the source image itself is returned, not a copy.
            if (static_cast<int16_t>(typed->GetNoiseSize()) >= 2) {
                LoadNoiseSettings(typed);
                AddEdgeNoise(made, image);
            }
            return made;
        });
}

void CMorphologicalEdgeNoiseTransformer::LoadNoiseSettings(const IMorphologicalEdgeNoiseParams* params)
{
    // Written as "below 1" so that NaN fails too.
    const double weights = params->GetHorizontalWeight() + params->GetVerticalWeight() + params->GetDiagonalWeight();
    const double chances = params->GetShrinkProbability() + params->GetGrowProbability();
    if (!(weights < 1.0) || !(chances < 1.0)) {
        LObj::GenerateInternalError("morphologicaledgenoisetransformer", 58);
        return;
    }
    rowWeight = params->GetHorizontalWeight();
    columnWeight = params->GetVerticalWeight();
    // The diagonal weight is shared by the two diagonal passes: 0.2 gives each of them 0.1.
    plusDiagonalWeight = params->GetDiagonalWeight() / 2;
    minusDiagonalWeight = params->GetDiagonalWeight() / 2;
    SetScales(params->GetShrinkProbability(), params->GetGrowProbability());
    threshold = params->GetBinarizationThreshold();
    // The distance in pixels an edge moves, 1 for noise size 2. Transform has already turned away
    // sizes that would make it less than 1.
    step = static_cast<int16_t>(params->GetNoiseSize() - 1);
}

// Cuts the range of draws into five bands: run kept, start shrunk, end shrunk, start grown, end
// grown. With a = 3000 and b = 1000 the limits are 28767, 30267, 31767 and 32267. With both counts
// 0, t0 is 32767, by which AddEdgeNoise knows to skip the pass.
CEdgeNoiseThresholds CMorphologicalEdgeNoiseTransformer::ComputeNoiseThresholds(double weight) const
{
    const int a = ScaledCount(weight * shrinkScale);
    const int b = ScaledCount(weight * growScale);
    CEdgeNoiseThresholds t;
    t.t0 = 32767 - a - b;
    t.t1 = t.t0 + a / 2;
    t.t2 = t.t0 + a;
    t.t3 = t.t2 + b / 2;
    return t;
}

void CMorphologicalEdgeNoiseTransformer::AddEdgeNoise(LObj::CPtr<IImage>& result, const IImage* image)
{
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int resolution = GetResolution(info.Ptr());
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    // An image without pixels has no data block and no runs to move.
    if (width <= 0 || height <= 0) {
        result = CreateObject<IImageServices>(L"Image.ImageServices")->CreateFilledBWImage(width, height, resolution, 1);
        return;
    }
    CRLEImage current;
    CopyRLEImageToData(current, image);
    // A fixed seed makes the noise repeatable for the same image and parameters. The passes draw
    // on from one sequence, so their order, and each draw a pass takes, changes the noise of those
    // after it.
    crt_srand(3);
    CRLEImage next;
    CRLEImage turned;
    const CEdgeNoiseThresholds rows = ComputeNoiseThresholds(rowWeight);
    if (rows.t0 < 32767) {
        AddRowNoise(next, current, rows);
        current = next;
    }
    const CEdgeNoiseThresholds columns = ComputeNoiseThresholds(columnWeight);
    if (columns.t0 < 32767) {
        // Columns become rows, so that AddRowNoise serves them too. Transpose takes its source
        // first and its target second, unlike the other helpers here.
        CRLEImage::Transpose(current, turned);
        AddRowNoise(next, turned, columns);
        CRLEImage::Transpose(next, current);
    }
    const double diagonalWeights[2] = { plusDiagonalWeight, minusDiagonalWeight };
    for (int pass = 0; pass < 2; ++pass) {
        const CEdgeNoiseThresholds t = ComputeNoiseThresholds(diagonalWeights[pass]);
        // Skipping matters beyond speed: turning through gray and back can alter pixels even if no
        // run moves.
        if (t.t0 == 32767) {
            continue;
        }
        const int angle = pass == 0 ? 45 : -45;
        RotateBitonalData(turned, current, angle);
        AddRowNoise(next, turned, t);
        RotateBitonalData(turned, next, -angle);
        // The image turned there and back need not have the original size, and the next pass and
        // the result need width x height again.
        CutCentre(current, turned, width, height);
    }
    CreateRLEImageFromData(result, current, resolution);
}

// Takes one draw for each run and moves at most one of its ends. With step 2, the run 10 ... 15
// (end exclusive) becomes 12 ... 15, 10 ... 13, 8 ... 15 or 10 ... 17, or stays.
void CMorphologicalEdgeNoiseTransformer::AddRowNoise(CRLEImage& target, const CRLEImage& source,
    const CEdgeNoiseThresholds& t) const
{
    const int width = source.GetWidth();
    const int k = step;
    // The source's word count is enough: a run yields at most one run and a line one terminator.
    CRLEImage made(CRLEImageData::Create(source.GetUsedWordCount()));
    made.GetData()->SetSize(width, source.GetHeight());
    int16_t* out = made.GetLines();
    const int16_t* line = source.GetLines();
    for (int y = 0; y < source.GetHeight(); ++y) {
        int16_t* const first = out;
        for (; line[0] != RLE_END; line += 2) {
            int s = line[0];
            int e = line[1];
            // Drawn before the length is looked at, so a run that vanishes uses up a draw as well.
            const int r = crt_rand();
            if (r < t.t0) {
                // kept as it is
            } else if (r < t.t1) {
                // A run no longer than the step would end up empty or reversed, so it is left out:
                // 10 ... 12 at step 2 has nothing left.
                if (e - s <= k) {
                    continue;
                }
                s += k;
            } else if (r < t.t2) {
                if (e - s <= k) {
                    continue;
                }
                e -= k;
            } else if (r < t.t3) {
                s = std::max(s - k, 0);
            } else {
                e = std::min(e + k, width);
            }
            // Only a grown end reaches the next run; the larger end is kept, so nothing is lost.
            out = RLEPutJoinedRun(first, out, s, e);
        }
        // The terminator fills two words, like a run.
        line += 2;
        out = RLEWriteTerminator(out);
    }
    target = made;
}

// Runs are turned by way of gray, so that the binarization threshold decides which of the turned
// pixels become black. The source is left as it was; the target is assigned last.
void CMorphologicalEdgeNoiseTransformer::RotateBitonalData(CRLEImage& target, CRLEImage& source, int angle) const
{
    LObj::CPtr<IImage> bitonal;
    // This resolution stays with the passing image; AddEdgeNoise gives the result the source's
    // own.
    CreateRLEImageFromData(bitonal, source, 300);
    const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(bitonal.Ptr(), nullptr);
    const LObj::CPtr<IImage> rotated = LazyImage(new CRotateGrayImpl(gray.Ptr(), LObj::rational(angle)));
    const LObj::CPtr<IImage> back = ApplyColorityConversionToRLE(rotated.Ptr(), threshold);
    CRLEImage data;
    CopyRLEImageToData(data, back.Ptr());
    target = data;
}

void CMorphologicalEdgeNoiseTransformer::CutCentre(CRLEImage& target, const CRLEImage& source, int width, int height)
{
    const int dw = source.GetWidth() - width;
    const int dh = source.GetHeight() - height;
    // Both branches round the half up: 5 columns too many give dx = 3, 5 too few give -2, so that
    // source column 0 lands in column 2.
    const int dx = dw > 0 ? (dw + 1) / 2 : dw / 2;
    const int dy = dh > 0 ? (dh + 1) / 2 : dh / 2;
    // Room for a terminator on each line the source lacks.
    CRLEImage made(CRLEImageData::Create(source.GetUsedWordCount() + height));
    made.GetData()->SetSize(width, height);
    int16_t* out = made.GetLines();
    const int16_t* line = source.GetLines();
    int lineIndex = 0;
    for (int y = 0; y < height; ++y) {
        // Result row y comes from this source row; with dy = -2 the first two result rows have
        // none and stay without runs.
        const int wanted = dy + y;
        if (wanted < 0 || wanted >= source.GetHeight()) {
            out = RLEWriteTerminator(out);
            continue;
        }
        // Lines differ in length, so they can only be walked in order. The wanted row never goes
        // back, which makes one walk over the source enough.
        for (; lineIndex < wanted; ++lineIndex) {
            line = RLESkipLine(line);
        }
        // Keeps source columns dx ... dx + width - 1 and shifts them by -dx to begin at 0.
        out = RLELineCut(line, dx, dx + width, out, -dx);
    }
    target = made;
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CMorphologicalEdgeNoiseTransformer)
