// Helpers of the image-file tests: pictures as plain arrays, images made and read through the public
// interfaces, temporary files, hand-made file bytes and the check matcher.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <gesso/gesso.h>
#include <loamobj/loamobj.h>

namespace ImageFileTest {

// Bitonal: one byte a pixel, 1 = black; gray: ink density; colour: B, G, R.
struct CPicture {
    int Colority = Image::C_Gray;
    int Width = 0;
    int Height = 0;
    int XResolution = 300;
    int YResolution = 300;
    std::vector<uint8_t> Data;
    int Channels() const { return Colority == Image::C_RGB ? 3 : 1; }
};

LObj::CPtr<Image::IImageFileServices> FileServices();
LObj::CPtr<Image::IImage> MakeImage(const CPicture& picture);
CPicture ReadPicture(const Image::IImage* image);
// Random pixels from crt_rand; bitonal ones in runs, smooth=true gives gradients that JPEG keeps well.
CPicture RandomPicture(int colority, int width, int height, unsigned seed, bool smooth = false);

// A fresh folder per test program; names inside it.
std::string TempPath(const std::string& name);
std::wstring Wide(const std::string& text);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

// Files made byte by byte, independent of the codecs.
uint32_t Crc32(const uint8_t* data, size_t size);
// A PNG with stored deflate blocks, samples (and palette entries, R, G, B) as in the file.
std::vector<uint8_t> HandMadePng(int colorType, int width, int height, const std::vector<uint8_t>& samples,
    int bitDepth = 8, const std::vector<uint8_t>& palette = {}, bool interlaced = false);
// Recomputes every chunk's CRC where the chunk structure is intact.
void FixPngCrcs(std::vector<uint8_t>& png);
// An uncompressed little-endian TIFF, its directory first, with the given photometric, bits and samples, in
// strips of rowsPerStrip rows (0: one strip).
std::vector<uint8_t> HandMadeTiff(int width, int height, int photometric, int bitsPerSample, int samplesPerPixel,
    const std::vector<uint8_t>& data, int xResolution = 0, int rowsPerStrip = 0);
// The value of a short or long tag of the first directory of a little-endian TIFF, or -1.
int64_t TiffTag(const std::vector<uint8_t>& tiff, int tag);
// Sets the value of a one-value short or long tag of the first directory in place.
void SetTiffTag(std::vector<uint8_t>& tiff, int tag, uint32_t value);

// Runs f; success when it throws LObj::CCheckError of this name whose first parameter is path.
::testing::AssertionResult RaisesFileCheck(const std::function<void()>& f, const wchar_t* name,
    const std::wstring& path);

} // namespace ImageFileTest
