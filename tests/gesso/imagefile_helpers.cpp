// Helpers of the image-file tests.
#include "imagefile_helpers.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <crt/crt.h>
#include "support/testimages.h"

namespace ImageFileTest {

namespace {

// Makes pictures, converts them to and from the library's images, builds PNG and TIFF files byte
// by byte, and judges the checks that loading or saving raises. A CPicture holds one byte per
// sample, rows from top to bottom without padding; MakeImage turns it into an image and
// ReadPicture turns an image back. Put16 and Put32 overwrite little-endian fields of a TIFF
// already at full size, while PutBE32 appends the big-endian fields of a PNG. Files live in one
// temporary folder per process, made at the first TempPath call. RandomPicture reseeds the
// crt_rand generator that callers share.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}

// Low half first; the four bytes at the position must already exist.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}

// Appends the highest byte first: 100000 becomes 00 01 86 A0.
void PutBE32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8) {
        v.push_back(static_cast<uint8_t>(x >> s));
    }
}

void AddChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body)
{
    PutBE32(png, static_cast<uint32_t>(body.size()));
    // The checksum covers the type and the body but not the length before them, so its start is
    // noted only after the length is written. The length itself counts the body alone, so an empty
    // IEND still takes 12 bytes.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    PutBE32(png, Crc32(png.data() + start, png.size() - start));
}

} // namespace

LObj::CPtr<Image::IImageFileServices> FileServices()
{
    return TestSupport::Create<Image::IImageFileServices>(L"Image.Private.ImageFileServices");
}

// Rows are copied without a size check, so Data must hold Width x Height x Channels bytes. In a
// bitonal picture any nonzero byte is ink.
LObj::CPtr<Image::IImage> MakeImage(const CPicture& p)
{
    LObj::CPtr<Image::IImageServices> services = TestSupport::Create<Image::IImageServices>(L"Image.ImageServices");
    LObj::CPtr<Image::IImageInfo> info = services->CreateImageInfo(p.Width, p.Height, p.XResolution, p.YResolution,
        nullptr, nullptr);
    LObj::CPtr<Image::IImage> image;
    if (p.Colority == Image::C_BW) {
        image = services->CreateWritableBWImage(info.Ptr());
        LObj::CPtr<LObj::IObject> w = image->GetWriter();
        Image::IRLEImageWriter* writer = dynamic_cast<Image::IRLEImageWriter*>(w.Ptr());
        for (int y = 0; y < p.Height; y++) {
            // A bitonal row is stored as pairs of run start and run end, the end exclusive, closed
            // by 32767 and -1. The row 0 1 1 0 1 gives 1, 3, 4, 5, 32767, -1. Positions are 16-bit
            // and 32767 is the end mark, so the width must stay below it.
            int16_t* line = writer->GetLineBuffer(y);
            const uint8_t* row = p.Data.data() + static_cast<size_t>(y) * p.Width;
            for (int x = 0; x < p.Width;) {
                if (row[x] == 0) {
                    x++;
                    continue;
                }
                const int start = x;
                while (x < p.Width && row[x] != 0) {
                    x++;
                }
                *line++ = static_cast<int16_t>(start);
                *line++ = static_cast<int16_t>(x);
            }
            *line++ = 32767;
            *line++ = -1;
            // The pointer has moved past the closing pair by now, so the end mark counts as part
            // of the line.
            writer->SetLineEnd(y, line);
            writer->ReleaseLine(y);
        }
        return image;
    }
    const bool rgb = p.Colority == Image::C_RGB;
    image = rgb ? services->CreateWritableRGBImage(info.Ptr()) : services->CreateWritableGrayImage(info.Ptr());
    LObj::CPtr<LObj::IObject> w = image->GetWriter();
    const size_t rowBytes = static_cast<size_t>(p.Width) * p.Channels();
    for (int y = 0; y < p.Height; y++) {
        uint8_t* row = rgb ? reinterpret_cast<uint8_t*>(dynamic_cast<Image::IRGBImageWriter*>(w.Ptr())->GetLineBuffer(y))
                           : reinterpret_cast<uint8_t*>(dynamic_cast<Image::IGrayImageWriter*>(w.Ptr())->GetLineBuffer(y));
        std::memcpy(row, p.Data.data() + y * rowBytes, rowBytes);
        if (rgb) {
            dynamic_cast<Image::IRGBImageWriter*>(w.Ptr())->ReleaseLine(y);
        } else {
            dynamic_cast<Image::IGrayImageWriter*>(w.Ptr())->ReleaseLine(y);
        }
    }
    return image;
}

