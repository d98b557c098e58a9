// Reading the load profile: the ELF section, then just enough XML, refusing anything malformed.
#include "loadprofile.h"
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include "loamobj/unicodestring.h"

namespace LObj {
namespace Detail {

namespace {

const char* const SectionName = ".loam_profile";
const char* const ProfileNamespace = "urn:loamobj:delay-load-profile";
// A profile names a few modules; anything far larger is not one.
const uint64_t MaxProfileBytes = 1 << 20;
// Bounds the recursion of ParseElement, so that deep nesting cannot exhaust the stack. The root is
// depth 0.
const int MaxDepth = 32;

// Owns the descriptor and closes it on destruction, which is why copying is disabled: two owners
// would close it twice.
class CFileReader {
public:
    explicit CFileReader(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat status;
        // For anything but a regular file the size stays 0, and IsOpen then reports false, as it
        // does for an empty file.
        if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            size = static_cast<uint64_t>(status.st_size);
        }
    }
    ~CFileReader()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    CFileReader(const CFileReader&) = delete;
    CFileReader& operator=(const CFileReader&) = delete;

    bool IsOpen() const { return fd >= 0 && size > 0; }
    // Only ranges that lie wholly inside the file are read.
    bool ReadAt(uint64_t offset, void* data, uint64_t bytes) const
    {
        // Written as a subtraction because offset + bytes could wrap around for large values from
        // the ELF headers; the first test keeps size - offset from going below zero.
        if (offset > size || bytes > size - offset) {
            return false;
        }
        char* out = static_cast<char*>(data);
        // pread may return fewer bytes than asked, so the loop goes on until the range is filled.
        // A return of zero, as when the file has shrunk meanwhile, counts as failure.
        while (bytes > 0) {
            const ssize_t got = pread(fd, out, bytes, static_cast<off_t>(offset));
            if (got <= 0) {
                return false;
            }
            out += got;
            offset += static_cast<uint64_t>(got);
            bytes -= static_cast<uint64_t>(got);
        }
        return true;
    }

private:
    int fd;
    uint64_t size = 0;
};

// A parsed element with its names as written, prefixes included. Text content is not kept, since
// the profile carries its data in attributes.
struct CElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<CElement> children;

    const std::string* Attribute(const std::string& key) const
    {
        for (const auto& attribute : attributes) {
            if (attribute.first == key) {
                return &attribute.second;
            }
        }
        return nullptr;
    }
};

// A recursive-descent parser over one position. A method that returns false may leave pos and its
// output half changed, so the whole parse is given up at the first failure. The text is held by
// reference and must outlive the parser.
class CXmlParser {
public:
    explicit CXmlParser(const std::string& text) : text(text) {}

