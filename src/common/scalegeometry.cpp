// The image core's scaling converter.
#include "scalegeometry.h"

namespace Image {

LObj::CPtr<ICoordinatesConverter> CreateScaleCoordinatesConverter(const CSize& sourceSize, const CSize& resultSize)
{
    const auto creator = CreateObject<ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
    return creator->CreateScaling(sourceSize, resultSize);
}

} // namespace Image
