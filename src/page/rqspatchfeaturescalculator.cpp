// The patch features: the grid column by column, each patch cut by "Image.CutTransformer", histograms through one
// calculator for the call, patches with too few black or too few white pixels dropped.
#include "rqspatchfeaturescalculator.h"
#include <cmath>
#include "common/runbyname.h"
#include "frame/registration.h"
#include "icutparams.h"
#include "rlehistogramcalculator.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

const wchar_t* const section = L"FeaturesCalculator";

// A missing key yields the default text "-1" and text that does not parse is reset to -1, so the
// caller recognises both cases by one value. The field is overwritten either way.
void ReadInt(const LObj::CIniFile& file, const wchar_t* key, int32_t& value)
{
    const LObj::CUnicodeString defaultText = LObj::UnicodeStr(-1, 10);
    int read = -1;
    if (!file.GetString(section, key, defaultText).Value(read, 10)) {
        read = -1;
    }
    value = read;
}

// Works as ReadInt does, with 0.0 as the mark of a missing or unreadable value.
void ReadDouble(const LObj::CIniFile& file, const wchar_t* key, double& value)
{
    const LObj::CUnicodeString defaultText = LObj::UnicodeStr(0.0);
    double read = 0.0;
    if (!file.GetString(section, key, defaultText).Value(read)) {
        read = 0.0;
    }
    value = read;
}

// A double left at its default 0.0; NaN counts as one too.
bool IsUnset(double value)
{
    // Only NaN differs from itself, so the second comparison is what catches it.
    return !(value != 0.0 && value == value);
}

// Calculate accepts only a patch of exactly patchSize by patchSize, so the rectangle must lie
// wholly inside the gray image.
void CutPatch(LObj::CPtr<IImage>& result, const IImage* gray, const LObj::CRect& rect)
{
    const LObj::CPtr<ICutParams> params = CreateObject<ICutParams>(L"Image.CutParams");
    params->SetRegion(CreateRegionFromRect(rect).Ptr());
    ApplyTransformer(result, gray, L"Image.CutTransformer", params.Ptr(), nullptr);
}

} // namespace

// All five fields are read before the first is checked, so an error at a check comes after the
// previous settings were replaced. The checks look only for the marks of an unset value: a
// PatchSize of 0 passes here and is refused by CalculateFeatures.
void CRQSPatchFeaturesCalculator::LoadFromIniFile(const LObj::CUnicodeString& path)
{
    if (!LObj::FileSystem::AccessFile(path, 0xFF00FF00u)) {
        LObj::GenerateInternalError("rqspatchfeaturescalculator", 101);
        return;
    }
    const LObj::CIniFile file(LObj::FileSystem::MakeFullPath(path));
    if (!file.HasSection(section)) {
        LObj::GenerateInternalError("rqspatchfeaturescalculator", 106);
        return;
    }
    ReadInt(file, L"MaxStrokeLength", maxStrokeLength);
    ReadDouble(file, L"MinBlackPart", minBlackPart);
    ReadInt(file, L"PatchSize", patchSize);
    ReadDouble(file, L"Offset", offset);
    ReadInt(file, L"BinarizationThreshold", binarizationThreshold);
    if (maxStrokeLength == -1) {
        LObj::GenerateInternalError("rqspatchfeaturescalculator", 115);
        return;
    }
    if (IsUnset(minBlackPart)) {
        LObj::GenerateInternalError("rqspatchfeaturescalculator", 116);
        return;
    }
    if (patchSize == -1) {
        LObj::GenerateInternalError("rqspatchfeaturescalculator", 117);
        return;
    }
    // Zero is the unset mark, so a file cannot ask for a grid without margins.
    if (IsUnset(offset)) {
        LObj::GenerateInternalError("rqspatchfeaturescalculator", 118);
        return;
    }
    if (binarizationThreshold == -1) {
        LObj::GenerateInternalError("rqspatchfeaturescalculator", 119);
        return;
    }
}

// Four histograms with one bin per stroke length: 20 lengths make 80 features. The product is
// taken in 64 bits so that the comparison can see an overflow; 536870912 lengths would give
// 2147483648, one more than 32 bits hold.
int CRQSPatchFeaturesCalculator::GetFeatureCount() const
{
    const int64_t count = int64_t{ 4 } * maxStrokeLength;
    if (count != static_cast<int32_t>(count)) {
        LObj::GenerateInternalError("rqspatchfeaturescalculator", 130);
        return 0;
    }
    return static_cast<int>(count);
}

