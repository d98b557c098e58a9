// Parameters of the denoise filter, registered as "Image.DenoiseFilterParams".
#include "denoisefilterparams.h"
#include "denoiseinternaltypes.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

// An array as its element count and raw elements; only 4 elements load, checked before anything is read.
template <class T> void SerializeLevels(LObj::CArchive& archive, T (&values)[CDenoiseParams::LevelCount])
{
    int32_t count = CDenoiseParams::LevelCount;
    if (archive.IsStoring()) {
        archive << count;
        // The elements go out as they lie in memory, so their type and size are part of the
        // archive format.
        archive.Write(values, static_cast<int>(sizeof(values)));
        return;
    }
    archive >> count;
    if (count != CDenoiseParams::LevelCount) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
    }
    archive.Read(values, static_cast<int>(sizeof(values)));
}

// A selector of 0 or 1 as a small value; larger, taken as unsigned, is refused both ways.
void SerializeSelector(LObj::CArchive& archive, int& value, int line)
{
    if (archive.IsStoring()) {
        // The cast also catches negative values, as -1 becomes the largest unsigned number. A bad
        // value is an internal error when storing but a damaged archive when loading.
        if (static_cast<unsigned>(value) > 1) {
            LObj::GenerateInternalError("denoisefilterparams", line);
        }
        archive.WriteSmallValue(value);
        return;
    }
    value = archive.ReadSmallValue();
    if (static_cast<unsigned>(value) > 1) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
    }
}

} // namespace

CDenoiseParams::CDenoiseParams() : profile(CreateObject<IDenoiseProfile>(L"Image.DenoiseProfile"))
{
    // The member defaults are already set here, so strength 30, mode 0 and flag 0 fill the arrays
    // from preset 0.
    ApplyPreset();
}

int CDenoiseParams::Checked(int level)
{
    if (level < 0 || level >= LevelCount) {
        LObj::GenerateInternalError("denoisefilterparams", 60);
    }
    return level;
}

// Only the side of 30 matters: 31 and 100 pick the same preset. Like the other two selector
// setters, it refills all six arrays and discards per-level edits, so selectors are to be set
// before levels.
void CDenoiseParams::SetStrength(int value)
{
    strength = value;
    ApplyPreset();
}

void CDenoiseParams::SetMode(int value)
{
    mode = value;
    ApplyPreset();
}

void CDenoiseParams::SetPresetFlag(int value)
{
    presetFlag = value;
    ApplyPreset();
}

void CDenoiseParams::SetProfile(const IDenoiseProfile* source)
{
    if (source == nullptr) {
        LObj::GenerateInternalError("denoisefilterparams", 93);
    }
    // The contents are copied into the existing profile object, so pointers handed out by
    // GetProfile stay attached to these parameters.
    LObj::CopyObject(source, profile.Ptr());
}

void CDenoiseParams::ApplyPreset()
{
    const CDenoisePreset& preset = GetDenoisePreset(GetDenoisePresetIndex(strength, mode, presetFlag));
    for (int k = 0; k < LevelCount; ++k) {
        // Luma and chroma start out equal and differ only through later edits. Strength 31, mode 1
        // and flag 0 give row 6, so both factors of level 0 become 3.9.
        lumaFactor[k] = chromaFactor[k] = preset.ThresholdFactor[k];
        lumaStructure[k] = chromaStructure[k] = preset.StructureThreshold[k];
        gradientDivisor[k] = preset.GradientDivisor[k];
        smoothingPasses[k] = preset.SmoothingPasses[k];
    }
}

// Storing and loading share this one sequence, so its order is the archive format. Loading does
// not call ApplyPreset, which would overwrite the edited arrays that follow the selectors.
void CDenoiseParams::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive.WriteSmallValue(strength);
    } else {
        strength = archive.ReadSmallValue();
    }
    SerializeSelector(archive, mode, 178);
    SerializeSelector(archive, presetFlag, 184);
    SerializeLevels(archive, lumaFactor);
    SerializeLevels(archive, chromaFactor);
    SerializeLevels(archive, lumaStructure);
    SerializeLevels(archive, chromaStructure);
    SerializeLevels(archive, gradientDivisor);
    SerializeLevels(archive, smoothingPasses);
    profile->Serialize(archive);
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDenoiseParams)
