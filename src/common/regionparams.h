// Parameter classes that hold only a region (none for the whole image), stored as version 0 and the region.
#pragma once
#include "toolset/objectmodel.h"

namespace Image {

template <class TInterface> class CRegionParams : public TInterface {
public:
    LObj::CPtr<IRegion> GetRegion() const override { return region; }
    void SetRegion(const IRegion* value) override { region = const_cast<IRegion*>(value); }
    void Serialize(LObj::CArchive& archive) override
    {
        archive.SerializeVersion(0);
        SerializeObject(archive, region);
    }

private:
    LObj::CPtr<IRegion> region;
};

} // namespace Image
