// Running registered transformers by name, and the default transformer operations.
#pragma once
#include "toolset/objectmodel.h"

namespace Image {

// Declares the ways to run an image transformer by its registered name, from the general to the
// particular. CreateAlgorithm pairs a name with parameters, ApplyAlgorithm runs such a pair, and
// ApplyTransformer does both in one call. The named helpers fill in the parameters for one
// transformer each. Where a converter chain is accepted it may be null, which means that
// coordinates are not tracked.
LObj::CPtr<IAlgorithm> CreateAlgorithm(const LObj::CUnicodeString& transformerName, const LObj::IObject* params);
// One algorithm object can be applied to several images, since its name and parameters are read
// anew on each call.
LObj::CPtr<IImage> ApplyAlgorithm(const IImage* image, IAlgorithm* algorithm, ICompoundCoordinatesConverter* converters);
// Parameters may be null here for transformers that need none.
LObj::CPtr<IImage> ApplyTransformer(const IImage* image, const LObj::CUnicodeString& transformerName,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters);
void ApplyTransformer(LObj::CPtr<IImage>& result, const IImage* image, const LObj::CUnicodeString& transformerName,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters);

LObj::CPtr<IImage> ApplyColorityConversionToGray(const IImage* image, ICompoundCoordinatesConverter* converters);
LObj::CPtr<IImage> ApplyColorityConversionToInvertedGray(const IImage* image);
// The threshold is handed to the transformer unchanged, in the range 0 to 255 of its type.
LObj::CPtr<IImage> ApplyColorityConversionToRLE(const IImage* image, unsigned char threshold);
LObj::CPtr<IImage> ApplyInversion(const IImage* image, const IRegion* region);
// The result size follows from the factor; use ApplyStretchToSize when the exact size matters.
LObj::CPtr<IImage> ApplyStretch(const IImage* image, double factor, int mode, ICompoundCoordinatesConverter* converters);
LObj::CPtr<IImage> ApplyStretchToSize(const IImage* image, CSize size, int xRes, int yRes, int mode,
    ICompoundCoordinatesConverter* converters);
// The angle is a rational number, so a fraction such as 1/3 reaches the parameters without
// rounding.
LObj::CPtr<IImage> ApplyRotation(const IImage* image, const LObj::rational& angle, const CColor& background,
    ICompoundCoordinatesConverter* converters);
LObj::CPtr<IImage> ApplyRotationalImageTransformer(const IImage* image, const IImageRotationParams* params,
    ICompoundCoordinatesConverter* converters);
LObj::CPtr<IImage> ApplyMirror(const IImage* image, int direction, ICompoundCoordinatesConverter* converters);
LObj::CPtr<IImage> ApplyBWImageTransposing(const IImage* image);
LObj::CPtr<IImage> ApplyTransposition(const IImage* image);
LObj::CPtr<IImage> ApplyGaussSmoothing(const IImage* image, double sigma);
LObj::CPtr<IImage> ApplyMainBinarizer(const IImage* image, const IBinarizationParams* params,
    ICompoundCoordinatesConverter* converters);

// Out-parameter forms.
void ApplyColorityConversionToGray(LObj::CPtr<IImage>& result, const IImage* image, ICompoundCoordinatesConverter* converters);
// Like its value form it has no converter argument, so coordinates are not tracked through it.
void ApplyColorityConversionToRLE(LObj::CPtr<IImage>& result, const IImage* image, unsigned char threshold);
void ApplyInversion(LObj::CPtr<IImage>& result, const IImage* image, const IRegion* region);
void ApplyGaussSmoothing(LObj::CPtr<IImage>& result, const IImage* image, double sigma);
void ApplyMainBinarizer(LObj::CPtr<IImage>& result, const IImage* image, const IBinarizationParams* params,
    ICompoundCoordinatesConverter* converters);
void ApplyMirror(LObj::CPtr<IImage>& result, const IImage* image, int direction, ICompoundCoordinatesConverter* converters);
void ApplyRotationalImageTransformer(LObj::CPtr<IImage>& result, const IImage* image, const IImageRotationParams* params,
    ICompoundCoordinatesConverter* converters);
// The fill colour is required: null is not taken as a default background.
void ApplyRotation(LObj::CPtr<IImage>& result, const IImage* image, LObj::rational angle, const CColor* fill,
    ICompoundCoordinatesConverter* converters);
void ApplyStretchToSize(LObj::CPtr<IImage>& result, const IImage* image, CSize size, int resolutionX, int resolutionY,
    int mode, ICompoundCoordinatesConverter* converters);

// The size is that of the image whose coordinates are to stay unchanged.
LObj::CPtr<ICoordinatesConverter> CreateIdentityCoordinatesConverter(const CSize& size);
// CKeepGeometry forwards its two overrides to this function and the next, so a change here reaches
// the transformers built on it.
LObj::CPtr<ICoordinatesConverter> DefaultCreateCoordinatesConverter(const CSize& sourceSize, const LObj::IObject* params);
bool DefaultGetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize);

// Appends the transformer's converter for the source size to a given chain.
void AppendConverter(ICompoundCoordinatesConverter* converters, IImageTransformer* transformer, const IImage* image,
    const LObj::IObject* params);

} // namespace Image
