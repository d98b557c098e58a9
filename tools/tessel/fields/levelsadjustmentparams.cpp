// Host fields of "Image.LevelsAdjustmentParams".
#include "fieldtable.h"
#include "ilevelsadjustmentparams.h"

namespace {

// The channel is an enumeration: written as its number, stored unchecked like every levels field.
Host::CField ChannelField()
{
    Host::CField field;
    field.Name = "Channel";
    field.Form = "an integer (0 red, 1 green, 2 blue, 3 all)";
    field.Set = [](LObj::IObject* params, const std::string& text) {
        auto* typed = dynamic_cast<Image::ILevelsAdjustmentParams*>(params);
        if (typed == nullptr) {
            return Host::SR_WrongInterface;
        }
        int32_t value = 0;
        if (!Host::CValueParser<int32_t>::Parse(text, value)) {
            return Host::SR_BadValue;
        }
        typed->SetChannel(static_cast<Image::TLevelsChannel>(value));
        return Host::SR_Done;
    };
    return field;
}

} // namespace

static Host::CParamsClassRegistrar registrar(L"Image.LevelsAdjustmentParams", { L"Image.LevelsAdjustmentTransformer" },
    { Host::Field("InputBlackLevel", &Image::ILevelsAdjustmentParams::SetInputBlackLevel),
        Host::Field("Midtone", &Image::ILevelsAdjustmentParams::SetMidtone),
        Host::Field("InputWhiteLevel", &Image::ILevelsAdjustmentParams::SetInputWhiteLevel),
        Host::Field("OutputBlackLevel", &Image::ILevelsAdjustmentParams::SetOutputBlackLevel),
        Host::Field("OutputWhiteLevel", &Image::ILevelsAdjustmentParams::SetOutputWhiteLevel), ChannelField() });
