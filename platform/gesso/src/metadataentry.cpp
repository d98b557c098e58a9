// "Image.MetadataEntry".
#include "metadataentry.h"
#include <loamobj/archive.h>
#include "gessoerror.h"
#include "registry.h"

namespace Gesso {

// Asks for each kind in turn, so it works with another implementation of the interface. If neither
// getter succeeds the copy stays empty.
LObj::CPtr<CMetadataEntry> CMetadataEntry::CopyOf(const Image::IMetadataEntry* entry)
{
    LObj::CPtr<CMetadataEntry> copy(new CMetadataEntry);
    int64_t number = 0;
    LObj::CUnicodeString text;
    if (entry->GetInt64(number)) {
        copy->SetInt64(number);
    } else if (entry->GetString(text)) {
        copy->SetString(text);
    }
    return copy;
}

// Resets both payloads as well as the kind, so a string's text does not linger once the entry
// turns into a number.
void CMetadataEntry::Clear()
{
    kind = K_Empty;
    number = 0;
    text = LObj::CUnicodeString();
}

// On a kind mismatch value is left untouched, so the caller must test the result; numbers and
// strings are not converted into each other.
bool CMetadataEntry::GetInt64(int64_t& value) const
{
    if (kind != K_Int64) {
        return false;
    }
    value = number;
    return true;
}

void CMetadataEntry::SetInt64(int64_t value)
{
    Clear();
    kind = K_Int64;
    number = value;
}

bool CMetadataEntry::GetString(LObj::CUnicodeString& value) const
{
    if (kind != K_String) {
        return false;
    }
    value = text;
    return true;
}

void CMetadataEntry::SetString(const LObj::CUnicodeString& value)
{
    Clear();
    kind = K_String;
    text = value;
}

void CMetadataEntry::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    if (archive.IsStoring()) {
        // The numeric value of kind goes into the archive, so renumbering TKind would make stored
        // entries load wrongly. An empty entry writes no payload.
        archive.WriteSmallValue(kind);
        if (kind == K_Int64) {
            archive << number;
        } else if (kind == K_String) {
            archive.WriteString(text);
        }
        return;
    }
    const int stored = archive.ReadSmallValue();
    if (stored == K_Int64) {
        int64_t value = 0;
        archive >> value;
        // Loading through the setters also discards whatever the entry held before.
        SetInt64(value);
    } else if (stored == K_String) {
        SetString(archive.ReadString());
    } else if (stored == K_Empty) {
        Clear();
    } else {
        BadArchive(archive);
    }
}

} // namespace Gesso

GESSO_CREATE_FUNCTION(MetadataEntry, Gesso::CMetadataEntry)
