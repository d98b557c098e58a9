// The layer-wise binarizer. Of the first split the first layer is binarized (with the caller's chain), of the
// second split, with indices {0}, the second layer (without).
#include "idbinarizer.h"
#include "frame/registration.h"
#include "rle/rleline.h"
#include "toolset/bitonallinescratch.h"

namespace Image {

// Binarizes an image by colority: bitonal input is returned as it is, gray input goes straight to
// the main binarizer, and other input is split into layers twice. One layer from each split is
// binarized, and the two results are united row by row into a new image. A pixel is therefore
// black if it is black in at least one of the two layers.
LObj::CPtr<IImage> MergeBitonalImages(const IImage* a, const IImage* b)
{
    const LObj::CPtr<IImageInfo> info = CheckedPointer(a)->GetImageInfo();
    const LObj::CPtr<IImageInfo> other = CheckedPointer(b)->GetImageInfo();
    // The line buffer and the row loop below take their size from a alone, so b has to match it in
    // both dimensions.
    if (info->GetWidth() != other->GetWidth() || info->GetHeight() != other->GetHeight()) {
        LObj::GenerateInternalError("idbinarizer", 83);
        return nullptr;
    }
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImage> merged = services->CreateWritableBWImage(info.Ptr());
    const LObj::CPtr<IRLEImageWriter> writer = GetRLEWriter(merged.Ptr());
    const LObj::CPtr<IRLEImageReader> readerA = GetRLEReader(a);
    const LObj::CPtr<IRLEImageReader> readerB = GetRLEReader(b);
    const CBitonalLineScratch scratch(2 * static_cast<size_t>(MaxRLELineWords(info->GetWidth())));
    int16_t* line = scratch.Data();
    for (int y = 0; y < info->GetHeight(); ++y) {
        const int16_t* end = RLELineUnion(readerA->GetLine(y), readerB->GetLine(y), line);
        // The lines are released only after the union has read them.
        readerA->ReleaseLine(y);
        readerB->ReleaseLine(y);
        writer->PutLine(y, line, static_cast<int>(end - line));
    }
    return merged;
}

void CIdBinarizer::Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    const IBinarizationParams* typed = CheckCast<IBinarizationParams>(params);
    if (image == nullptr) {
        LObj::GenerateInternalError("idbinarizer", 39);
        return;
    }
    // Appended ahead of the switch so that the bitonal return is recorded as well.
    AppendConverter(converters, this, image, params);
    switch (image->GetColority()) {
    case C_BW:
        result = const_cast<IImage*>(image);
        return;
    case C_Gray:
        result = ApplyMainBinarizer(image, typed, converters);
        return;
    default:
        break;
    }
    const auto services = CreateObject<IImageTransformationServices>(L"Image.ImageTransformationServices");
    const auto splitParams = CreateObject<IColorityLayersSplittingParams>(L"Image.ColorityLayersSplittingParams");
    LObj::CPtr<IImage> a1, a2, a3, b1, b2, b3;
    services->SplitColorityLayers(image, splitParams.Ptr(), a1, a2, a3);
    LObj::CArray<int32_t> indices;
    indices.Add(0);
    // Both splits share this one parameter object, so the indices may be set only after the first
    // split has run with the defaults.
    splitParams->SetIndices(indices);
    services->SplitColorityLayers(image, splitParams.Ptr(), b1, b2, b3);
    const LObj::CPtr<IImage> r1 = ApplyMainBinarizer(a1.Ptr(), typed, converters);
    // Both results end up in one image, so only one of the two runs is given the caller's chain.
    const LObj::CPtr<IImage> r2 = ApplyMainBinarizer(b2.Ptr(), typed, nullptr);
    result = MergeBitonalImages(r1.Ptr(), r2.Ptr());
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CIdBinarizer)