// The reverse of MakeImage. Ink comes back as 1 whatever nonzero value went in, so bitonal
// pictures compare equal only if they were made of 0 and 1.
CPicture ReadPicture(const Image::IImage* image)
{
    CPicture p;
    p.Colority = image->GetColority();
    LObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
    p.Width = info->GetWidth();
    p.Height = info->GetHeight();
    p.XResolution = info->GetHorizontalResolution();
    p.YResolution = info->GetVerticalResolution();
    // The zeros matter for bitonal images, where only the runs are written below and the gaps keep
    // this value.
    p.Data.assign(static_cast<size_t>(p.Width) * p.Height * p.Channels(), 0);
    LObj::CPtr<LObj::IObject> r = image->GetReader();
    const size_t rowBytes = static_cast<size_t>(p.Width) * p.Channels();
    for (int y = 0; y < p.Height; y++) {
        uint8_t* out = p.Data.data() + y * rowBytes;
        if (p.Colority == Image::C_BW) {
            auto* reader = dynamic_cast<Image::IRLEImageReader*>(r.Ptr());
            const int16_t* line = reader->GetLine(y);
            // Steps through the pairs until a start equals the end mark; the pair 1, 3 sets the
            // two pixels 1 and 2.
            for (int i = 0; line[i] != 32767; i += 2) {
                std::memset(out + line[i], 1, static_cast<size_t>(line[i + 1] - line[i]));
            }
            reader->ReleaseLine(y);
        } else if (p.Colority == Image::C_Gray) {
            auto* reader = dynamic_cast<Image::IGrayImageReader*>(r.Ptr());
            std::memcpy(out, reader->GetLine(y), rowBytes);
            reader->ReleaseLine(y);
        } else {
            auto* reader = dynamic_cast<Image::IRGBImageReader*>(r.Ptr());
            std::memcpy(out, reader->GetLine(y), rowBytes);
            reader->ReleaseLine(y);
        }
    }
    return p;
}

// The same arguments give the same picture, because the generator is seeded here. That also resets
// the sequence for whoever draws next. Bitonal pictures ignore smooth.
CPicture RandomPicture(int colority, int width, int height, unsigned seed, bool smooth)
{
    crt_srand(seed);
    CPicture p;
    p.Colority = colority;
    p.Width = width;
    p.Height = height;
    p.Data.resize(static_cast<size_t>(width) * height * p.Channels());
    if (colority == Image::C_BW) {
        for (int y = 0; y < height; y++) {
            uint8_t ink = static_cast<uint8_t>(crt_rand() & 1);
            for (int x = 0; x < width; x++) {
                // A change of ink at one pixel in five makes runs of about five pixels.
                if (crt_rand() % 5 == 0) {
                    ink ^= 1;
                }
                p.Data[static_cast<size_t>(y) * width + x] = ink;
            }
        }
        return p;
    }
    const int phase = crt_rand() % 64;
    for (size_t i = 0; i < p.Data.size(); i++) {
        // With 3 channels and width 10, sample 35 belongs to pixel 11, so x is 1, y is 1 and c is
        // 2.
        const int x = static_cast<int>(i / p.Channels()) % width;
        const int y = static_cast<int>(i / p.Channels()) / width;
        const int c = static_cast<int>(i % p.Channels());
        // A triangle wave: smooth everywhere, so that lossy formats keep it closely.
        const int t = (x * 3 + y * 2 + c * 40 + phase) % 256;
        // The wave climbs from 60 at t = 0 to 187 at 127, stays at 187 for 128 and falls back to
        // 60 at 255. Both ends being 60, the wrap of t from 255 to 0 makes no jump.
        p.Data[i] = smooth ? static_cast<uint8_t>((t < 128 ? t : 255 - t) + 60) : static_cast<uint8_t>(crt_rand());
    }
    return p;
}

