// An INI file read whole at construction: [Section] and key=value lines, names compared ASCII case-insensitively.
#pragma once
#include <utility>
#include <vector>
#include "platform.h"
#include "unicodestring.h"

namespace LObj {

class LOAM_API CIniFile {
public:
    // An unreadable file gives an object with no sections.
    explicit CIniFile(const CUnicodeString& fullPath);

    bool HasSection(const CUnicodeString& section) const;
    // defaultText when the section or the key is missing; the first occurrence of a key wins.
    CUnicodeString GetString(const CUnicodeString& section, const CUnicodeString& key,
        const CUnicodeString& defaultText) const;

private:
    struct CSection {
        CUnicodeString name;
        std::vector<std::pair<CUnicodeString, CUnicodeString>> values;
    };
    const CSection* FindSection(const CUnicodeString& section) const;

    std::vector<CSection> sections;
};

} // namespace LObj
