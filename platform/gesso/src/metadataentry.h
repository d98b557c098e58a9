// "Image.MetadataEntry": one named value attached to an image (empty, an int64 or a string).
#pragma once
#include <gesso/image.h>

namespace Gesso {

class CMetadataEntry final : public Image::IMetadataEntry {
public:
    enum TKind { K_Empty = 0, K_Int64 = 1, K_String = 2 };

    CMetadataEntry() = default;
    static LObj::CPtr<CMetadataEntry> CopyOf(const Image::IMetadataEntry* entry);

    bool IsEmpty() const override { return kind == K_Empty; }
    void Clear() override;
    bool GetInt64(int64_t& value) const override;
    void SetInt64(int64_t value) override;
    bool GetString(LObj::CUnicodeString& value) const override;
    void SetString(const LObj::CUnicodeString& value) override;
    void Serialize(LObj::CArchive& archive) override;

private:
    TKind kind = K_Empty;
    int64_t number = 0;
    LObj::CUnicodeString text;
};

} // namespace Gesso
