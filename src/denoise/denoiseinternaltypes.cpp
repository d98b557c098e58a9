// The eight denoise presets, the preset index and the two measurement records.
#include "denoiseinternaltypes.h"
#include <loamobj/errors.h>

namespace Image {

namespace {

// Constant tables of the denoise family and the checked functions that pick from them. Strength,
// mode and flag are turned into an index for a preset row, and a measure mode picks a settings
// record, whose selector in turn picks one of its four limit sets. The results refer to the static
// tables and are not copies, so they stay valid while the program runs.
const CDenoisePreset presets[8] = {
    { { 2.7, 1.6, 1.0, 1.0 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.4, 1.0, 1.0, 1.0 }, { 2, 1, 0, 0 }, 80, 7000 },
    { { 4.0, 2.0, 1.0, 1.0 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.4, 1.0, 1.0, 1.0 }, { 2, 1, 0, 0 }, 80, 7000 },
    { { 3.9, 1.8, 1.0, 1.0 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.2, 1.0, 1.0, 1.0 }, { 3, 1, 0, 0 }, 80, 7000 },
    { { 5.0, 3.0, 1.0, 1.0 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.2, 1.0, 1.0, 1.0 }, { 3, 1, 0, 0 }, 80, 7000 },
    { { 2.7, 1.6, 1.0, 1.0 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.3, 1.0, 1.0, 1.0 }, { 3, 2, 1, 0 }, 80, 7000 },
    // Row 5 keeps the factors of row 4, not those of row 1.
    { { 2.7, 1.6, 1.0, 1.0 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.3, 1.0, 1.0, 1.0 }, { 4, 3, 2, 1 }, 80, 7000 },
    { { 3.9, 1.8, 1.0, 1.0 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.2, 1.0, 1.0, 1.0 }, { 3, 2, 1, 0 }, 80, 7000 },
    { { 5.0, 3.0, 1.0, 1.0 }, { 0.15, 0.1, 0.07, 0.07 }, { 1.2, 1.0, 1.0, 1.0 }, { 4, 3, 2, 1 }, 80, 7000 },
};

// The two records differ only in their first value, 3 or 5. Their selector of -1 lies outside the
// ranges, so both use the last limit set, { 13, 120, 20, 100 }.
const CDenoiseMeasureSettings measureSettings[2] = {
    { 3, 1.75, -1, 0.5, 0.3, { { 4, 60, 8, 40 }, { 6, 80, 10, 60 }, { 8, 100, 12, 80 }, { 13, 120, 20, 100 } } },
    { 5, 1.75, -1, 0.5, 0.3, { { 4, 60, 8, 40 }, { 6, 80, 10, 60 }, { 8, 100, 12, 80 }, { 13, 120, 20, 100 } } },
};

} // namespace

int GetDenoisePresetIndex(int strength, int mode, int flag)
{
    // Strictly above: 30 still gives rows 0 to 3, and 31 gives rows 4 to 7.
    const bool strong = strength > 30;
    const bool goodFlag = flag == 0 || flag == 1;
    if (mode == 0 && !goodFlag) {
        LObj::GenerateInternalError("denoiseinternaltypes", strong ? 229 : 208);
    }
    if (mode == 1 && !goodFlag) {
        LObj::GenerateInternalError("denoiseinternaltypes", strong ? 237 : 216);
    }
    if (mode != 0 && mode != 1) {
        LObj::GenerateInternalError("denoiseinternaltypes", strong ? 240 : 219);
    }
    // The checks above keep this within 0..7. Strength 40, mode 1 and flag 1 give 4 + 2 + 1 = 7.
    return 4 * (strong ? 1 : 0) + 2 * mode + flag;
}

const CDenoisePreset& GetDenoisePreset(int index)
{
    if (index < 0 || index > 7) {
        LObj::GenerateInternalError("denoiseinternaltypes", 219);
    }
    return presets[index];
}

const CDenoiseMeasureSettings& GetDenoiseMeasureSettings(int mode)
{
    if (mode != 0 && mode != 1) {
        LObj::GenerateInternalError("denoiseinternaltypes", 190);
    }
    return measureSettings[mode];
}

// Returns four doubles inside the given record, so a caller's own record must outlive the pointer.
const double* SelectDenoiseLimitSet(const CDenoiseMeasureSettings& settings)
{
    const int s = settings.LimitSetSelector;
    if (s >= 0 && s <= 150) {
        return settings.LimitSets[0];
    }
    if (s >= 151 && s <= 250) {
        return settings.LimitSets[1];
    }
    if (s >= 251 && s <= 450) {
        return settings.LimitSets[2];
    }
    // Reached by negative selectors and by those above 450.
    return settings.LimitSets[3];
}

} // namespace Image
