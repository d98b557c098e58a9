// INI parsing: UTF-8 with an optional byte-order mark, ';' and '#' comments, trimmed names and values.
#include "loamobj/inifile.h"
#include <cstdio>
#include <string>

namespace LObj {

namespace {

// Strips spaces and tabs alone; the carriage return of a CRLF line is removed by the caller
// beforehand.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Folds ASCII letters only, so matching does not depend on the locale; other letters must match
// exactly.
wchar_t AsciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool SameName(const CUnicodeString& a, const CUnicodeString& b)
{
    if (a.Length() != b.Length()) {
        return false;
    }
    for (size_t i = 0; i < a.Str().size(); ++i) {
        if (AsciiLower(a.Str()[i]) != AsciiLower(b.Str()[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// A file that cannot be opened or read leaves the object without sections, so lookups return their
// defaults. Lines that do not parse are skipped, not reported.
CIniFile::CIniFile(const CUnicodeString& fullPath)
{
    std::string text;
    FILE* file = std::fopen(fullPath.ToUtf8().c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, got);
    }
    // A folder opens but cannot be read: it counts as unreadable.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return;
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    // The section that receives keys; while it is null, keys are dropped.
    CSection* current = nullptr;
    size_t start = 0;
    // Using <= lets the last line through without a newline; end is then the text's size, and
    // start moves past it to stop the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            // Reset before the header is checked, so keys under a malformed header do not land in
            // the preceding section.
            current = nullptr;
            if (line.back() != ']' || line.size() < 2) {
                continue;
            }
            const CUnicodeString name = CUnicodeString::FromUtf8(Trim(line.substr(1, line.size() - 2)));
            // A repeated header reopens the existing section, so its keys are merged and section
            // names stay unique.
            for (CSection& section : sections) {
                if (SameName(section.name, name)) {
                    current = &section;
                }
            }
            if (current == nullptr) {
                sections.push_back(CSection{name, {}});
                // Growing the vector may move its elements, so the pointer is taken after the
                // insertion.
                current = &sections.back();
            }
            continue;
        }
        // The first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c". A ';'
        // later in the line belongs to the value.
        const size_t equals = line.find('=');
        if (current == nullptr || equals == std::string::npos) {
            continue;
        }
        const CUnicodeString key = CUnicodeString::FromUtf8(Trim(line.substr(0, equals)));
        if (key.IsEmpty()) {
            continue;
        }
        // The first value of a key wins; later duplicates in the same section are ignored.
        bool known = false;
        for (const auto& value : current->values) {
            known = known || SameName(value.first, key);
        }
        if (!known) {
            current->values.emplace_back(key, CUnicodeString::FromUtf8(Trim(line.substr(equals + 1))));
        }
    }
}

// The pointer refers into the sections vector and holds only while that vector is unchanged.
const CIniFile::CSection* CIniFile::FindSection(const CUnicodeString& section) const
{
    for (const CSection& candidate : sections) {
        if (SameName(candidate.name, section)) {
            return &candidate;
        }
    }
    return nullptr;
}

bool CIniFile::HasSection(const CUnicodeString& section) const
{
    return FindSection(section) != nullptr;
}

// The default stands in for a missing section or key. A key written with nothing after '=' yields
// an empty string instead.
CUnicodeString CIniFile::GetString(const CUnicodeString& section, const CUnicodeString& key,
    const CUnicodeString& defaultText) const
{
    const CSection* found = FindSection(section);
    if (found != nullptr) {
        for (const auto& value : found->values) {
            if (SameName(value.first, key)) {
                return value.second;
            }
        }
    }
    return defaultText;
}

} // namespace LObj
