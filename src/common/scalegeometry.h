// The scaling converter of transformers whose result is a resized source: from the source size to the
// size their own GetResultSize gives.
#pragma once
#include "runbyname.h"

namespace Image {

LObj::CPtr<ICoordinatesConverter> CreateScaleCoordinatesConverter(const CSize& sourceSize, const CSize& resultSize);

template <class TInterface = IImageTransformer> class CScaleGeometry : public TInterface {
public:
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override
    {
        CSize resultSize;
        this->GetResultSize(sourceSize, params, resultSize);
        return CreateScaleCoordinatesConverter(sourceSize, resultSize);
    }
};

} // namespace Image
