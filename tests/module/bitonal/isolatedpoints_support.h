// What the isolated-point, pimple and garbage tests share: parameter objects stored to and loaded from memory
// archives, and archives that hold an object of another interface.
#pragma once
#include <vector>
#include <gtest/gtest.h>
#include "support/testsupport.h"

namespace CleanupTest {

// Parameter objects' own archive form, in memory files whose name the reports carry.
inline std::vector<uint8_t> Store(LObj::IObject* object) { return TestSupport::SerializeBytes(object); }
inline void Load(LObj::IObject* object, const std::vector<uint8_t>& bytes)
{
    TestSupport::DeserializeBytes(object, bytes, L"params archive");
}

// An archive holding a version and, where a region belongs, an object of another interface.
inline std::vector<uint8_t> ArchiveWithForeignObject(int version, const std::vector<uint8_t>& tail)
{
    const LObj::CPtr<LObj::IObject> other = TestSupport::Create<LObj::IObject>(L"Image.CutParams");
    LObj::CMemoryFile file(L"params archive");
    {
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        archive.SerializeVersion(version);
        archive.WriteObject(other.Ptr());
        archive.Write(tail.data(), static_cast<int>(tail.size()));
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

} // namespace CleanupTest
