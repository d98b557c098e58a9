// Base of the transformers that keep the source geometry: the identity converter and the source size.
#pragma once
#include "runbyname.h"

namespace Image {

template <class TInterface = IImageTransformer> class CKeepGeometry : public TInterface {
public:
    LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override
    {
        return DefaultCreateCoordinatesConverter(sourceSize, params);
    }
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override
    {
        return DefaultGetResultSize(sourceSize, params, resultSize);
    }
};

} // namespace Image
