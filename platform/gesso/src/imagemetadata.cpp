// "Image.Private.ImageMetadata".
#include "imagemetadata.h"
#include <loamobj/archive.h>
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

// Keeps key and entry pairs in a list that is searched from the front. With and Without leave
// their source alone: both have CopyOf rebuild the list minus one key, and With then appends the
// new entry. CopyOf reads through the interface and stores each entry as a CMetadataEntry, the
// type Serialize insists on when loading.
LObj::CUnicodeString CImageMetadata::GetKey(int index) const
{
    Require(index >= 0 && index < GetCount(), 110);
    return entries[static_cast<size_t>(index)].first;
}

const Image::IMetadataEntry* CImageMetadata::GetEntry(int index) const
{
    Require(index >= 0 && index < GetCount(), 111);
    return entries[static_cast<size_t>(index)].second.Ptr();
}

const Image::IMetadataEntry* CImageMetadata::FindEntry(const LObj::CUnicodeString& key) const
{
    // The first match wins. Loading doesn't check for repeated keys, whereas CopyOf with a skip
    // key drops every entry under it.
    for (const auto& entry : entries) {
        if (entry.first == key) {
            return entry.second.Ptr();
        }
    }
    return nullptr;
}

LObj::CPtr<CImageMetadata> CImageMetadata::CopyOf(const Image::IImageMetadata* metadata,
    const LObj::CUnicodeString* skip)
{
    LObj::CPtr<CImageMetadata> copy(new CImageMetadata);
    const int count = metadata == nullptr ? 0 : metadata->GetCount();
    for (int i = 0; i < count; ++i) {
        const LObj::CUnicodeString name = metadata->GetKey(i);
        if (skip == nullptr || name != *skip) {
            copy->entries.emplace_back(name, CMetadataEntry::CopyOf(metadata->GetEntry(i)));
        }
    }
    return copy;
}

LObj::CPtr<const Image::IImageMetadata> CImageMetadata::With(const Image::IImageMetadata* metadata,
    const LObj::CUnicodeString& key, const Image::IMetadataEntry* entry)
{
    Require(entry != nullptr, 112);
    LObj::CPtr<CImageMetadata> copy = CopyOf(metadata, &key);
    // Appending puts a replaced key last: setting b in a, b, c gives a, c, b. Code that walks the
    // entries by index sees that new order.
    copy->entries.emplace_back(key, CMetadataEntry::CopyOf(entry));
    return LObj::CPtr<const Image::IImageMetadata>(copy.Ptr());
}

LObj::CPtr<const Image::IImageMetadata> CImageMetadata::Without(const Image::IImageMetadata* metadata,
    const LObj::CUnicodeString& key)
{
    LObj::CPtr<CImageMetadata> copy = CopyOf(metadata, &key);
    // Null stands for no entries, so null metadata, or metadata whose only key is removed, gives
    // null and not an empty object.
    if (copy->entries.empty()) {
        return nullptr;
    }
    return LObj::CPtr<const Image::IImageMetadata>(copy.Ptr());
}

void CImageMetadata::Serialize(LObj::CArchive& archive)
{
    // Both directions must keep the same order: version, 32-bit count, then key and entry object
    // for each pair.
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        archive << static_cast<int32_t>(entries.size());
        for (const auto& entry : entries) {
            archive.WriteString(entry.first);
            archive.WriteObject(entry.second.Ptr());
        }
        return;
    }
    int32_t count = 0;
    archive >> count;
    if (count < 0) {
        BadArchive(archive);
    }
    // Loading replaces what the object held instead of adding to it.
    entries.clear();
    for (int32_t i = 0; i < count; ++i) {
        const LObj::CUnicodeString key = archive.ReadString();
        LObj::CPtr<LObj::IObject> object = archive.ReadObject();
        CMetadataEntry* entry = dynamic_cast<CMetadataEntry*>(object.Ptr());
        if (entry == nullptr) {
            BadArchive(archive, object.IsNull());
        }
        // The list takes its own reference here, before the local object pointer goes out of
        // scope.
        entries.emplace_back(key, LObj::CPtr<CMetadataEntry>(entry));
    }
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(ImageMetadata, Gesso::CImageMetadata)
