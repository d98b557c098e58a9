// The double-page split's diagnostic transformer.
#include "doublepagesplittesttransformer.h"
#include "doublepagesplitdetector.h"
#include "frame/registration.h"

namespace Image {

// Runs the split detector on an RGB page for the sake of its intermediate image. Transform settles
// the parameters and hands result to CalculatePageGeometry, while the drifts, split position and
// pages worked out on the way are dropped.
bool CDoublePageSplitTestTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject*, CSize& resultSize)
{
    const CDetectionSize size = CalculateDetectionSize(sourceSize.Width, sourceSize.Height);
    resultSize = CSize(size.Width, size.Height);
    return true;
}

void CDoublePageSplitTestTransformer::Transform(LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError("doublepagesplittesttransformer", 19);
        return;
    }
    if (image->GetColority() != C_RGB) {
        // The same object goes back, not a copy, and no converter is appended for it because this
        // test comes first.
        result = const_cast<IImage*>(image);
        return;
    }
    AppendConverter(converters, this, image, params);
    LObj::CPtr<IDoublePageSplitParams> typed;
    if (params != nullptr) {
        typed = const_cast<IDoublePageSplitParams*>(CheckCast<IDoublePageSplitParams>(params));
        if (typed.IsNull()) {
            return;
        }
    } else {
        typed = CreateObject<IDoublePageSplitParams>(L"Image.DoublePageSplitParamsClass");
    }
    // The detector is given a bare pointer, while typed holds its reference until the function
    // ends.
    CDoublePageSplitDetector detector(image, typed.Ptr());
    Trellis::Geometry::CFQuadrangle leftPage;
    Trellis::Geometry::CFQuadrangle rightPage;
    int leftDrifts[2];
    int rightDrifts[2];
    int splitX = 0;
    detector.CalculatePageGeometry(result, leftDrifts, rightDrifts, splitX, leftPage, rightPage);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDoublePageSplitTestTransformer)
