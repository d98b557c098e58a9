// Host fields of "Image.FrequencyTransformerParams": the mode, the level count, and the gains and thresholds
// as lists from level 0, a list longer than the levels raising their count first.
#include "fieldtable.h"
#include "ifrequencytransformerparams.h"

namespace {

using Image::IFrequencyTransformerParams;

// Makes one field from a pair of per-level accessors; the lambdas capture the member pointers by
// value, so they outlive this call. The setter takes the value first and the level second.
template <class T> Host::CField LevelList(const char* name, void (IFrequencyTransformerParams::*setter)(T, int),
    T (IFrequencyTransformerParams::*getter)(int) const)
{
    typedef Host::CValueParser<T> TParser;
    Host::CField field;
    field.Name = name;
    field.Syntax = Host::VS_Matrix; // one value per level
    field.Form = std::string("comma-separated values from level 0, each ") + TParser::Form();
    field.Set = [setter](LObj::IObject* params, const std::string& text) {
        IFrequencyTransformerParams* typed = dynamic_cast<IFrequencyTransformerParams*>(params);
        if (typed == nullptr) {
            return Host::SR_WrongInterface;
        }
        std::vector<T> items;
        // Passes -1 where a fixed count would go, as the list may be shorter or longer than the
        // present levels.
        if (!Host::ParseItems(text, ',', -1, items, TParser::Parse)) {
            return Host::SR_BadValue;
        }
        // The count must grow before the values are set, or the setter would be given levels that
        // do not exist yet. With 3 levels, a list of 5 raises the count to 5; a list of 2 keeps it
        // at 3 and leaves level 2 as it was.
        if (static_cast<int>(items.size()) > typed->GetLevelCount()) {
            typed->SetLevelCount(static_cast<int>(items.size()));
        }
        for (size_t l = 0; l < items.size(); ++l) {
            (typed->*setter)(items[l], static_cast<int>(l));
        }
        return Host::SR_Done;
    };
    field.Get = [getter](const LObj::IObject* params, std::string& text) {
        const IFrequencyTransformerParams* typed = dynamic_cast<const IFrequencyTransformerParams*>(params);
        if (typed == nullptr) {
            return false;
        }
        std::vector<T> items;
        // Reads all present levels, so the text shown can be longer than the list last set.
        for (int l = 0; l < typed->GetLevelCount(); ++l) {
            items.push_back((typed->*getter)(l));
        }
        text = Host::FormatItems(items.data(), items.size(), [](const T& item) { return TParser::Format(item); });
        return true;
    };
    return field;
}

// Fields are applied in command-line order, so the place of LevelCount matters: given after a list
// of five gains, LevelCount=2 sets the count again once the gains are in.
const Host::CParamsClassRegistrar registrar(L"Image.FrequencyTransformerParams", { L"Image.FrequencyTransformer" },
    { Host::Field("Mode", &IFrequencyTransformerParams::SetMode, &IFrequencyTransformerParams::GetMode),
        Host::Field("LevelCount", &IFrequencyTransformerParams::SetLevelCount, &IFrequencyTransformerParams::GetLevelCount),
        LevelList<double>("LevelGains", &IFrequencyTransformerParams::SetLevelGain, &IFrequencyTransformerParams::GetLevelGain),
        LevelList<int>("LevelThresholds", &IFrequencyTransformerParams::SetLevelThreshold,
            &IFrequencyTransformerParams::GetLevelThreshold) });

} // namespace
