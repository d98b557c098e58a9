// Kinds of the registered names and the nearest names to a misspelt one.
#include "names.h"
#include <algorithm>
#include <cctype>
#include <gesso/gesso.h>
#include <loamobj/test_hooks.h>
#include "registryrows.h"

namespace Host {

namespace {

// Sorts registered names into kinds and words the message for a name that cannot be created.
// KindOf goes by the name's ending and makes an object only when no ending fits. UnknownNameText
// looks in the registry rows first and then asks NearestNames, which measures edit distances to
// the registered names and the rows together.
bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Levenshtein distance, case ignored.
size_t Distance(const std::string& a, const std::string& b)
{
    // One row of the table is enough: after pass i, row[j] is the distance from the first i
    // letters of a to the first j of b. Letters are compared as they are, so the caller passes
    // both texts through Lower.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // Before the assignment row[j] still belongs to the previous pass, and diagonal is
            // that pass's row[j - 1], saved before it was overwritten. "cat" to "cart" gives 1.
            row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

const char* KindOf(const LObj::CUnicodeString& name)
{
    if (EndsWith(name.Str(), L"ParamsCreator")) {
        return "parameter creator";
    }
    if (EndsWith(name.Str(), L"Params") || EndsWith(name.Str(), L"ParamsClass") || EndsWith(name.Str(), L"ParamsNew")) {
        return "parameters";
    }
    const LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
    return dynamic_cast<const Image::IImageTransformer*>(object.Ptr()) != nullptr ? "transformer" : "object";
}

std::vector<std::string> NearestNames(const std::string& name)
{
    std::vector<std::string> names;
    for (const LObj::CUnicodeString& registered : LObj::Test::GetRegisteredNames()) {
        names.push_back(registered.ToUtf8());
    }
    for (const CRegistryRow& row : RegistryRows()) {
        names.push_back(LObj::CUnicodeString(row.Name).ToUtf8());
    }
    // unique drops only adjacent duplicates, hence the sort; a name found in both sources would
    // otherwise be suggested twice.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // A name given without its "Image." is compared with the names less theirs.
    const std::string wanted = Lower(name);
    const bool bare = wanted.find('.') == std::string::npos;
    const size_t limit = wanted.size() >= 12 ? 3 : 2;
    size_t best = limit + 1;
    std::vector<std::string> nearest;
    for (const std::string& candidate : names) {
        const std::string lower = Lower(candidate);
        const size_t dot = lower.rfind('.');
        // For a bare name everything up to the last dot is cut off, so "region" is at distance 0
        // from "Image.Region".
        const size_t distance = Distance(wanted, bare && dot != std::string::npos ? lower.substr(dot + 1) : lower);
        if (distance < best) {
            best = distance;
            // A nearer candidate discards those gathered so far; equally near ones stay together
            // in sorted order.
            nearest.clear();
        }
        if (distance == best) {
            nearest.push_back(candidate);
        }
    }
    return nearest;
}

std::string UnknownNameText(const std::string& name)
{
    const CRegistryRow* row = FindRegistryRow(LObj::CUnicodeString::FromUtf8(name));
    if (row != nullptr && !row->Built) {
        return "\"" + name + "\" is in the registry, but its class is not built yet";
    }
    std::string text = "unknown name \"" + name + "\"";
    const std::vector<std::string> nearest = NearestNames(name);
    for (size_t i = 0; i < nearest.size(); ++i) {
        // Three names read "; did you mean A, B or C?", two read "A or B".
        text += (i == 0 ? "; did you mean " : i + 1 == nearest.size() ? " or " : ", ") + nearest[i];
    }
    return text + (nearest.empty() ? "" : "?");
}

} // namespace Host
