// Host fields of "Image.DenoiseFilterParams": the three selectors, the six per-level arrays as lists of four, the
// profile as one value per channel (every value of rows 0..3), or measured from an image file.
#include "commands.h"
#include "fieldtable.h"
#include "idenoisemeasure.h"

namespace {

typedef Image::IDenoiseFilterParams TParams;

template <class T> Host::CField LevelsField(const char* name, void (TParams::*setter)(int, T))
{
    Host::CField field;
    field.Name = name;
    field.Form = std::is_integral<T>::value ? "four integers a,b,c,d (levels 0..3)" : "four numbers a,b,c,d (levels 0..3)";
    field.Set = [setter](LObj::IObject* params, const std::string& text) {
        auto* typed = dynamic_cast<TParams*>(params);
        if (typed == nullptr) {
            return Host::SR_WrongInterface;
        }
        std::vector<T> values;
        if (!Host::ParseItems(text, ',', 4, values, &Host::CValueParser<T>::Parse)) {
            return Host::SR_BadValue;
        }
        for (int level = 0; level < 4; ++level) {
            (typed->*setter)(level, values[level]);
        }
        return Host::SR_Done;
    };
    return field;
}

void FillChannel(Image::IDenoiseProfile* profile, int channel, double value)
{
    const LObj::CPtr<Image::IDenoiseProfileChannel> values = profile->GetChannel(channel);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < values->GetColumnCount(); ++column) {
            values->SetValue(row, column, value);
        }
    }
}

Host::CField ProfileField()
{
    Host::CField field;
    field.Name = "Profile";
    field.Form = "three numbers y,cb,cr (each fills rows 0..3 of its channel)";
    field.Set = [](LObj::IObject* params, const std::string& text) {
        auto* typed = dynamic_cast<TParams*>(params);
        if (typed == nullptr) {
            return Host::SR_WrongInterface;
        }
        std::vector<double> values;
        if (!Host::ParseItems(text, ',', 3, values, &Host::CValueParser<double>::Parse)) {
            return Host::SR_BadValue;
        }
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
    Host::CField field;
    field.Name = "ProfileFrom";
    field.Form = "an image file to measure";
    field.Set = [](LObj::IObject* params, const std::string& text) {
        auto* typed = dynamic_cast<TParams*>(params);
        if (typed == nullptr) {
            return Host::SR_WrongInterface;
        }
        if (text.empty()) {
            return Host::SR_BadValue;
        }
        const LObj::CPtr<Image::IImage> image = Host::LoadImageFile(text);
        const LObj::CPtr<Image::IDenoiseMeasureParams> measureParams =
            Host::CreateNamedObject<Image::IDenoiseMeasureParams>(L"Image.DenoiseMeasureParams", "the measure parameters");
        measureParams->SetMode(0);
        const LObj::CPtr<Image::IDenoiseMeasureModule> module =
            Host::CreateNamedObject<Image::IDenoiseMeasureModule>(L"Image.DenoiseMeasureModule", "the measure module");
        module->SetImage(image.Ptr());
        LObj::CPtr<Image::IDenoiseFilterParams> measured;
        module->Measure(measureParams.Ptr(), measured);
        typed->SetProfile(measured->GetProfile().Ptr());
        return Host::SR_Done;
    };
    return field;
}

} // namespace

static Host::CParamsClassRegistrar registrar(L"Image.DenoiseFilterParams", { L"Image.DenoiseTransformer" },
    { Host::Field("Strength", &TParams::SetStrength), Host::Field("Mode", &TParams::SetMode),
        Host::Field("PresetFlag", &TParams::SetPresetFlag),
        LevelsField<double>("LumaThresholdFactor", &TParams::SetLumaThresholdFactor),
        LevelsField<double>("ChromaThresholdFactor", &TParams::SetChromaThresholdFactor),
        LevelsField<double>("LumaStructureThreshold", &TParams::SetLumaStructureThreshold),
        LevelsField<double>("ChromaStructureThreshold", &TParams::SetChromaStructureThreshold),
        LevelsField<double>("LumaGradientDivisor", &TParams::SetLumaGradientDivisor),
        LevelsField<int>("LumaSmoothingPasses", &TParams::SetLumaSmoothingPasses), ProfileField(),
        ProfileFromField() });
