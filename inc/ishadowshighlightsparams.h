// Parameters of shadows/highlights ("Image.ShadowsHighlightsParams"): six integers, stored unchecked; the
// transformer checks their ranges when it runs.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IShadowsHighlightsParams : public virtual LObj::IObject {
public:
    virtual int GetShadowsRadius() const = 0;
    virtual void SetShadowsRadius(int radius) = 0;
    virtual int GetShadowsToneWidth() const = 0;
    virtual void SetShadowsToneWidth(int width) = 0;
    virtual int GetShadowsAmount() const = 0;
    virtual void SetShadowsAmount(int amount) = 0;
    virtual int GetHighlightsRadius() const = 0;
    virtual void SetHighlightsRadius(int radius) = 0;
    virtual int GetHighlightsToneWidth() const = 0;
    virtual void SetHighlightsToneWidth(int width) = 0;
    virtual int GetHighlightsAmount() const = 0;
    virtual void SetHighlightsAmount(int amount) = 0;
};

} // namespace Image
