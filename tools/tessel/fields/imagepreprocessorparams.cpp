// Host fields of "Image.ImagePreprocessorParams": the mode, Defaults (true runs SetDefaults; it shows true while
// the object holds what the defaults set), and each held object, whose fields are set as OBJECT.FIELD.
#include "fieldtable.h"
#include "iimagepreprocessorparams.h"

namespace {

typedef Image::IImagePreprocessorParams I;

Host::CField DefaultsField()
{
    // Starts from the field that Mode's accessors give, then replaces Syntax, Form, Set and Get,
    // so neither SetMode nor GetMode is called through the finished field as it was built here.
    Host::CField field = Host::Field("Defaults", &I::SetMode, &I::GetMode);
    field.Syntax = Host::VS_Flag;
    field.Form = Host::CValueParser<bool>::Form();
    // The interface is checked before the text, so an object of another class gives
    // SR_WrongInterface even when the text is bad as well.
    field.Set = [](LObj::IObject* params, const std::string& text) {
        I* typed = dynamic_cast<I*>(params);
        bool value = false;
        if (typed == nullptr) {
            return Host::SR_WrongInterface;
        }
        if (!Host::ParseBool(text, value)) {
            return Host::SR_BadValue;
        }
        // The text false is accepted and changes nothing; it does not undo defaults set earlier.
        if (value) {
            typed->SetDefaults();
        }
        return Host::SR_Done;
    };
    field.Get = [](const LObj::IObject* params, std::string& text) {
        const I* typed = dynamic_cast<const I*>(params);
        if (typed == nullptr) {
            return false;
        }
        // Looks only at the mode and at whether two of the held objects are present. Their own
        // fields are not compared, so setting SigmaFilterParams.Radius afterwards does not by
        // itself turn this to false.
        const bool held = typed->GetMode() == 0 && !typed->GetShadowsHighlightsParams().IsNull()
            && !typed->GetSigmaFilterParams().IsNull();
        text = Host::CValueParser<bool>::Format(held);
        return true;
    };
    return field;
}

// Makes the field name and both accessors from one word, so Name must match the Set and Get pair
// exactly. The class named must create an object of the getter's interface, or HeldObject returns
// null.
#define TESSEL_HELD(Name, className) Host::ObjectField(#Name, className, &I::Set##Name, &I::Get##Name)

// Written out rather than with TESSEL_HOST_PARAMS, since Defaults and the held objects are not
// made by the plain Field pattern.
const Host::CParamsClassRegistrar hostFields(L"Image.ImagePreprocessorParams", { L"Image.ImagePreprocessor" },
    { TESSEL_HOST_FIELD(I, Mode), DefaultsField(),
        TESSEL_HELD(RotationParams, L"Image.RotationParams"),
        TESSEL_HELD(StretchParams, L"Image.StretchParams"),
        TESSEL_HELD(GaussSmoothingParams, L"Image.GaussSmoothingParams"),
        TESSEL_HELD(AdditiveNoiseParams, L"Image.IAdditiveGaussNoiseParams"),
        TESSEL_HELD(EdgeNoiseParams, L"Image.MorphologicalEdgeNoiseParams"),
        TESSEL_HELD(LocalContrastParams, L"Image.LocalContrastParams"),
        TESSEL_HELD(ShadowsHighlightsParams, L"Image.ShadowsHighlightsParams"),
        TESSEL_HELD(AutoLevelsParams, L"Image.AutoLevelsTransformerParamsClass"),
        TESSEL_HELD(MultiscaleLocalContrastParams, L"Image.MultiscaleLocalContrastParams"),
        TESSEL_HELD(SigmaFilterParams, L"Image.SigmaFilterParams"),
        TESSEL_HELD(UnsharpMaskParams, L"Image.UnsharpMaskParams") });

} // namespace
