// What the inversion and conversion tests share: the module loaded once from the test's folder, and an
// image that reports a colority the module does not know.
#pragma once
#include <gtest/gtest.h>
#include "support/testsupport.h"

namespace InversionTest {

inline void LoadTessel()
{
    static const HINSTANCE module = [] {
        const LObj::CUnicodeString folder =
            LObj::FileSystem::GetDrivePath(LObj::FileSystem::GetModuleFileNameW(GetModuleHandleW(nullptr)));
        return LObj::LoadModule(folder + L"libtessel.so");
    }();
    ASSERT_NE(module, nullptr);
}

class CStrangeImage : public Image::IImage {
public:
    explicit CStrangeImage(const Image::IImage* image) : image(image) {}
    LObj::CPtr<Image::IImageInfo> GetImageInfo() const override { return image->GetImageInfo(); }
    int GetColority() const override { return 3; }
    LObj::CPtr<LObj::IObject> GetReader() const override { return image->GetReader(); }
    LObj::CPtr<LObj::IObject> GetWriter() override { return nullptr; }

private:
    LObj::CPtr<const Image::IImage> image;
};

} // namespace InversionTest