void CRQSPatchFeaturesCalculator::CalculateFeatures(const IImage* image, LObj::CArray<CPatchFeatures>& patches) const
{
    // Below 1 the last bin would be -1 and the grid would divide by zero.
    if (maxStrokeLength < 1 || patchSize < 1) {
        LObj::GenerateInternalError("rqspatchfeaturescalculator", 140);
        return;
    }
    const int featureCount = GetFeatureCount();
    const LObj::CPtr<IImage> gray = ApplyColorityConversionToGray(image, nullptr);
    const LObj::CPtr<IImageInfo> info = gray->GetImageInfo();
    const int64_t width = info->GetWidth();
    const int64_t height = info->GetHeight();
    // The offset is a fraction of each side, cut off at both ends. With width 1000, offset 0.1 and
    // patch size 64, the margins are 100 each and (1000 - 100 - 100 - 1) / 64 gives 12 columns,
    // covering 100 to 868. Because of the 1 subtracted, a span of exactly 640 gives 9 columns, not
    // 10. An image too small for one patch gives a count of zero or less, and the loops do not
    // run.
    const int64_t dx = RoundToInt(static_cast<double>(width) * offset);
    const int64_t dy = RoundToInt(static_cast<double>(height) * offset);
    const int64_t left = dx;
    const int64_t top = dy;
    const int64_t size = patchSize;
    const int64_t columns = (width - dx - left - 1) / size;
    const int64_t rows = (height - dy - top - 1) / size;

    // Shared by the patches of this call so its row buffers are reused, and local because
    // Calculate writes to them while this method may run on several threads.
    CRLEHistogramCalculator calculator(binarizationThreshold, maxStrokeLength, patchSize);
    CRunHistogram histograms[4];
    const double area = static_cast<double>(size) * static_cast<double>(size);
    for (int64_t i = 0; i < columns; ++i) {
        for (int64_t j = 0; j < rows; ++j) {
            // The right and bottom edges are exclusive: the next patch starts on them, so patches
            // neither overlap nor leave gaps.
            const LObj::CRect rect(static_cast<int32_t>(left + i * size), static_cast<int32_t>(top + j * size),
                static_cast<int32_t>(left + i * size + size), static_cast<int32_t>(top + j * size + size));
            LObj::CPtr<IImage> patch;
            CutPatch(patch, gray.Ptr(), rect);
            calculator.Calculate(patch.Ptr(), histograms);
            // Runs longer than the last bin count as its length.
            int64_t black = 0;
            // Every black pixel lies in exactly one vertical run, so run lengths times their
            // counts give the black pixels without another pass over the patch. Bins 2, 0, 1 mean
            // two runs of 1 and one of 3, hence 5 pixels.
            const int* blackColumns = histograms[RH_BlackColumns].GetPtr();
            for (int b = 0; b < maxStrokeLength; ++b) {
                black += int64_t{ b + 1 } * blackColumns[b];
            }
            const double blackPart = static_cast<double>(black) / area;
            const double whitePart = (area - static_cast<double>(black)) / area;
            // Both parts must be strictly greater: with 100 pixels and a minimum of 0.1, 10 black
            // pixels drop the patch and 11 keep it. A minimum of 0.5 or more drops every patch.
            // Written as a negation, the test also drops the patch when the minimum is NaN, which
            // an archive may hold.
            if (!(blackPart > minBlackPart && whitePart > minBlackPart)) {
                continue;
            }
            CPatchFeatures features;
            features.Rect = rect;
            features.Features = LML::CFloatVector(featureCount);
            int index = 0;
            // The index runs on across the histograms, so the order of TRunHistogram fixes each
            // feature's position in the vector the model reads. Reordering the enum would feed an
            // existing model the wrong features.
            for (const CRunHistogram& histogram : histograms) {
                int64_t runs = 0;
                for (int count : histogram) {
                    runs += count;
                }
                // Each histogram is scaled by its own run count. The added 1 keeps the scale
                // finite for an empty one and holds the sum below 1: counts 3, 1, 0 become 0.6,
                // 0.2, 0.
                const float scale = 1.0f / static_cast<float>(runs + 1);
                for (int count : histogram) {
                    features.Features.SetAt(index++, static_cast<float>(count) * scale);
                }
            }
            // Appended in grid order, top to bottom within each column; entries already in the
            // array stay.
            patches.Add(std::move(features));
        }
    }
}

// Reading and writing share this sequence, so moving a line would make existing archives load
// values into the wrong fields.
void CRQSPatchFeaturesCalculator::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    SerializeRaw(archive, maxStrokeLength);
    SerializeRaw(archive, patchSize);
    SerializeRaw(archive, offset);
    SerializeRaw(archive, minBlackPart);
    SerializeRaw(archive, binarizationThreshold);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CRQSPatchFeaturesCalculator)
