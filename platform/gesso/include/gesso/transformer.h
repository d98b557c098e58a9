// The transformer interface, the algorithm object that runs one by name, and the image core's own parameters.
#pragma once
#include <loamobj/object.h>
#include <loamobj/types.h>
#include <loamobj/unicodestring.h>
#include "converters.h"
#include "image.h"
#include "types.h"

namespace Image {

// Declares the abstract interfaces through which image operations are run and configured. A
// transformer takes an image, a parameter object and a compound converter, and hands its result
// back through the first argument. Parameters travel as plain IObject pointers, so a signature
// does not tell which parameter interface an implementation expects. IAlgorithm pairs a
// transformer name with such an object, and the remaining interfaces describe the settings of
// stretching, rotation and binarization.
class GESSO_API IImageTransformer : public virtual LObj::IObject {
public:
    virtual void Transform(LObj::CPtr<IImage>& result, const IImage* image, const LObj::IObject* params,
        ICompoundCoordinatesConverter* converters) = 0;
    virtual LObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) = 0;
    virtual bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) = 0;
};

// Virtual inheritance keeps one shared base object when a class implements several of these
// interfaces.
class GESSO_API IImageTransformerResolution : public virtual IImageTransformer {
public:
    virtual int GetResultResolution(int sourceResolution, const LObj::IObject* params) = 0;
};

class GESSO_API IAlgorithm : public virtual LObj::IObject {
public:
    virtual void SetTransformerName(const LObj::CUnicodeString& name) = 0;
    virtual LObj::CUnicodeString GetTransformerName() const = 0;
    // CAlgorithm keeps the object itself and logs the transformer name held at that moment, so a
    // name set later does not appear in that entry.
    virtual void SetParams(const LObj::IObject* params) = 0;
    virtual LObj::CPtr<const LObj::IObject> GetParams() const = 0;
};

// "Image.StretchParams": a scale or an exact result size; mode 0 area averaging, 1 bilinear.
class GESSO_API IStretchParams : public virtual LObj::IObject {
public:
    virtual void SetScale(double scale) = 0;
    virtual double GetScale() const = 0;
    virtual void SetResultSize(const CSize& size, int xRes, int yRes) = 0;
    virtual bool GetResultSize(CSize& size, int& xRes, int& yRes) const = 0;
    virtual void SetMode(int mode) = 0;
    virtual int GetMode() const = 0;
};

// "Image.RotationParams": angle in degrees, positive clockwise.
class GESSO_API IImageRotationParams : public virtual LObj::IObject {
public:
    virtual LObj::rational GetAngle() const = 0;
    // A rational holds an angle such as 1/3 degree exactly, where a double would round it.
    virtual void SetAngle(const LObj::rational& degrees) = 0;
    virtual CColor GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(const CColor& colour) = 0;
    virtual void SetInterpolationMode(int mode) = 0;
    virtual void SetReservedOption(int option) = 0;
    virtual int GetInterpolationMode() const = 0;
    virtual int GetReservedOption() const = 0;
};

// "Image.BinarizationParams": method 0 fixed threshold, 1 Otsu; black where ink >= threshold.
class GESSO_API IBinarizationParams : public virtual LObj::IObject {
public:
    virtual int GetMethod() const = 0;
    virtual void SetMethod(int method) = 0;
    virtual int GetThreshold() const = 0;
    // CBinarizationParams takes 0 to 255; at 128, ink 128 turns black and ink 127 white.
    virtual void SetThreshold(int threshold) = 0;
    virtual int GetCleanupLevel() const = 0;
    virtual void SetCleanupLevel(int level) = 0;
};

} // namespace Image
