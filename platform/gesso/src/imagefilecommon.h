// Shared parts of the image-file codecs: the file's bytes, the checks they raise, the size limits,
// the builder that fills a new writable image from file rows and the row source that saving reads.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <gesso/image.h>
#include <gesso/services.h>
#include <loamobj/object.h>
#include <loamobj/unicodestring.h>
#include "imagelimits.h"

namespace Image {
namespace ImageFile {

// A file without a resolution gets this one.
const int kDefaultResolution = 300;
// Whole files are read into memory; beyond this a file is refused.
const int64_t kMaxFileBytes = int64_t(4) << 30;

[[noreturn]] void FailInvalid(const LObj::CUnicodeString& path, const char* reason);
[[noreturn]] void FailUnsupported(const LObj::CUnicodeString& path, const char* reason);
// Refuses sizes beyond the limits of the colority, and empty ones.
void CheckSize(const LObj::CUnicodeString& path, int colority, int64_t width, int64_t height);

// The whole file, read at once: the codecs parse memory, and a size is known before any claim is trusted.
std::vector<uint8_t> ReadWholeFile(const LObj::CUnicodeString& path);

// Where a save writes: a new file beside the target (a symbolic link's final target), renamed over it only once
// complete, so that the target stays as it was until then; removed when the save does not complete.
class CSaveTarget {
public:
    explicit CSaveTarget(const LObj::CUnicodeString& path);
    ~CSaveTarget();
    CSaveTarget(const CSaveTarget&) = delete;
    CSaveTarget& operator=(const CSaveTarget&) = delete;
    const LObj::CUnicodeString& Path() const { return path; }
    const std::string& TemporaryName() const { return temporary; }
    // The new file's descriptor, which the caller now closes.
    int TakeDescriptor();
    // The new file, flushed to the disk and closed by the caller, replaces the target; a failure is a check.
    void Commit();

private:
    LObj::CUnicodeString path;
    std::string target;
    std::string temporary;
    int descriptor = -1;
    bool committed = false;
};

// A file written through the C library into a save target.
class COutputFile {
public:
    explicit COutputFile(const LObj::CUnicodeString& path);
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;
    FILE* Handle() const { return file; }
    // Flushes, closes and puts the file in place; a write error is a check that leaves the target as it was.
    void Commit();

private:
    CSaveTarget target;
    FILE* file = nullptr;
};

// dots per inch from dots per unit: unit 1 inch, 2 centimetre, 3 metre.
int ResolutionToDpi(double value, int unit);

struct CFileImageHeader {
    int Colority = C_Gray;
    int Width = 0;
    int Height = 0;
    int XResolution = kDefaultResolution;
    int YResolution = kDefaultResolution;
};

// Makes the writable image through "Image.ImageServices" and fills its rows from file samples.
class CImageBuilder {
public:
    // Checks the size against the limits before anything is allocated.
    CImageBuilder(const LObj::CUnicodeString& path, const CFileImageHeader& header);
    const CFileImageHeader& Header() const { return header; }

    // samples: 8-bit brightness (gray) or R, G, B (colour) of each pixel, pixelStep samples apart.
    void SetRow(int y, const uint8_t* samples, int pixelStep);
    // Packed bits, most significant first; oneIsBlack tells which bit value is ink.
    void SetBitonalRow(int y, const uint8_t* bits, bool oneIsBlack);
    LObj::CPtr<IImage> Result() const { return image; }

private:
    CFileImageHeader header;
    LObj::CPtr<IImage> image;
    LObj::CPtr<LObj::IObject> writer;
    IGrayImageWriter* grayWriter = nullptr;
    IRGBImageWriter* rgbWriter = nullptr;
    IRLEImageWriter* rleWriter = nullptr;
};

// Reads an image's rows for saving, converted to file samples.
class CImageRowSource {
public:
    explicit CImageRowSource(const IImage* image);
    int Colority() const { return colority; }
    int Width() const { return width; }
    int Height() const { return height; }
    int XResolution() const { return xResolution; }
    int YResolution() const { return yResolution; }

    // Brightness (gray, one sample a pixel) or R, G, B (colour, three).
    void GetRow(int y, uint8_t* samples);
    // Packed bits, most significant first, rows padded to a byte.
    void GetBitonalRow(int y, uint8_t* bits, bool oneIsBlack);
    // Bitonal rows as brightness 0 or 255, for formats without a bitonal form.
    void GetBitonalRowAsGray(int y, uint8_t* samples);

private:
    int colority;
    int width;
    int height;
    int xResolution;
    int yResolution;
    LObj::CPtr<LObj::IObject> reader;
    IGrayImageReader* grayReader = nullptr;
    IRGBImageReader* rgbReader = nullptr;
    IRLEImageReader* rleReader = nullptr;
    std::vector<uint8_t> bits;
};

// Codecs: a reader takes the whole file, a writer the image; both raise checks naming the path.
LObj::CPtr<IImage> ReadPnm(const LObj::CUnicodeString& path, const std::vector<uint8_t>& file);
LObj::CPtr<IImage> ReadPng(const LObj::CUnicodeString& path, const std::vector<uint8_t>& file);
LObj::CPtr<IImage> ReadTiff(const LObj::CUnicodeString& path, const std::vector<uint8_t>& file);
LObj::CPtr<IImage> ReadJpeg(const LObj::CUnicodeString& path, const std::vector<uint8_t>& file);

// requiredColority -1 writes the variant of the image's colority; otherwise the image must have it.
void WritePnm(const IImage* image, const LObj::CUnicodeString& path, int requiredColority);
void WritePng(const IImage* image, const LObj::CUnicodeString& path);
void WriteTiff(const IImage* image, const LObj::CUnicodeString& path);
void WriteJpeg(const IImage* image, const LObj::CUnicodeString& path);

} // namespace ImageFile
} // namespace Image
