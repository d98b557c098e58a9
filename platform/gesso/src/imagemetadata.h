// "Image.Private.ImageMetadata": the entries attached to an image info, immutable once attached;
// changes make new objects.
#pragma once
#include <utility>
#include <vector>
#include <gesso/image.h>
#include "metadataentry.h"

namespace Gesso {

class CImageMetadata final : public Image::IImageMetadata {
public:
    CImageMetadata() = default;

    int GetCount() const override { return static_cast<int>(entries.size()); }
    LObj::CUnicodeString GetKey(int index) const override;
    const Image::IMetadataEntry* GetEntry(int index) const override;
    const Image::IMetadataEntry* FindEntry(const LObj::CUnicodeString& key) const override;
    void Serialize(LObj::CArchive& archive) override;

    // Copies of metadata of any origin (null gives none) with one key set to a copy of entry, or removed;
    // an empty result is null.
    static LObj::CPtr<const Image::IImageMetadata> With(const Image::IImageMetadata* metadata,
        const LObj::CUnicodeString& key, const Image::IMetadataEntry* entry);
    static LObj::CPtr<const Image::IImageMetadata> Without(const Image::IImageMetadata* metadata,
        const LObj::CUnicodeString& key);

    // A copy of metadata of any origin, entries copied too.
    static LObj::CPtr<CImageMetadata> CopyOf(const Image::IImageMetadata* metadata, const LObj::CUnicodeString* skip = nullptr);

private:

    std::vector<std::pair<LObj::CUnicodeString, LObj::CPtr<CMetadataEntry>>> entries;
};

} // namespace Gesso
