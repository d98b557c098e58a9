// Image files: the A4 pages written and read as PNG, TIFF (gray LZW, bitonal G4) and JPEG (quality 95) beside
// Leptonica's pixWrite and pixRead of the same files.
#include <cstdio>
#include <sys/stat.h>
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
        for (const char* file : { "ours-gray.png", "ours-rgb.png", "lept-gray.png", "lept-rgb.png", "ours-gray.tif",
                 "lept-gray.tif", "ours-bw.tif", "lept-bw.tif", "ours-gray.jpg", "lept-gray.jpg", "ours-rgb.jpg",
                 "lept-rgb.jpg" }) {
            unlink(Path(file).c_str());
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

// How a page is stored and compared once read back by the other library.
struct CFormat {
    int Leptonica;       // IFF_... of pixWrite
    bool Lossy;          // JPEG: both read our file with the same decoder, so the two decodings compare
};
const CFormat Png = { IFF_PNG, false }, TiffLzw = { IFF_TIFF_LZW, false }, TiffG4 = { IFF_TIFF_G4, false },
              Jpeg = { IFF_JFIF_JPEG, true };

void WriteTheirs(PIX* pix, const std::string& path, const CFormat& format)
{
    if (format.Leptonica == IFF_JFIF_JPEG) {
        pixWriteJpeg(path.c_str(), pix, 95, 0); // the quality ours writes
    } else {
        pixWrite(path.c_str(), pix, format.Leptonica);
    }
}

double FileSize(const char* file)
{
    struct stat status {};
    return stat(Files().Path(file).c_str(), &status) == 0 ? double(status.st_size) : -1.0;
}

// Gray files hold brightness, our gray images ink density.
Bench::CBytes AsOurs(PIX* pix)
{
    const CBytes bytes = Bench::Bytes(pix);
    return pixGetDepth(pix) == 8 ? Bench::Inverted(bytes) : bytes;
}

Bench::CComparison Writing(const char* operation, const Image::IImage* (*page)(), PIX* (*pix)(), const char* ours,
    const char* theirs, CFormat format)
{
    return Bench::CComparison(operation)
        .Ours([page, ours] { Save(page(), ours); })
        .Theirs("leptonica", [pix, theirs, format] { WriteTheirs(pix(), Files().Path(theirs), format); })
        .Check([page, pix, ours, theirs, format] {
            Save(page(), ours);
            WriteTheirs(pix(), Files().Path(theirs), format);
            std::printf("  file sizes: ours %.0f kB, leptonica's %.0f kB\n", FileSize(ours) / 1e3, FileSize(theirs) / 1e3);
            PIX* read = pixRead(Files().Path(ours).c_str());
            const CBytes theirs = AsOurs(read);
            pixDestroy(&read);
            return Bench::Differences(format.Lossy ? Bench::Bytes(Load(ours).Ptr()) : Bench::Bytes(page()), theirs);
        });
}

Bench::CComparison Reading(const char* operation, const Image::IImage* (*page)(), PIX* (*pix)(), const char* ours,
    const char* theirs, CFormat format)
{
    // The check runs before any timing, so it writes the files the timed runs read.
    return Bench::CComparison(operation)
        .Ours([ours] { Bench::ReadEveryRow(Load(ours).Ptr()); })
        .Theirs("leptonica", [theirs] {
            PIX* read = pixRead(Files().Path(theirs).c_str());
            pixDestroy(&read);
        })
        .Check([page, pix, ours, theirs, format] {
            Save(page(), ours);
            WriteTheirs(pix(), Files().Path(theirs), format);
            if (!format.Lossy) {
                return Bench::Differences(Bench::Bytes(page()), Bench::Bytes(Load(ours).Ptr()));
            }
            PIX* read = pixRead(Files().Path(ours).c_str());
            const CBytes theirs = AsOurs(read);
            pixDestroy(&read);
            return Bench::Differences(Bench::Bytes(Load(ours).Ptr()), theirs);
        });
}

const bool registered[] = {
    Bench::Add(Writing("gray_png_write", Bench::GrayPage, Bench::GrayPix, "ours-gray.png", "lept-gray.png", Png)),
    // The colour page's PNG write is left out: Leptonica's takes some ten seconds a run, too long for every CI run.
    Bench::Add(Reading("gray_png_read", Bench::GrayPage, Bench::GrayPix, "ours-gray.png", "lept-gray.png", Png)),
    Bench::Add(Reading("rgb_png_read", Bench::RGBPage, Bench::RGBPix, "ours-rgb.png", "lept-rgb.png", Png)),
    Bench::Add(Writing("gray_tiff_write", Bench::GrayPage, Bench::GrayPix, "ours-gray.tif", "lept-gray.tif", TiffLzw)),
    Bench::Add(Reading("gray_tiff_read", Bench::GrayPage, Bench::GrayPix, "ours-gray.tif", "lept-gray.tif", TiffLzw)),
    Bench::Add(Writing("bw_tiff_write", Bench::BWPage, Bench::BWPix, "ours-bw.tif", "lept-bw.tif", TiffG4)),
    Bench::Add(Reading("bw_tiff_read", Bench::BWPage, Bench::BWPix, "ours-bw.tif", "lept-bw.tif", TiffG4)),
    Bench::Add(Writing("gray_jpeg_write", Bench::GrayPage, Bench::GrayPix, "ours-gray.jpg", "lept-gray.jpg", Jpeg)),
    Bench::Add(Reading("gray_jpeg_read", Bench::GrayPage, Bench::GrayPix, "ours-gray.jpg", "lept-gray.jpg", Jpeg)),
    Bench::Add(Writing("rgb_jpeg_write", Bench::RGBPage, Bench::RGBPix, "ours-rgb.jpg", "lept-rgb.jpg", Jpeg)),
    Bench::Add(Reading("rgb_jpeg_read", Bench::RGBPage, Bench::RGBPix, "ours-rgb.jpg", "lept-rgb.jpg", Jpeg)),
};

} // namespace
