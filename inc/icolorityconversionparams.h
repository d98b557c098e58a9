// Parameters of the colority conversions ("Image.ColorityConversionParams"): the threshold of the
// conversion to bitonal and the flag that makes the conversion to gray give brightness instead of ink.
#pragma once
#include <cstdint>
#include "tesselapi.h"

namespace Image {

class TESSEL_API IColorityConversionParams : public virtual LObj::IObject {
public:
    virtual bool GetInvertedGray() const = 0;
    virtual void SetInvertedGray(bool invertedGray) = 0;
    virtual uint8_t GetThreshold() const = 0;
    virtual void SetThreshold(uint8_t threshold) = 0;
};

} // namespace Image
