// An image over a real one's info and rows that reports another colority (3, which no image has, unless told)
// or no info at all: for reaching the colority and info checks.
#pragma once
#include <gesso/gesso.h>

namespace TestSupport {

class CStubImage : public Image::IImage {
public:
    explicit CStubImage(const Image::IImage* real, int colority = 3, bool withInfo = true)
        : real(real), colority(colority), withInfo(withInfo)
    {
    }
    LObj::CPtr<Image::IImageInfo> GetImageInfo() const override { return withInfo ? real->GetImageInfo() : nullptr; }
    int GetColority() const override { return colority; }
    LObj::CPtr<LObj::IObject> GetReader() const override { return real->GetReader(); }
    LObj::CPtr<LObj::IObject> GetWriter() override { return nullptr; }

private:
    LObj::CPtr<const Image::IImage> real;
    int colority;
    bool withInfo;
};

} // namespace TestSupport