    // Accepts one root element with comments and processing instructions around it; anything else
    // left over, apart from trailing zeros, is refused.
    bool ParseDocument(CElement& root)
    {
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            pos = 3;
        }
        if (!SkipMisc()) {
            return false;
        }
        if (!ParseElement(root, 0)) {
            return false;
        }
        if (!SkipMisc()) {
            return false;
        }
        // The section may end in the terminating zeros of the literal that holds it.
        while (pos < text.size() && text[pos] == '\0') {
            ++pos;
        }
        return pos == text.size();
    }

private:
    // Near the end of the text the comparison is simply unequal, so callers need no length check.
    // It does need pos to be at most text.size(), because compare throws beyond that.
    bool StartsWith(const char* prefix) const { return text.compare(pos, std::strlen(prefix), prefix) == 0; }
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool IsNameChar(char c)
    {
        // Bytes from 0x80 up are parts of UTF-8 sequences and are accepted without a closer check.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
            || c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
    }
    void SkipSpaces()
    {
        while (pos < text.size() && IsSpace(text[pos])) {
            ++pos;
        }
    }
    bool SkipPast(const char* end)
    {
        const size_t found = text.find(end, pos);
        if (found == std::string::npos) {
            return false;
        }
        pos = found + std::strlen(end);
        return true;
    }
    // Spaces, comments and processing instructions (the XML declaration among them).
    bool SkipMisc()
    {
        for (;;) {
            SkipSpaces();
            if (StartsWith("<!--")) {
                if (!SkipPast("-->")) {
                    return false;
                }
            } else if (StartsWith("<?")) {
                if (!SkipPast("?>")) {
                    return false;
                }
            } else if (StartsWith("<!")) {
                return false; // no document types
            } else {
                return true;
            }
        }
    }
    bool ParseName(std::string& name)
    {
        const size_t start = pos;
        while (pos < text.size() && IsNameChar(text[pos])) {
            ++pos;
        }
        name = text.substr(start, pos - start);
        return !name.empty() && !(name[0] >= '0' && name[0] <= '9') && name[0] != '-' && name[0] != '.';
    }
    // Expands the five predefined entities and numeric references; an unknown entity, a bare '&'
    // or a '<' makes the text malformed.
    static bool DecodeEntities(const std::string& raw, std::string& out)
    {
        out.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '<') {
                return false;
            }
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const size_t end = raw.find(';', i);
            // The longest accepted form is "&#x" with eight digits, which puts the semicolon 11
            // characters after the ampersand.
            if (end == std::string::npos || end - i > 12) {
                return false;
            }
            const std::string entity = raw.substr(i + 1, end - i - 1);
            if (entity == "amp") {
                out += '&';
            } else if (entity == "lt") {
                out += '<';
            } else if (entity == "gt") {
                out += '>';
            } else if (entity == "quot") {
                out += '"';
            } else if (entity == "apos") {
                out += '\'';
            } else if (entity.size() > 1 && entity[0] == '#') {
                const bool hex = entity[1] == 'x';
                const std::string digits = entity.substr(hex ? 2 : 1);
                // Eight digits cannot overflow 32 bits: at most FFFFFFFF in hexadecimal or
                // 99999999 in decimal. The range check below can therefore rely on c.
                if (digits.empty() || digits.size() > 8) {
                    return false;
                }
                uint32_t c = 0;
                for (char d : digits) {
                    int v = -1;
                    if (d >= '0' && d <= '9') {
                        v = d - '0';
                    } else if (hex && d >= 'a' && d <= 'f') {
                        v = d - 'a' + 10;
                    } else if (hex && d >= 'A' && d <= 'F') {
                        v = d - 'A' + 10;
                    }
                    if (v < 0) {
                        return false;
                    }
                    c = c * (hex ? 16 : 10) + static_cast<uint32_t>(v);
                }
                // Zero, surrogates and values above the Unicode maximum are not characters XML can
                // hold. "&#x41;" gives 4 * 16 + 1 = 65, the letter A.
                if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                    return false;
                }
                out += LObj::CUnicodeString(std::wstring(1, static_cast<wchar_t>(c))).ToUtf8();
            } else {
                return false;
            }
            // Moves to the semicolon; the loop's increment then steps past it.
            i = end;
        }
        return true;
    }
    // Expects pos at the '<' and on success leaves it just after the element. The first loop reads
    // attributes up to the end of the start tag, the second reads content up to the matching end
    // tag.
    bool ParseElement(CElement& element, int depth)
    {
        if (depth > MaxDepth || !StartsWith("<")) {
            return false;
        }
        ++pos;
        if (!ParseName(element.name)) {
            return false;
        }
        for (;;) {
            const size_t before = pos;
            SkipSpaces();
            if (StartsWith("/>")) {
                pos += 2;
                return true;
            }
            if (StartsWith(">")) {
                ++pos;
                break;
            }
            std::string key;
            // An unmoved pos means that no space came before the attribute, so a="1"b="2" is
            // refused.
            if (pos == before || !ParseName(key)) {
                return false;
            }
            SkipSpaces();
            if (!StartsWith("=")) {
                return false;
            }
            ++pos;
            SkipSpaces();
            if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) {
                return false;
            }
            const char quote = text[pos++];
            const size_t end = text.find(quote, pos);
            if (end == std::string::npos) {
                return false;
            }
            std::string value;
            // The raw value is cut at the closing quote before decoding, so "&quot;" inside it
            // cannot end it early. A repeated attribute name is an error.
            if (!DecodeEntities(text.substr(pos, end - pos), value) || element.Attribute(key) != nullptr) {
                return false;
            }
            pos = end + 1;
            element.attributes.emplace_back(key, value);
        }
        // Content: text, comments, character data and child elements, up to the matching end tag.
        for (;;) {
            if (pos >= text.size()) {
                return false;
            }
            if (StartsWith("</")) {
                pos += 2;
                std::string name;
                if (!ParseName(name) || name != element.name) {
                    return false;
                }
                SkipSpaces();
                if (!StartsWith(">")) {
                    return false;
                }
                ++pos;
                return true;
            }
            // The longer markers must be tried before the plain "<", which would otherwise take a
            // comment or character data for a child element.
            if (StartsWith("<!--")) {
                if (!SkipPast("-->")) {
                    return false;
                }
            } else if (StartsWith("<![CDATA[")) {
                if (!SkipPast("]]>")) {
                    return false;
                }
            } else if (StartsWith("<?")) {
                if (!SkipPast("?>")) {
                    return false;
                }
            } else if (StartsWith("<")) {
                // The child is built in place. The reference stays valid during the call, because
                // the recursion adds to the child's own list and not to this one.
                element.children.emplace_back();
                if (!ParseElement(element.children.back(), depth + 1)) {
                    return false;
                }
            } else {
                const size_t end = text.find('<', pos);
                std::string ignored;
                // The text is decoded only to check it, and the result is thrown away. A missing
                // '<' means that the end tag is absent.
                if (end == std::string::npos || !DecodeEntities(text.substr(pos, end - pos), ignored)) {
                    return false;
                }
                pos = end;
            }
        }
    }

    const std::string& text;
    size_t pos = 0;
};

