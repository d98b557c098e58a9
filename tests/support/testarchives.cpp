// Archive round trips in memory.
#include "testarchives.h"

namespace TestSupport {

std::vector<uint8_t> StoreObject(const LObj::IObject* object)
{
    LObj::CMemoryFile file;
    {
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        archive.WriteObject(object);
        archive.Flush();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

LObj::CPtr<LObj::IObject> LoadObject(const std::vector<uint8_t>& bytes, const wchar_t* name)
{
    LObj::CMemoryFile file(bytes.data(), bytes.size(), name);
    LObj::CArchive archive(file, LObj::CArchive::D_Load);
    return archive.ReadObject();
}

std::vector<uint8_t> SerializeBytes(LObj::IObject* object)
{
    LObj::CMemoryFile file;
    {
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        object->Serialize(archive);
        archive.Flush();
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

void DeserializeBytes(LObj::IObject* target, const std::vector<uint8_t>& bytes, const wchar_t* name)
{
    LObj::CMemoryFile file(bytes.data(), bytes.size(), name);
    LObj::CArchive archive(file, LObj::CArchive::D_Load);
    target->Serialize(archive);
}

} // namespace TestSupport
