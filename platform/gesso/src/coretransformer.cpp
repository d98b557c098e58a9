// Common steps of the image core's own transformers.
#include "coretransformer.h"
#include <loamobj/factory.h>
#include "calllog.h"
#include "gessoerror.h"
#include "imageinfo.h"

namespace Gesso {

// Supplies the steps that transformers share around their own pixel work: measuring the source,
// describing the result, extending a caller's converter chain and recording the call.
// AppendConverter goes through the virtual CreateCoordinatesConverter, so a derived class puts its
// own mapping into the chain by overriding that one method, as CSameSizeTransformer does with the
// identity. No state is kept between calls; sizes are read from the image's info each time.
CSize CCoreTransformer::SizeOf(const Image::IImage* image)
{
    LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    return CSize(info->GetWidth(), info->GetHeight());
}

LObj::CPtr<Image::IImageInfo> CCoreTransformer::ResultInfo(const Image::IImage* source, const CSize& size, int xRes,
    int yRes)
{
    LObj::CPtr<Image::IImageInfo> info = source->GetImageInfo();
    LObj::CPtr<LObj::IObject> attached = info->GetAttachedObject();
    // The named pointer attached keeps the object alive while the constructor runs, since Ptr()
    // hands over only a raw pointer.
    return LObj::CPtr<Image::IImageInfo>(
        new CImageInfo(size.Width, size.Height, xRes, yRes, info->GetMetadata(), attached.Ptr(), false));
}

LObj::CPtr<Image::IImageInfo> CCoreTransformer::ResultInfo(const Image::IImage* source, const CSize& size)
{
    LObj::CPtr<Image::IImageInfo> info = source->GetImageInfo();
    return ResultInfo(source, size, info->GetHorizontalResolution(), info->GetVerticalResolution());
}

void CCoreTransformer::AppendConverter(const Image::IImage* image, const LObj::IObject* params,
    Image::ICompoundCoordinatesConverter* converters)
{
    // Without a chain the converter is not created at all, so the params are not looked at here
    // either.
    if (converters != nullptr) {
        LObj::CPtr<Image::ICoordinatesConverter> step = CreateCoordinatesConverter(SizeOf(image), params);
        converters->Append(step.Ptr());
    }
}

void CCoreTransformer::Log(const char* name, const Image::IImage* source, const CSize& resultSize,
    const std::string& params, bool chainGiven)
{
    Gesso::Test::CCallLogEntry entry;
    entry.Name = name;
    entry.SourceColority = source->GetColority();
    entry.SourceSize = SizeOf(source);
    entry.ResultSize = resultSize;
    entry.Params = params;
    entry.ChainGiven = chainGiven;
    AppendCallLog(entry);
}

LObj::CPtr<Image::ICoordinatesConvertersCreator> CCoreTransformer::Creator()
{
    LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(L"Image.CoordinatesConvertersCreator");
    Image::ICoordinatesConvertersCreator* creator = dynamic_cast<Image::ICoordinatesConvertersCreator*>(object.Ptr());
    // The cast gives null when the created object lacks this interface, which stops here as error
    // 730 and not at the first use of the creator.
    Require(creator != nullptr, 730);
    return LObj::CPtr<Image::ICoordinatesConvertersCreator>(creator);
}

LObj::CPtr<Image::ICoordinatesConverter> CSameSizeTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
    const LObj::IObject*)
{
    return Creator()->CreateIdentity(sourceSize);
}

bool CSameSizeTransformer::GetResultSize(const CSize& sourceSize, const LObj::IObject*, CSize& resultSize)
{
    resultSize = sourceSize;
    return true;
}

} // namespace Gesso
