// Host fields of "Image.DenoiseFilterParams": the three selectors, the six per-level arrays as lists of four, the
// profile as one value per channel (every value of rows 0..3), or measured from an image file.
#include "commands.h"
#include "fieldtable.h"
#include "idenoisemeasure.h"

namespace {

typedef Image::IDenoiseFilterParams TParams;

// Gives rows 0 to 3 the same value in all columns of the channel; the column count is read from
// the channel itself. Rows from 4 up, if there are any, are left as they were.
void FillChannel(Image::IDenoiseProfile* profile, int channel, double value)
{
    const LObj::CPtr<Image::IDenoiseProfileChannel> values = profile->GetChannel(channel);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < values->GetColumnCount(); ++column) {
            values->SetValue(row, column, value);
        }
    }
}

// Builds the field by hand because its text form is not the form it is shown in: Get describes the
// whole profile object, while Set takes just three numbers.
Host::CField ProfileField()
{
    Host::CField field;
    field.Name = "Profile";
    // Shown as what it holds; set as one value per channel.
    field.Syntax = Host::VS_Object;
    field.Form = "three numbers y,cb,cr (each fills rows 0..3 of its channel)";
    field.Get = [](const LObj::IObject* params, std::string& text) {
        const auto* typed = dynamic_cast<const TParams*>(params);
        // A failed cast means that the object does not have this interface; Get reports that as
        // false and Set as SR_WrongInterface.
        if (typed == nullptr) {
            return false;
        }
        text = Host::ObjectText(typed->GetProfile().Ptr());
        return true;
    };
    field.Set = [](LObj::IObject* params, const std::string& text) {
        auto* typed = dynamic_cast<TParams*>(params);
        if (typed == nullptr) {
            return Host::SR_WrongInterface;
        }
        std::vector<double> values;
        // The list is parsed in full before the profile is touched, so a bad one changes nothing.
        // For "0.5,1,2" channel 0 is filled with 0.5, channel 1 with 1 and channel 2 with 2.
        if (!Host::ParseItems(text, ',', 3, values, &Host::CValueParser<double>::Parse)) {
            return Host::SR_BadValue;
        }
        // The values are written into the object that GetProfile returns, with no SetProfile
        // afterwards, so this needs the getter to hand out the live profile and not a copy.
        const LObj::CPtr<Image::IDenoiseProfile> profile = typed->GetProfile();
        for (int channel = 0; channel < 3; ++channel) {
            FillChannel(profile.Ptr(), channel, values[channel]);
        }
        return Host::SR_Done;
    };
    return field;
}

// The profile that the noise measurement (mode 0) finds in the image file.
Host::CField ProfileFromField()
{
    // This field gets a Set but no Get: the parameters keep the measured profile, not the file it
    // came from.
    Host::CField field;
    field.Name = "ProfileFrom";
    field.Syntax = Host::VS_File;
    field.Form = "an image file to measure";
    field.Set = [](LObj::IObject* params, const std::string& text) {
        auto* typed = dynamic_cast<TParams*>(params);
        if (typed == nullptr) {
            return Host::SR_WrongInterface;
        }
        if (text.empty()) {
            return Host::SR_BadValue;
        }
        // An unreadable path throws the host's error here, before the parameters are changed.
        const LObj::CPtr<Image::IImage> image = Host::LoadImageFile(text);
        const LObj::CPtr<Image::IDenoiseMeasureParams> measureParams =
            Host::CreateNamedObject<Image::IDenoiseMeasureParams>(L"Image.DenoiseMeasureParams", "the measure parameters");
        measureParams->SetMode(0);
        const LObj::CPtr<Image::IDenoiseMeasureModule> module =
            Host::CreateNamedObject<Image::IDenoiseMeasureModule>(L"Image.DenoiseMeasureModule", "the measure module");
        // The image must be handed over before Measure, which takes only the parameters and the
        // place for the result.
        module->SetImage(image.Ptr());
        LObj::CPtr<Image::IDenoiseFilterParams> measured;
        module->Measure(measureParams.Ptr(), measured);
        // Replaces the whole profile, unlike Profile, which overwrites rows 0 to 3 of the present
        // one.
        typed->SetProfile(measured->GetProfile().Ptr());
        return Host::SR_Done;
    };
    return field;
}

} // namespace

// Profile and ProfileFrom act on the same profile, and fields are set in command-line order.
// ProfileFrom first and Profile second overwrites rows 0 to 3 of the measurement; the other way
// round, the measurement replaces the typed values.
static Host::CParamsClassRegistrar registrar(L"Image.DenoiseFilterParams", { L"Image.DenoiseTransformer" },
    { TESSEL_HOST_FIELD(TParams, Strength), TESSEL_HOST_FIELD(TParams, Mode), TESSEL_HOST_FIELD(TParams, PresetFlag),
        Host::IndexedField("LumaThresholdFactor", &TParams::SetLumaThresholdFactor, &TParams::GetLumaThresholdFactor, 4),
        Host::IndexedField(
            "ChromaThresholdFactor", &TParams::SetChromaThresholdFactor, &TParams::GetChromaThresholdFactor, 4),
        Host::IndexedField(
            "LumaStructureThreshold", &TParams::SetLumaStructureThreshold, &TParams::GetLumaStructureThreshold, 4),
        Host::IndexedField(
            "ChromaStructureThreshold", &TParams::SetChromaStructureThreshold, &TParams::GetChromaStructureThreshold, 4),
        Host::IndexedField("LumaGradientDivisor", &TParams::SetLumaGradientDivisor, &TParams::GetLumaGradientDivisor, 4),
        Host::IndexedField("LumaSmoothingPasses", &TParams::SetLumaSmoothingPasses, &TParams::GetLumaSmoothingPasses, 4),
        ProfileField(), ProfileFromField() });
