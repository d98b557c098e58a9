// Writes a scanned-looking A5 page at 150 dpi as a gray image file: the test and benchmark pages' generator at
// that size (text in bold, normal and faint ink on drifting paper, specks, noise). The same page every time.
//   samplepage [OUT]   (default sample.png; the extension picks the format)
#include <cstdio>
#include <cstring>
#include <string>
#include <gesso/gesso.h>
#include <loamobj/loamobj.h>
#include "scanpages.h"
#include "toolset/objectmodel.h"

namespace {

const int pageWidth = 874;   // 148 mm at 150 dpi
const int pageHeight = 1240; // 210 mm
const int resolution = 150;

void Write(const ScanPages::CScanPage& page, const std::string& path)
{
    const auto services = Image::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<Image::IImage> image = services->CreateWritableGrayImage(page.Width, page.Height, resolution, 4);
    {
        const LObj::CPtr<LObj::IObject> object = image->GetWriter();
        const LObj::CPtr<Image::IGrayImageWriter> writer(dynamic_cast<Image::IGrayImageWriter*>(object.Ptr()));
        for (int y = 0; y < page.Height; ++y) {
            std::memcpy(writer->GetLineBuffer(y), page.Ink.data() + static_cast<size_t>(y) * page.Width, page.Width);
            writer->ReleaseLine(y);
        }
    }
    Image::CreateObject<Image::IImageFileServices>(L"Image.Private.ImageFileServices")
        ->SaveImage(image.Ptr(), LObj::CUnicodeString::FromUtf8(path));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: samplepage [OUT]\n");
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : "sample.png";
    const LObj::CUnicodeString folder =
        LObj::FileSystem::GetDrivePath(LObj::FileSystem::GetModuleFileNameW(GetModuleHandleW(nullptr)));
    const HINSTANCE imageCore = LObj::LoadModule(folder + L"libgesso.so");
    if (imageCore == nullptr) {
        std::fprintf(stderr, "samplepage: cannot load %slibgesso.so\n", folder.ToUtf8().c_str());
        return 1;
    }
    int status = 0;
    try {
        Write(ScanPages::MakeScanPage(pageWidth, pageHeight, resolution, 20240), path);
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "samplepage: %s\n", error.what());
        status = 1;
    }
    LObj::UnloadModule(imageCore);
    return status;
}
