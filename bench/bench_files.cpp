// Image files: the A4 pages written and read as PNG beside Leptonica's pixWrite and pixRead of the same files.
#include <unistd.h>
#include "benchcommon.h"

namespace {

using Bench::CBytes;

// Files in the temporary folder, one per page and library, removed when the program ends.
struct CFiles {
    std::string Folder;
    CFiles()
    {
        char name[] = "/tmp/tessel-bench-XXXXXX";
        Folder = mkdtemp(name) != nullptr ? name : "/tmp";
    }
    ~CFiles()
    {
        for (const char* file : { "/ours-gray.png", "/ours-rgb.png", "/lept-gray.png", "/lept-rgb.png" }) {
            unlink((Folder + file).c_str());
        }
        rmdir(Folder.c_str());
    }
    std::string Path(const char* file) const { return Folder + "/" + file; }
};

const CFiles& Files()
{
    static const CFiles files;
    return files;
}

const LObj::CPtr<Image::IImageFileServices>& FileServices()
{
    static const auto services = Bench::Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices");
    return services;
}

void Save(const Image::IImage* page, const char* file)
{
    FileServices()->SaveImage(page, LObj::CUnicodeString::FromUtf8(Files().Path(file)));
}

LObj::CPtr<Image::IImage> Load(const char* file)
{
    return FileServices()->LoadImage(LObj::CUnicodeString::FromUtf8(Files().Path(file)));
}

Bench::CComparison Writing(const char* operation, const Image::IImage* (*page)(), PIX* (*pix)(), const char* ours,
    const char* theirs, bool gray)
{
    return Bench::CComparison(operation)
        .Ours([page, ours] { Save(page(), ours); })
        .Theirs("leptonica", [pix, theirs] { pixWrite(Files().Path(theirs).c_str(), pix(), IFF_PNG); })
        .Check([page, ours, gray] {
            Save(page(), ours);
            // The file read back is the page; Leptonica reads it as brightness.
            PIX* read = pixRead(Files().Path(ours).c_str());
            const CBytes theirs = Bench::Bytes(read);
            pixDestroy(&read);
            return Bench::Differences(Bench::Bytes(page()), gray ? Bench::Inverted(theirs) : theirs);
        });
}

Bench::CComparison Reading(const char* operation, const Image::IImage* (*page)(), PIX* (*pix)(), const char* ours,
    const char* theirs)
{
    // The check runs before any timing, so it writes the files the timed runs read.
    return Bench::CComparison(operation)
        .Ours([ours] { Bench::ReadEveryRow(Load(ours).Ptr()); })
        .Theirs("leptonica", [theirs] {
            PIX* read = pixRead(Files().Path(theirs).c_str());
            pixDestroy(&read);
        })
        .Check([page, pix, ours, theirs] {
            Save(page(), ours);
            pixWrite(Files().Path(theirs).c_str(), pix(), IFF_PNG);
            return Bench::Differences(Bench::Bytes(page()), Bench::Bytes(Load(ours).Ptr()));
        });
}

const bool registered[] = {
    Bench::Add(Writing("gray_png_write", Bench::GrayPage, Bench::GrayPix, "ours-gray.png", "lept-gray.png", true)),
    // The colour page's write is left out: Leptonica's takes some ten seconds a run, too long for every CI run.
    Bench::Add(Reading("gray_png_read", Bench::GrayPage, Bench::GrayPix, "ours-gray.png", "lept-gray.png")),
    Bench::Add(Reading("rgb_png_read", Bench::RGBPage, Bench::RGBPix, "ours-rgb.png", "lept-rgb.png")),
};

} // namespace
