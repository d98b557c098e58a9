// "Image.ReplacePaintRegions": an ordered list of regions with a colour and an expansion each.
#include <vector>
#include <loamobj/archive.h>
#include <gesso/services.h>
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

// Keeps paint regions in insertion order and stores them to or loads them from an archive. An
// entry is a small object whose region, colour and expansion are set at construction and have no
// setters, so a change means rebuilding the list. AddRegion and loading both refuse a missing
// region or a negative expansion, which lets readers of the list rely on both.
class CPaintRegion final : public Image::IPaintRegion {
public:
    CPaintRegion(LObj::CPtr<Image::IRegion> region, const Image::CColor& colour, int expansion)
        : region(region), colour(colour), expansion(expansion)
    {
    }
    const Image::IRegion* GetRegion() const override { return region.Ptr(); }
    Image::CColor GetColor() const override { return colour; }
    int GetExpansion() const override { return expansion; }

private:
    LObj::CPtr<Image::IRegion> region;
    Image::CColor colour;
    int expansion;
};

class CReplacePaintRegions final : public Image::IReplacePaintRegions {
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    const Image::IPaintRegion* GetItem(int index) const override
    {
        Require(index >= 0 && index < GetCount(), 910);
        return items[static_cast<size_t>(index)].Ptr();
    }
    void AddRegion(const Image::IRegion* region, const Image::CColor& colour, int expansion) override
    {
        Require(region != nullptr && expansion >= 0, 911);
        // The list holds a clone, not the caller's object.
        items.emplace_back(new CPaintRegion(region->Clone(), colour, expansion));
    }
    void RemoveAll() override { items.clear(); }

    void Serialize(LObj::CArchive& archive) override
    {
        archive.SerializeVersion(0);
        if (archive.IsStoring()) {
            // Loading reads in this same order: the count, then region, packed colour and
            // expansion for every item.
            archive << int32_t(items.size());
            for (const auto& item : items) {
                archive.WriteObject(item->GetRegion());
                archive << item->GetColor().Packed << int32_t(item->GetExpansion());
            }
            return;
        }
        int32_t count = 0;
        archive >> count;
        if (count < 0) {
            BadArchive(archive);
        }
        // Loading replaces the present items instead of adding to them.
        items.clear();
        for (int32_t i = 0; i < count; ++i) {
            LObj::CPtr<LObj::IObject> object = archive.ReadObject();
            Image::IRegion* region = dynamic_cast<Image::IRegion*>(object.Ptr());
            if (region == nullptr) {
                // The second argument tells a null object from one that is present but not a
                // region.
                BadArchive(archive, object.IsNull());
            }
            uint32_t packed = 0;
            int32_t expansion = 0;
            archive >> packed >> expansion;
            if (expansion < 0) {
                BadArchive(archive);
            }
            items.emplace_back(new CPaintRegion(region, Image::CColor::FromPacked(packed), expansion));
        }
    }

private:
    std::vector<LObj::CPtr<CPaintRegion>> items;
};

} // namespace Gesso

// Stands outside the namespace because the macro opens Gesso itself; inside, the functions would
// land in a nested Gesso::Gesso.
GESSO_CREATE_FUNCTION(ReplacePaintRegions, Gesso::CReplacePaintRegions)
