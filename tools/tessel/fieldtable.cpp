// The host's table of parameter classes, filled by the registrars under fields/.
#include "fieldtable.h"
#include <cstdio>

namespace Host {

namespace {

// Filled while the program's static objects are built, in whatever order the files come.
std::vector<CParamsClass>& Table()
{
    // Built on the first call, so a registrar in another file finds it ready even if it runs
    // before this file's own statics.
    static std::vector<CParamsClass> table;
    return table;
}

} // namespace

std::string ObjectText(const LObj::IObject* object)
{
    // A null object gets a word of its own, which cannot be mistaken for hexadecimal digits.
    if (object == nullptr) {
        return "none";
    }
    LObj::CMemoryFile file;
    {
        // The inner scope ends the archive before the file's bytes are read below.
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        archive.WriteObject(object);
        archive.Flush();
    }
    std::string text;
    for (size_t i = 0; i < file.GetSize(); ++i) {
        // Two digits and the closing zero: byte 10 is written as "0a".
        char digits[3];
        std::snprintf(digits, sizeof(digits), "%02x", file.GetData()[i]);
        text += digits;
    }
    return text;
}

const CField* CParamsClass::FindField(const std::string& name) const
{
    for (const CField& field : Fields) {
        if (field.Name == name) {
            return &field;
        }
    }
    return nullptr;
}

CParamsClassRegistrar::CParamsClassRegistrar(const wchar_t* name, std::initializer_list<const wchar_t*> transformers,
    std::initializer_list<CField> fields)
{
    CParamsClass entry;
    entry.Name = name;
    for (const wchar_t* transformer : transformers) {
        entry.Transformers.push_back(transformer);
    }
    entry.Fields.assign(fields.begin(), fields.end());
    // May move the entries, so pointers from the Find functions hold only while no further class
    // is registered.
    Table().push_back(std::move(entry));
}

const CParamsClass* FindParamsClass(const LObj::CUnicodeString& name)
{
    for (const CParamsClass& entry : Table()) {
        if (entry.Name == name) {
            return &entry;
        }
    }
    return nullptr;
}

const std::vector<CParamsClass>& ParamsClasses()
{
    return Table();
}

const CParamsClass* FindOwnParamsClass(const LObj::CUnicodeString& transformer)
{
    // The first class listing the transformer wins, so two classes should not list the same one:
    // the order between files is not fixed.
    for (const CParamsClass& entry : Table()) {
        for (const LObj::CUnicodeString& name : entry.Transformers) {
            if (name == transformer) {
                return &entry;
            }
        }
    }
    return nullptr;
}

} // namespace Host