namespace {

// Memory-backed when the machine has it: the fuzz test writes thousands of small files. Removed at exit.
class CTempFolder {
public:
    CTempFolder()
    {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/tessel-imagefile-XXXXXX";
            // mkdtemp writes the chosen name over the X's, so it needs a writable string, and path
            // is taken only after it succeeds.
            if (mkdtemp(&pattern[0]) != nullptr) {
                path = pattern;
                return;
            }
        }
        // Thrown while the static in TempPath is being constructed, so that static stays unmade
        // and the next call tries again.
        throw std::runtime_error("cannot make a temporary folder");
    }
    ~CTempFolder()
    {
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

std::string TempPath(const std::string& name)
{
    // Made at the first call and removed when the process exits normally. All tests of the process
    // share it, so equal names mean the same file.
    static const CTempFolder folder;
    return folder.path + "/" + name;
}

std::wstring Wide(const std::string& text)
{
    return LObj::CUnicodeString::FromUtf8(text).Str();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Opening with "wb" empties an existing file, so a shorter content leaves no tail of the
    // longer one before it.
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this function only; the caller carries on unless it looks for
    // the failure.
    ASSERT_NE(nullptr, f) << path;
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    std::fclose(f);
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that cannot be opened reads as empty, the same as a file of no bytes.
    if (f == nullptr) {
        return bytes;
    }
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(f);
    return bytes;
}

// The CRC-32 that PNG uses, worked bit by bit from the low end without a table. No input gives 0,
// as the starting ones are inverted at the end.
uint32_t Crc32(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// Samples come packed as in the file, each row starting on a new byte. The header values are
// written as given, so a test can ask for a size of zero.
std::vector<uint8_t> HandMadePng(int colorType, int width, int height, const std::vector<uint8_t>& samples,
    int bitDepth, const std::vector<uint8_t>& palette, bool interlaced)
{
    const int channels = colorType == 2 ? 3 : (colorType == 4 ? 2 : (colorType == 6 ? 4 : 1));
    // Rounded up to whole bytes: 13 pixels of 1 bit take 2 bytes, 13 of 16 bits take 26.
    const size_t rowBytes = (static_cast<size_t>(width) * channels * bitDepth + 7) / 8;
    std::vector<uint8_t> raw;
    if (!interlaced) {
        for (int y = 0; y < height; y++) {
            raw.push_back(0); // filter: none
            raw.insert(raw.end(), samples.begin() + y * rowBytes, samples.begin() + (y + 1) * rowBytes);
        }
    } else {
        // Adam7 passes (8-bit samples only): start and step of x and y.
        const int passes[7][4] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
        for (const auto& pass : passes) {
            for (int y = pass[2]; y < height; y += pass[3]) {
                // A pass without columns must add nothing, not even filter bytes. At width 4 the
                // second pass, which starts at x = 4, is left out.
                if (pass[0] >= width) {
                    break;
                }
                raw.push_back(0);
                for (int x = pass[0]; x < width; x += pass[1]) {
                    const size_t at = static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * channels;
                    raw.insert(raw.end(), samples.begin() + at, samples.begin() + at + channels);
                }
            }
        }
    }
    // zlib stream of stored blocks, then Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465. The test
    // for at == 0 lets even empty data give one final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        // The lowest bit marks the final block and the zero bits above it mean "stored". The
        // length follows, low byte first, and then its complement: 14 is written 0E 00 F1 FF.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        at += n;
        if (last) {
            break;
        }
    }
    // Adler-32 runs over the raw rows with their filter bytes, not over the block headers. Two
    // zero bytes leave a = 1 and b = 2, written as 00 02 00 01.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, static_cast<uint32_t>(width));
    PutBE32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {static_cast<uint8_t>(bitDepth), static_cast<uint8_t>(colorType), 0, 0,
                                static_cast<uint8_t>(interlaced ? 1 : 0)});
    AddChunk(png, "IHDR", ihdr);
    // PNG wants the palette before the image data that refers to it.
    if (!palette.empty()) {
        AddChunk(png, "PLTE", palette);
    }
    AddChunk(png, "IDAT", z);
    AddChunk(png, "IEND", {});
    return png;
}

// Walks the chunks by their lengths and rewrites each checksum in place. The signature is skipped
// unread, and a file below 20 bytes, too short for one chunk, stays as it is.
void FixPngCrcs(std::vector<uint8_t>& png)
{
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = static_cast<uint32_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        // Subtracting from the size, which the loop condition keeps from going below zero, avoids
        // the overflow that adding a huge length could cause. The walk ends here, as no later
        // chunk can be located.
        if (length > png.size() - at - 12) {
            return;
        }
        const uint32_t crc = Crc32(png.data() + at + 4, length + 4);
        for (int k = 0; k < 4; k++) {
            png[at + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        }
        at += 12 + length;
    }
}

// Lays out header, directory, bits-per-sample array, two rationals, strip arrays if there are
// several strips, and then the pixels. The data is not compared with the stated size, so a file
// may claim far more rows than it holds.
std::vector<uint8_t> HandMadeTiff(int width, int height, int photometric, int bitsPerSample, int samplesPerPixel,
    const std::vector<uint8_t>& data, int xResolution, int rowsPerStrip)
{
    // A value of zero or less, or one that reaches the height, means a single strip.
    const int rows = rowsPerStrip > 0 && rowsPerStrip < height ? rowsPerStrip : height;
    const uint32_t strips = rows < height ? static_cast<uint32_t>((height + rows - 1) / rows) : 1;
    // The size of a full strip; the row is rounded up to bytes before it is multiplied by the
    // rows.
    const size_t stripBytes = (static_cast<size_t>(width) * bitsPerSample * samplesPerPixel + 7) / 8 * rows;
    struct CEntry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    // TIFF wants the entries in ascending tag order. The third must stay 258, because it is
    // changed by its index below. Types 3, 4 and 5 are 16-bit, 32-bit and rational.
    std::vector<CEntry> entries = {
        {256, 4, 1, static_cast<uint32_t>(width)},
        {257, 4, 1, static_cast<uint32_t>(height)},
        {258, 3, 1, static_cast<uint32_t>(bitsPerSample)},
        {259, 3, 1, 1},
        {262, 3, 1, static_cast<uint32_t>(photometric)},
        {273, 4, strips, 0}, // strip offsets, set below
        {277, 3, 1, static_cast<uint32_t>(samplesPerPixel)},
        {278, 4, 1, static_cast<uint32_t>(rows)},
        {279, 4, strips, static_cast<uint32_t>(data.size())},
    };
    if (xResolution > 0) {
        entries.push_back({282, 5, 1, 0}); // rational, offset set below
        entries.push_back({283, 5, 1, 0});
        entries.push_back({296, 3, 1, 2});
    }
    if (samplesPerPixel == 3 && bitsPerSample == 8) {
        // 8,8,8 needs an array; one sample per pixel writes the value inline.
        entries[2].count = 3;
    }
    const size_t ifd = 8;
    // A 2-byte entry count, 12 bytes per entry and the 4-byte offset of the next directory, which
    // stays zero as there is none. Nine entries take 114 bytes.
    const size_t ifdBytes = 2 + entries.size() * 12 + 4;
    const size_t extra = ifd + ifdBytes;                // bits per sample array (6 bytes), then rationals
    // Room for the array and the rationals is kept even when they are not used, so these offsets
    // depend only on the number of entries.
    const size_t rationals = extra + 8;
    // Several strips keep their offsets and byte counts in arrays after the rationals.
    const size_t offsets = rationals + 16;
    const size_t counts = offsets + 4 * strips;
    const size_t pixels = strips == 1 ? offsets : counts + 4 * strips;
    std::vector<uint8_t> t(pixels + data.size(), 0);
    for (uint32_t k = 0; k < strips && strips > 1; k++) {
        // Limiting both values to the data keeps the last strip short: 91 bytes in strips of 26
        // give counts of 26, 26, 26 and 13.
        const size_t begin = std::min(data.size(), k * stripBytes);
        Put32(t, offsets + 4 * k, static_cast<uint32_t>(pixels + begin));
        Put32(t, counts + 4 * k, static_cast<uint32_t>(std::min(data.size() - begin, stripBytes)));
    }
    t[0] = 'I';
    t[1] = 'I';
    Put16(t, 2, 42);
    Put32(t, 4, static_cast<uint32_t>(ifd));
    Put16(t, ifd, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); i++) {
        CEntry e = entries[i];
        if (e.tag == 273) {
            // A single offset fits in the entry itself; several need the entry to point to their
            // array. The byte count of a single strip was set in the list above.
            e.value = static_cast<uint32_t>(strips == 1 ? pixels : offsets);
        } else if (e.tag == 279 && strips > 1) {
            e.value = static_cast<uint32_t>(counts);
        } else if (e.tag == 258 && e.count == 3) {
            e.value = static_cast<uint32_t>(extra);
            for (int k = 0; k < 3; k++) {
                Put16(t, extra + 2 * k, 8);
            }
        } else if (e.tag == 282 || e.tag == 283) {
            // Each rational is a numerator and a denominator of 4 bytes, so the vertical one lies
            // 8 bytes further on. Both get the same resolution over 1.
            e.value = static_cast<uint32_t>(rationals + (e.tag == 283 ? 8 : 0));
            Put32(t, e.value, static_cast<uint32_t>(xResolution));
            Put32(t, e.value + 4, 1);
        }
        const size_t at = ifd + 2 + i * 12;
        Put16(t, at, e.tag);
        Put16(t, at + 2, e.type);
        Put32(t, at + 4, e.count);
        // A single 16-bit value sits in the first two bytes of the 4-byte field, and the other two
        // stay zero.
        if (e.type == 3 && e.count == 1) {
            Put16(t, at + 8, e.value);
        } else {
            Put32(t, at + 8, e.value);
        }
    }
    std::memcpy(t.data() + pixels, data.data(), data.size());
    return t;
}

