// Parameters of the Chineese matrix transformer ("Image.ChineeseMatrixTransformerParams"): how much bluish
// marks are lightened, whether the rendering is binarized, its share in the blend and the conversion method.
#pragma once
#include <cstdint>
#include "tesselapi.h"

namespace Image {

class TESSEL_API IChineeseMatrixTransformerParams : public virtual LObj::IObject {
public:
    // The setters store their values unchecked.
    // Percent of full ink taken from bluish pixels; below 1 nothing is taken.
    virtual int GetBlueSuppression() const = 0;
    virtual void SetBlueSuppression(int amount) = 0;
    virtual bool GetBinarize() const = 0;
    virtual void SetBinarize(bool binarize) = 0;
    // The rendering's share of the blend, 0..100; another value is refused when the blend is reached.
    virtual int GetBlendPercent() const = 0;
    virtual void SetBlendPercent(int percent) = 0;
    // 0 the direct conversion, any other value the conversion with top-hat and levels.
    virtual int GetMethod() const = 0;
    virtual void SetMethod(int method) = 0;
};

} // namespace Image