// "p:Module" gives "Module"; a name without a colon is returned whole.
std::string LocalName(const std::string& name)
{
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The namespace of an element's name, declared on the element itself or on one of its ancestors.
std::string NamespaceOf(const std::vector<const CElement*>& chain)
{
    const std::string& name = chain.back()->name;
    const size_t colon = name.find(':');
    const std::string key = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    // Searched from the innermost element outwards, so the nearest declaration wins, as XML
    // scoping requires. For "p:Module" the key is "xmlns:p"; with no declaration found the
    // namespace is empty.
    for (auto element = chain.rbegin(); element != chain.rend(); ++element) {
        if (const std::string* value = (*element)->Attribute(key)) {
            return *value;
        }
    }
    return std::string();
}

// The chain must run from the root down to the element tested, since the namespace may be declared
// on an ancestor. The prefix itself does not matter.
bool IsProfileElement(const std::vector<const CElement*>& chain, const char* localName)
{
    return LocalName(chain.back()->name) == localName && NamespaceOf(chain) == ProfileNamespace;
}

} // namespace

// Follows the file header to the section table, then to the table of section names, and takes the
// first section whose name matches. The contents of bytes count only when the result is true.
bool ReadLoadProfileSection(const std::string& path, std::string& bytes)
{
    bytes.clear();
    CFileReader file(path);
    Elf64_Ehdr header;
    if (!file.IsOpen() || !file.ReadAt(0, &header, sizeof(header))) {
        return false;
    }
    // The structures are read straight into memory, so just 64-bit little-endian files are taken,
    // and the entry size must equal that of the struct used to index the table.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr)) {
        return false;
    }
    // No section table means no profile, which is a valid answer and not an error.
    if (header.e_shnum == 0) {
        return true;
    }
    // Checked before the index is used on the vector below.
    if (header.e_shstrndx >= header.e_shnum) {
        return false;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!file.ReadAt(header.e_shoff, sections.data(), sizeof(Elf64_Shdr) * sections.size())) {
        return false;
    }
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    // A SHT_NOBITS section occupies no space in the file, so there would be nothing to read. The
    // size is limited before it is used for an allocation.
    if (names.sh_type == SHT_NOBITS || names.sh_size > MaxProfileBytes * 16) {
        return false;
    }
    std::string nameTable(names.sh_size, '\0');
    if (!file.ReadAt(names.sh_offset, &nameTable[0], names.sh_size)) {
        return false;
    }
    // A name offset beyond the table is skipped like a name that does not match, so one odd
    // section does not fail the whole file.
    for (const Elf64_Shdr& section : sections) {
        // The table is a std::string, so a name without its own terminator still ends at the string's.
        if (section.sh_name >= nameTable.size() || std::strcmp(nameTable.c_str() + section.sh_name, SectionName) != 0) {
            continue;
        }
        if (section.sh_type == SHT_NOBITS || section.sh_size > MaxProfileBytes) {
            return false;
        }
        bytes.assign(section.sh_size, '\0');
        return file.ReadAt(section.sh_offset, &bytes[0], section.sh_size);
    }
    return true;
}

// Requires a Profiles root with exactly one Profile child, both in the profile namespace; other
// elements are passed over. On failure moduleNames is empty, since names gather in a local list
// that is copied at the end.
bool ParseLoadProfile(const std::string& bytes, std::vector<std::string>& moduleNames)
{
    moduleNames.clear();
    CElement root;
    CXmlParser parser(bytes);
    if (!parser.ParseDocument(root)) {
        return false;
    }
    std::vector<const CElement*> chain{&root};
    if (!IsProfileElement(chain, "Profiles")) {
        return false;
    }
    const CElement* profile = nullptr;
    for (const CElement& child : root.children) {
        chain.push_back(&child);
        if (IsProfileElement(chain, "Profile")) {
            // A second Profile is refused, because nothing would say which one applies.
            if (profile != nullptr) {
                return false;
            }
            profile = &child;
        }
        chain.pop_back();
    }
    if (profile == nullptr) {
        return false;
    }
    chain.push_back(profile);
    std::vector<std::string> names;
    for (const CElement& child : profile->children) {
        chain.push_back(&child);
        const bool isModule = IsProfileElement(chain, "Module");
        chain.pop_back();
        if (!isModule) {
            continue;
        }
        const std::string* name = child.Attribute("Name");
        std::string fileName;
        // The file name is computed just to validate the module name; the list keeps the name as
        // written, duplicates included.
        if (name == nullptr || !CompanionFileName(*name, fileName)) {
            return false;
        }
        names.push_back(*name);
    }
    moduleNames = names;
    return true;
}

bool CompanionFileName(const std::string& moduleName, std::string& fileName)
{
    std::string stem = moduleName;
    // The suffix is dropped only if something precedes it; ".dll" alone stays whole and is refused
    // below for its leading dot.
    if (stem.size() > 4) {
        std::string extension = stem.substr(stem.size() - 4);
        for (char& c : extension) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (extension == ".dll") {
            stem.erase(stem.size() - 4);
        }
    }
    if (stem.empty() || stem[0] == '.') {
        return false;
    }
    // Refusing separators keeps the result a bare file name that cannot point into another folder.
    // The cast to unsigned char stops UTF-8 bytes, negative where char is signed, from being taken
    // for control characters.
    for (char& c : stem) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // Written only on success, so a refused name leaves the caller's string as it was.
    fileName = "lib" + stem + ".so";
    return true;
}

} // namespace Detail
} // namespace LObj
