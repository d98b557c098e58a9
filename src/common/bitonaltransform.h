// The frame of transformers of bitonal images only: a missing image, the converter, gray and RGB given back,
// missing parameters, the checked cast; make(params) then checks the values and builds the result.
#pragma once
#include "common/lazyimage.h"
#include "common/runbyname.h"

namespace Image {

template <class TParams, class TMake>
void TransformBitonal(IImageTransformer* transformer, LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters, const char* file, int imageLine,
    int paramsLine, TMake make)
{
    if (image == nullptr) {
        LObj::GenerateInternalError(file, imageLine);
        return;
    }
    AppendConverter(converters, transformer, image, params);
    if (image->GetColority() != C_BW) {
        result = const_cast<IImage*>(image);
        return;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError(file, paramsLine);
        return;
    }
    result = make(CheckCast<TParams>(params));
}

} // namespace Image
