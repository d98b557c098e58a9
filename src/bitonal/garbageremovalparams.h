// Parameters of garbage removal: region, garbage size and the repeated size search.
#pragma once
#include "igarbageremovalparams.h"

namespace Image {

// Carries the settings that the garbage removal transformer reads; only the size is checked when
// set, and the region is kept as the caller's object, not as a copy.
class CGarbageRemovalParams : public IGarbageRemovalParams {
public:
    LObj::CPtr<IRegion> GetRegion() const override { return region; }
    void SetRegion(const IRegion* value) override { region = const_cast<IRegion*>(value); }
    int GetGarbageSize() const override { return garbageSize; }
    void SetGarbageSize(int size) override;
    bool GetRepeatSizeSearch() const override { return repeatSizeSearch; }
    void SetRepeatSizeSearch(bool repeat) override { repeatSizeSearch = repeat; }
    void Serialize(LObj::CArchive& archive) override;

private:
    LObj::CPtr<IRegion> region;
    // The default of -1 makes the transformer measure the size itself; repeatSizeSearch matters
    // only in that case.
    int32_t garbageSize = -1;
    bool repeatSizeSearch = false;
};

} // namespace Image
