// The watermark retrievals' shared part.
#include "watermarkretrieval.h"
#include <algorithm>
#include "common/scalegeometry.h"
#include "toolset/fastqualitydetectorold.h"

namespace Image {

namespace {

// Works out the size of a page fitted into a square of FitSide pixels, builds the matching
// coordinate converter, and makes the gray start image and letters estimate. The converter and
// FitSize both go through the virtual GetResultSize, so an override there changes them together.
const char* const kFile = "watermarkretrieval";
const double FitSide = 500.0;

CSize SizeOf(const IImage* image)
{
    const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
    return CSize(info->GetWidth(), info->GetHeight());
}

} // namespace

CSize GetWatermarkResultSize(CSize size)
{
    // The smaller ratio keeps the proportions: 2000 x 1000 gives min(0.25, 0.5, 1) = 0.25. The cap
    // of 1 stops enlargement, so 300 x 200 keeps scale 1.
    const double scale = std::min(std::min(FitSide / size.Width, FitSide / size.Height), 1.0);
    const LObj::CPtr<IStretchParams> params = CreateObject<IStretchParams>(L"Image.StretchParams");
    params->SetScale(scale);
    CSize result(0, 0);
    // Its answer is not read: the size it leaves is the result.
    CreateObject<IImageTransformer>(L"Image.StretchTransformer")->GetResultSize(size, params.Ptr(), result);
    return result;
}

int EstimateLettersSize(const IImage* grayImage)
{
    if (grayImage == nullptr) {
        LObj::GenerateInternalError(kFile, 41);
        return 0;
    }
    LObj::CArray<float> features;
    // Any nonzero answer counts as no measurement, and features is then not indexed.
    if (FastQualityDetectorOld(grayImage, features) != 0) {
        return 0;
    }
    // The cast truncates, so adding 0.5 rounds: height 12 and width 11 give 4.6 + 0.5 = 5.1, hence
    // 5.
    return static_cast<int>((features[FQF_LettersHeight] + features[FQF_LettersWidth]) * 0.2f + 0.5f);
}

LObj::CPtr<ICoordinatesConverter> CWatermarkRetrievalBase::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject* params)
{
    if (sourceSize.Width < 1 || sourceSize.Height < 1) {
        LObj::GenerateInternalError(kFile, 59);
        return LObj::CPtr<ICoordinatesConverter>();
    }
    CSize resultSize = sourceSize;
    GetResultSize(sourceSize, params, resultSize);
    return CreateScaleCoordinatesConverter(sourceSize, resultSize);
}

bool CWatermarkRetrievalBase::GetResultSize(const CSize& sourceSize, const LObj::IObject*, CSize& resultSize)
{
    resultSize = GetWatermarkResultSize(sourceSize);
    return true;
}

LObj::CPtr<IImage> CWatermarkRetrievalBase::StartGray(const IImage* image, const LObj::IObject* params,
    ICompoundCoordinatesConverter* converters)
{
    if (image == nullptr) {
        LObj::GenerateInternalError(kFile, 77);
        return LObj::CPtr<IImage>();
    }
    AppendConverter(converters, this, image, params);
    return ApplyColorityConversionToGray(image, nullptr);
}

CSize CWatermarkRetrievalBase::FitSize(const IImage* image, const LObj::IObject* params)
{
    CSize size = SizeOf(image);
    // size is both source and result here, so an override must finish reading sourceSize before it
    // writes resultSize.
    GetResultSize(size, params, size);
    return size;
}

} // namespace Image