// Changes only the entry's value field. For a tag kept elsewhere, such as a rational, that moves
// its offset and leaves the data alone. Nothing is bounds-checked, so the file must be a whole
// little-endian TIFF; a tag that is absent changes nothing.
void SetTiffTag(std::vector<uint8_t>& t, int tag, uint32_t value)
{
    auto get16 = [&](size_t at) { return static_cast<uint32_t>(t[at] | t[at + 1] << 8); };
    const size_t ifd = get16(4) | get16(6) << 16;
    const uint32_t count = get16(ifd);
    for (uint32_t i = 0; i < count; i++) {
        const size_t at = ifd + 2 + i * 12;
        if (static_cast<int>(get16(at)) == tag) {
            if (get16(at + 2) == 3) {
                Put16(t, at + 8, value);
            } else {
                Put32(t, at + 8, value);
            }
        }
    }
}

// Gives the value field of the first matching entry, which is an offset for data kept elsewhere.
// The 64-bit result keeps -1, for a missing tag or an unreadable directory, apart from every
// 32-bit value.
int64_t TiffTag(const std::vector<uint8_t>& t, int tag)
{
    auto get16 = [&](size_t at) { return static_cast<uint32_t>(t[at] | t[at + 1] << 8); };
    auto get32 = [&](size_t at) { return get16(at) | get16(at + 2) << 16; };
    if (t.size() < 8 || t[0] != 'I') {
        return -1;
    }
    const size_t ifd = get32(4);
    if (ifd + 2 > t.size()) {
        return -1;
    }
    const uint32_t count = get16(ifd);
    // Stops at the first entry that would run past the end, so a count larger than the file is
    // harmless.
    for (uint32_t i = 0; i < count && ifd + 2 + i * 12 + 12 <= t.size(); i++) {
        const size_t at = ifd + 2 + i * 12;
        if (static_cast<int>(get16(at)) == tag) {
            return get16(at + 2) == 3 ? get16(at + 8) : get32(at + 8);
        }
    }
    return -1;
}

::testing::AssertionResult RaisesFileCheck(const std::function<void()>& f, const wchar_t* name,
    const std::wstring& path)
{
    try {
        f();
    } catch (const LObj::CCheckError& e) {
        // The path has to match exactly as it was passed in, so a check that names another file
        // fails.
        if (e.ErrorName() != LObj::CUnicodeString(name) || e.Param(1).Str() != path) {
            return ::testing::AssertionFailure() << "check " << e.what();
        }
        if (e.Param(2).IsEmpty()) {
            return ::testing::AssertionFailure() << "check without a reason: " << e.what();
        }
        return ::testing::AssertionSuccess() << e.what();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "threw " << e.what();
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

} // namespace ImageFileTest
