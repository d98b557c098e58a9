// Parameters of garbage removal ("Image.GarbageRemovalParams"): the region to clean (none for the whole
// image), the garbage size (-1 automatic, 0 and 1 no garbage stage, N >= 2 areas of at most N black pixels)
// and whether the automatic size is searched repeatedly.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IGarbageRemovalParams : public virtual LObj::IObject {
public:
    // A new reference to the held region, or null.
    virtual LObj::CPtr<IRegion> GetRegion() const = 0;
    // Holds the given region object itself, not a copy; null allowed.
    virtual void SetRegion(const IRegion* region) = 0;
    virtual int GetGarbageSize() const = 0;
    // A value below -1 is an internal error.
    virtual void SetGarbageSize(int size) = 0;
    virtual bool GetRepeatSizeSearch() const = 0;
    virtual void SetRepeatSizeSearch(bool repeat) = 0;
};

} // namespace Image
