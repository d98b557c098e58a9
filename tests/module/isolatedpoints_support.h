// What the isolated-point, pimple and garbage tests share: the module loaded once, rows read last to first,
// and parameter objects stored to and loaded from memory archives.
#pragma once
#include <vector>
#include <gtest/gtest.h>
#include "support/testsupport.h"

namespace CleanupTest {

inline void LoadTessel()
{
    static const HINSTANCE module = [] {
        const LObj::CUnicodeString folder =
            LObj::FileSystem::GetDrivePath(LObj::FileSystem::GetModuleFileNameW(GetModuleHandleW(nullptr)));
        return LObj::LoadModule(folder + L"libtessel.so");
    }();
    ASSERT_NE(module, nullptr);
}

// A bitonal image's pixels, its rows asked for from the last to the first.
inline TestSupport::CPixels ReadPixelsBackwards(const Image::IImage* image)
{
    const LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    TestSupport::CPixels pixels = TestSupport::MakePixels(Image::C_BW, info->GetWidth(), info->GetHeight());
    const LObj::CPtr<LObj::IObject> object = image->GetReader();
    auto* reader = dynamic_cast<Image::IRLEImageReader*>(object.Ptr());
    EXPECT_NE(reader, nullptr);
    for (int y = pixels.Height - 1; reader != nullptr && y >= 0; --y) {
        const std::vector<uint8_t> row = TestSupport::ExpandLine(reader->GetLine(y), pixels.Width);
        std::copy(row.begin(), row.end(), pixels.Data.begin() + static_cast<size_t>(y) * pixels.Width);
        reader->ReleaseLine(y);
    }
    return pixels;
}

inline std::vector<uint8_t> Store(LObj::IObject* object)
{
    LObj::CMemoryFile file(L"params archive");
    {
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        object->Serialize(archive);
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

inline void Load(LObj::IObject* object, const std::vector<uint8_t>& bytes)
{
    LObj::CMemoryFile file(bytes.data(), bytes.size(), L"params archive");
    LObj::CArchive archive(file, LObj::CArchive::D_Load);
    object->Serialize(archive);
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
