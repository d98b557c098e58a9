// Running registered transformers by name through the image core's algorithm object, the small
// helpers that set up one parameter object for one named transformer, and the default operations.
#include "runbyname.h"
#include "icolorityconversionparams.h"
#include "igausssmoothingparams.h"
#include "iinversionparams.h"
#include "imirrorparams.h"

namespace Image {

// Runs a transformer known only by its registered name. The named helpers make a parameter object,
// set it up and pass it on; the calls meet in ApplyTransformer, which packs name and parameters
// into an algorithm object, and ApplyAlgorithm unpacks them, creates the transformer and calls
// Transform. The out-parameter forms wrap the value forms. The functions at the end supply the
// identity geometry for transformers that keep the image size, and add a transformer's converter
// to a caller's chain.
LObj::CPtr<IAlgorithm> CreateAlgorithm(const LObj::CUnicodeString& transformerName, const LObj::IObject* params)
{
    LObj::CPtr<IAlgorithm> algorithm = CreateObject<IAlgorithm>(L"Image.AlgorithmClass");
    algorithm->SetTransformerName(transformerName);
    algorithm->SetParams(params);
    return algorithm;
}

// The algorithm must not be null, but its parameters may be: the transposing helpers run with
// none. The converter chain is handed on as it is, and adding to it is left to the transformer.
LObj::CPtr<IImage> ApplyAlgorithm(const IImage* image, IAlgorithm* algorithm, ICompoundCoordinatesConverter* converters)
{
    // Released in reverse: the parameters, the transformer, then the name.
    const LObj::CUnicodeString name = CheckedPointer(algorithm)->GetTransformerName();
    // The name doubles as the class name for object creation, so it must be a registered one such
    // as Image.MirrorTransformer.
    const LObj::CPtr<IImageTransformer> transformer = CreateObject<IImageTransformer>(name);
    const LObj::CPtr<const LObj::IObject> params = algorithm->GetParams();
    // Transform delivers through this reference. If it returns without setting it, the caller gets
    // an empty pointer.
    LObj::CPtr<IImage> result;
    transformer->Transform(result, image, params.Ptr(), converters);
    return result;
}

// A new algorithm object is made for each call and dropped on return, so no settings carry over
// from one call to the next.
LObj::CPtr<IImage> ApplyTransformer(const IImage* image, const LObj::CUnicodeString& transformerName,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    const LObj::CPtr<IAlgorithm> algorithm = CreateAlgorithm(transformerName, params);
    return ApplyAlgorithm(image, algorithm.Ptr(), converters);
}

// The assignment comes after the whole run, so an image held by result, even the source itself, is
// not let go before Transform has returned.
void ApplyTransformer(LObj::CPtr<IImage>& result, const IImage* image, const LObj::CUnicodeString& transformerName,
    const LObj::IObject* params, ICompoundCoordinatesConverter* converters)
{
    result = ApplyTransformer(image, transformerName, params, converters);
}

namespace {

// Runs a transformer with a parameter object made and set up by the caller; the object is released after.
template <class T> LObj::CPtr<IImage> Run(const IImage* image, const wchar_t* transformerName,
    const LObj::CPtr<T>& params, ICompoundCoordinatesConverter* converters)
{
    // Checked here because ApplyTransformer accepts null parameters, whereas the helpers using Run
    // always mean to pass some.
    const LObj::IObject* object = CheckedPointer(params.Ptr());
    return ApplyTransformer(image, transformerName, object, converters);
}

} // namespace

// Gray and inverted gray share one transformer and differ only in this flag, which is set
// explicitly in both helpers rather than left to the parameter object's default.
LObj::CPtr<IImage> ApplyColorityConversionToGray(const IImage* image, ICompoundCoordinatesConverter* converters)
{
    const auto params = CreateObject<IColorityConversionParams>(L"Image.ColorityConversionParams");
    params->SetInvertedGray(false);
    return Run(image, L"Image.ColorityConversionToGrayTransformer", params, converters);
}

// Takes no converter chain and passes null, so a caller that tracks coordinates gets nothing
// appended for this step.
LObj::CPtr<IImage> ApplyColorityConversionToInvertedGray(const IImage* image)
{
    const auto params = CreateObject<IColorityConversionParams>(L"Image.ColorityConversionParams");
    params->SetInvertedGray(true);
    return Run(image, L"Image.ColorityConversionToGrayTransformer", params, nullptr);
}

LObj::CPtr<IImage> ApplyColorityConversionToRLE(const IImage* image, unsigned char threshold)
{
    const auto params = CreateObject<IColorityConversionParams>(L"Image.ColorityConversionParams");
    params->SetThreshold(threshold);
    return Run(image, L"Image.ColorityConversionToRLETransformer", params, nullptr);
}

// The region goes to the parameter object unchecked, null included.
LObj::CPtr<IImage> ApplyInversion(const IImage* image, const IRegion* region)
{
    const auto params = CreateObject<IInversionParams>(L"Image.InversionParams");
    params->SetRegion(region);
    return Run(image, L"Image.InversionTransformer", params, nullptr);
}

// Sets a scale factor and leaves the result size unset; ApplyStretchToSize does the reverse with
// the same transformer.
LObj::CPtr<IImage> ApplyStretch(const IImage* image, double factor, int mode, ICompoundCoordinatesConverter* converters)
{
    const auto params = CreateObject<IStretchParams>(L"Image.StretchParams");
    params->SetScale(factor);
    params->SetMode(mode);
    return Run(image, L"Image.StretchTransformer", params, converters);
}

LObj::CPtr<IImage> ApplyStretchToSize(const IImage* image, CSize size, int xRes, int yRes, int mode,
    ICompoundCoordinatesConverter* converters)
{
    const auto params = CreateObject<IStretchParams>(L"Image.StretchParams");
    // Size and both resolutions go in through one call, so the resolutions are the caller's and
    // are not worked out here from the scaling.
    params->SetResultSize(size, xRes, yRes);
    params->SetMode(mode);
    return Run(image, L"Image.StretchTransformer", params, converters);
}

// Only builds the parameters. A caller that already has an IImageRotationParams object can go
// straight to ApplyRotationalImageTransformer.
LObj::CPtr<IImage> ApplyRotation(const IImage* image, const LObj::rational& angle, const CColor& background,
    ICompoundCoordinatesConverter* converters)
{
    const auto params = CreateObject<IImageRotationParams>(L"Image.RotationParams");
    params->SetAngle(angle);
    params->SetBackgroundColor(background);
    return ApplyRotationalImageTransformer(image, params.Ptr(), converters);
}

LObj::CPtr<IImage> ApplyRotationalImageTransformer(const IImage* image, const IImageRotationParams* params,
    ICompoundCoordinatesConverter* converters)
{
    return ApplyTransformer(image, L"Image.RotationalImageTransformer", params, converters);
}

LObj::CPtr<IImage> ApplyMirror(const IImage* image, int direction, ICompoundCoordinatesConverter* converters)
{
    const auto params = CreateObject<IMirrorParams>(L"Image.MirrorParams");
    params->SetDirection(direction);
    return Run(image, L"Image.MirrorTransformer", params, converters);
}

LObj::CPtr<IImage> ApplyBWImageTransposing(const IImage* image)
{
    // The first null is for the parameters, the second for the converter chain, so this
    // transposition is not recorded for coordinate mapping.
    return ApplyTransformer(image, L"Image.BWImageTransposingTransformer", nullptr, nullptr);
}

LObj::CPtr<IImage> ApplyTransposition(const IImage* image)
{
    return ApplyTransformer(image, L"Image.TranspositionImageTransformer", nullptr, nullptr);
}

LObj::CPtr<IImage> ApplyGaussSmoothing(const IImage* image, double sigma)
{
    const auto params = CreateObject<IGaussSmoothingParams>(L"Image.GaussSmoothingParams");
    params->SetSigma(sigma);
    return Run(image, L"Image.GaussSmoothingTransformer", params, nullptr);
}

// The parameters come ready from the caller and are not checked here, unlike those of the helpers
// that go through Run.
LObj::CPtr<IImage> ApplyMainBinarizer(const IImage* image, const IBinarizationParams* params,
    ICompoundCoordinatesConverter* converters)
{
    return ApplyTransformer(image, L"Image.MainBinarizer", params, converters);
}

void ApplyColorityConversionToGray(LObj::CPtr<IImage>& result, const IImage* image, ICompoundCoordinatesConverter* converters)
{
    result = ApplyColorityConversionToGray(image, converters);
}

void ApplyColorityConversionToRLE(LObj::CPtr<IImage>& result, const IImage* image, unsigned char threshold)
{
    result = ApplyColorityConversionToRLE(image, threshold);
}

void ApplyInversion(LObj::CPtr<IImage>& result, const IImage* image, const IRegion* region)
{
    result = ApplyInversion(image, region);
}

void ApplyGaussSmoothing(LObj::CPtr<IImage>& result, const IImage* image, double sigma)
{
    result = ApplyGaussSmoothing(image, sigma);
}

void ApplyMainBinarizer(LObj::CPtr<IImage>& result, const IImage* image, const IBinarizationParams* params,
    ICompoundCoordinatesConverter* converters)
{
    result = ApplyMainBinarizer(image, params, converters);
}

void ApplyMirror(LObj::CPtr<IImage>& result, const IImage* image, int direction, ICompoundCoordinatesConverter* converters)
{
    result = ApplyMirror(image, direction, converters);
}

void ApplyRotationalImageTransformer(LObj::CPtr<IImage>& result, const IImage* image, const IImageRotationParams* params,
    ICompoundCoordinatesConverter* converters)
{
    result = ApplyRotationalImageTransformer(image, params, converters);
}

void ApplyRotation(LObj::CPtr<IImage>& result, const IImage* image, LObj::rational angle, const CColor* fill,
    ICompoundCoordinatesConverter* converters)
{
    // The colour is a pointer in this form and a reference in the value form, so it is checked
    // before being dereferenced.
    result = ApplyRotation(image, angle, *CheckedPointer(fill), converters);
}

void ApplyStretchToSize(LObj::CPtr<IImage>& result, const IImage* image, CSize size, int resolutionX, int resolutionY,
    int mode, ICompoundCoordinatesConverter* converters)
{
    result = ApplyStretchToSize(image, size, resolutionX, resolutionY, mode, converters);
}

LObj::CPtr<ICoordinatesConverter> CreateIdentityCoordinatesConverter(const CSize& size)
{
    const auto creator = CreateObject<ICoordinatesConvertersCreator>(L"Image.CoordinatesConvertersCreator");
    return creator->CreateIdentity(size);
}

// The parameters are ignored: whatever they hold, a point keeps its place.
LObj::CPtr<ICoordinatesConverter> DefaultCreateCoordinatesConverter(const CSize& sourceSize, const LObj::IObject* /*params*/)
{
    return CreateIdentityCoordinatesConverter(sourceSize);
}

// A source of 640 by 480 gives a result of 640 by 480, and the answer is true for any size.
bool DefaultGetResultSize(const CSize& sourceSize, const LObj::IObject* /*params*/, CSize& resultSize)
{
    resultSize = sourceSize;
    return true;
}

void AppendConverter(ICompoundCoordinatesConverter* converters, IImageTransformer* transformer, const IImage* image,
    const LObj::IObject* params)
{
    // Leaves before the image is looked at, so without a chain neither the image nor the
    // transformer has to be valid.
    if (converters == nullptr) {
        return;
    }
    const LObj::CPtr<IImageInfo> info = CheckedPointer(image)->GetImageInfo();
    const CSize size(info->GetWidth(), info->GetHeight());
    // The converter is made for the size of the source, not of the result. The call is virtual: a
    // CKeepGeometry transformer answers with the identity unless it overrides this.
    const LObj::CPtr<ICoordinatesConverter> converter = CheckedPointer(transformer)->CreateCoordinatesConverter(size, params);
    // Converters join the chain in the order of these calls, so steps must be run in the order in
    // which coordinates are to pass through them.
    converters->Append(converter.Ptr());
}

} // namespace Image
