// The frame auto contrast and auto levels share before they choose their levels: a missing image or parameter
// object refused at the caller's lines, bitonal images given back without a converter, then the converter step.
// False when the caller has nothing more to do.
#pragma once
#include "common/runbyname.h"

namespace Image {

inline bool BeginToneTransform(IImageTransformer* transformer, LObj::CPtr<IImage>& result, const IImage* image,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters, const char* file, int imageLine, int paramsLine)
{
    if (image == nullptr) {
        LObj::GenerateInternalError(file, imageLine);
        return false;
    }
    if (params == nullptr) {
        LObj::GenerateInternalError(file, paramsLine);
        return false;
    }
    const int colority = image->GetColority();
    if (colority != C_Gray && colority != C_RGB) {
        result = const_cast<IImage*>(image);
        return false;
    }
    AppendConverter(converters, transformer, image, params);
    return true;
}

} // namespace Image
