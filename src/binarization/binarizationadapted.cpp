// The adapted binarizer. Only the target's rows are sampled; the columns are the sample region's runs there.
#include "binarizationadapted.h"
#include "binarizationfast.h"
#include "frame/registration.h"
#include "iadaptedbinarizationparams.h"

namespace Image {

// Binarizes with the fast binarizer after replacing some of its block thresholds by one threshold
// measured on the image itself. Transform settles empty and bitonal images first, then prepares
// the block grid, lets AdaptBlockThresholds overwrite blocks in it and asks for the bitonal image,
// in that order. AdaptBlockThresholds totals the gray values under the sample region and
// AdaptedThreshold turns the total into the threshold. An empty target region stands for the whole
// image.
void AdaptBlockThresholds(CBinarizationFast* binarizer, const IAdaptedBinarizationParams* params, int width, int height)
{
    const IRegion* target = params->GetTargetRegion();
    LObj::CPtr<IRegion> whole;
    if (target->IsEmpty()) {
        whole = CreateRegionFromRect(LObj::CRect(0, 0, width, height));
        target = whole.Ptr();
    }
    // The target's rectangle and the sample's runs are clipped to the image: beyond it there are no rows.
    const LObj::CRect box = target->GetBoundingRect();
    const LObj::CRect r(std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, width),
        std::min(box.bottom, height));
    const IRegion* sample = params->GetSampleRegion();
    const LObj::CPtr<IGrayImageReader> reader = GetGrayReader(binarizer->GetGrayImage());
    int64_t sum = 0, count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const CGrayColor* row = reader->GetLine(y);
        for (const int16_t* run = sample->GetLine(y); run[0] != RLE_END; run += 2) {
            // Clipping can leave s beyond e, as for a run wholly to the right of the image, so the
            // count below is kept from going down.
            const int s = std::max<int>(run[0], 0), e = std::min<int>(run[1], width);
            for (int x = s; x < e; ++x) {
                sum += row[x].Value;
            }
            count += std::max(0, e - s);
        }
        reader->ReleaseLine(y);
    }
    const int t = AdaptedThreshold(sum, count);
    // With r.right = 0 the division (0 - 1) / 32 truncates to 0, so without this test an empty
    // rectangle could still change block 0.
    if (r.IsEmpty()) {
        return;
    }
    // The right edge is exclusive: 64 ends in block 1, 65 in block 2.
    const int bx1 = std::min((r.right - 1) / 32, binarizer->GetBlockColumns() - 1);
    const int by1 = std::min((r.bottom - 1) / 32, binarizer->GetBlockRows() - 1);
    for (int by = r.top / 32; by <= by1; ++by) {
        for (int bx = r.left / 32; bx <= bx1; ++bx) {
            // Prepare has already smoothed the grid, so t is not blended with its neighbours, and
            // a block the target only touches changes as a whole.
            binarizer->SetBlockThreshold(bx, by, t);
        }
    }
}

int AdaptedThreshold(int64_t sum, int64_t count)
{
    if (count <= 0) {
        return 200;
    }
    // The product with 0.6 first, then the quotient, both in single precision.
    const float product = static_cast<float>(sum) * 0.6f;
    // A sum of 1000 over 10 pixels, mean 100, gives 60.
    return static_cast<int>(product / static_cast<float>(count));
}

CBinarizationAdapted::CBinarizationAdapted() : imageServices(CreateObject<IImageServices>(L"Image.ImageServices")) {}

void CBinarizationAdapted::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("binarizationadapted", 44);
        return;
    }
    AppendConverter(converters, this, image, params);
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    const int width = info->GetWidth(), height = info->GetHeight();
    if (width == 0 || height == 0) {
        result = imageServices->CreateWritableBWImage(info.Ptr());
        return;
    }
    if (image->GetColority() == C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    const LObj::CPtr<CBinarizationFast> binarizer = new CBinarizationFast();
    binarizer->Prepare(image);
    const IAdaptedBinarizationParams* typed = CheckCast<IAdaptedBinarizationParams>(params);
    CheckedPointer(typed->GetSampleRegion());
    CheckedPointer(typed->GetTargetRegion());
    // An empty sample region leaves the thresholds of the fast binarizer as they are.
    if (!typed->GetSampleRegion()->IsEmpty()) {
        AdaptBlockThresholds(binarizer.Ptr(), typed, width, height);
    }
    result = binarizer->CreateBitonalImage();
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CBinarizationAdapted)
