// TIFF files through libtiff, first page only. Strips of 1-bit (any compression, CCITT Group 4 among
// them), 8-bit and 16-bit gray or RGB are read by scanline, 16-bit samples cut to their high byte and
// extra samples dropped; every other layout libtiff knows (palettes, tiles, YCbCr, planes) goes
// through its RGBA reader. Written: bitonal as Group 4, gray and colour as 8-bit LZW, the directory first.
// libtiff's messages go to the handle's own handlers, never to stderr.
#include <tiffio.h>
#include <unistd.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include "imagefilecommon.h"

namespace Image {
namespace ImageFile {

namespace {

// No compression libtiff has gives more than this many bytes for one, except CCITT runs,
// which need a bit a row at least.
const int64_t kMaxExpansion = 4096;
// Limits a single allocation inside libtiff to 256 MiB, so sizes claimed by a file cannot make it
// ask for more at once.
const tmsize_t kMaxLibraryAllocation = tmsize_t(256) << 20;
// About a million pixels, or 4 MiB of raster at four bytes each, is the aim for one RGBA read;
// ReadRgba rounds it up to whole strips or tile rows.
const int64_t kRgbaChunkPixels = int64_t(1) << 20;

// Serves as both the in-memory file for the read callbacks and the place where messages are
// collected. libtiff keeps its address, so it must outlive the options and the handle; the callers
// declare it first so that it is destroyed last.
struct CTiffContext {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
    char message[256] = "";
    // While pixels are decoded a warning means damaged data (a cut Group 4 strip only warns).
    bool strict = false;
};

int OnTiffError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    CTiffContext* context = static_cast<CTiffContext*>(user);
    // The first error tells what went wrong; later ones follow from it.
    if (context != nullptr && context->message[0] == '\0') {
        char text[200];
        std::vsnprintf(text, sizeof(text), format, args);
        // snprintf cuts what does not fit and always ends the text, so a long module name or
        // message cannot overrun the buffer.
        std::snprintf(context->message, sizeof(context->message), "%s%s%s", module != nullptr ? module : "",
            module != nullptr ? ": " : "", text);
    }
    // A nonzero return tells libtiff that the message is dealt with, which keeps its global
    // handler from printing it.
    return 1;
}

// In strict mode a warning is stored like an error and makes Damaged true; otherwise it is
// dropped.
int OnTiffWarning(TIFF* tiff, void* user, const char* module, const char* format, va_list args)
{
    CTiffContext* context = static_cast<CTiffContext*>(user);
    if (context != nullptr && context->strict) {
        return OnTiffError(tiff, user, module, format, args);
    }
    return 1;
}

// Meaningful only if the message was cleared when strict was switched on, as both pixel readers
// do; otherwise an old message about the directory would count as damage.
bool Damaged(const CTiffContext& context)
{
    return context.strict && context.message[0] != '\0';
}

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t bytes)
{
    CTiffContext* context = static_cast<CTiffContext*>(handle);
    if (bytes < 0) {
        return -1;
    }
    // SeekProc may leave pos beyond the end, where a plain subtraction would wrap; nothing is
    // available there. With size 100 and pos 90, a request for 20 bytes gives 10, and the short
    // count tells libtiff that data ran out.
    const uint64_t available = context->pos < context->size ? context->size - context->pos : 0;
    const uint64_t n = static_cast<uint64_t>(bytes) < available ? static_cast<uint64_t>(bytes) : available;
    std::memcpy(buffer, context->data + context->pos, static_cast<size_t>(n));
    context->pos += n;
    return static_cast<tmsize_t>(n);
}

// This stream is read-only, so any write is refused.
tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    CTiffContext* context = static_cast<CTiffContext*>(handle);
    uint64_t base = whence == SEEK_CUR ? context->pos : (whence == SEEK_END ? context->size : 0);
    // An offset that would wrap past 64 bits is refused. One beyond the end is accepted and the
    // next read returns 0 bytes.
    if (offset > UINT64_MAX - base) {
        return static_cast<toff_t>(-1);
    }
    context->pos = base + offset;
    return context->pos;
}

// Nothing to close: the bytes belong to the vector of ReadTiff's caller.
int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<CTiffContext*>(handle)->size;
}

// Hands libtiff the vector itself in place of a mapping, so it can read without ReadProc's copies.
// The const_cast is for the signature only; the vector must stay unchanged until the handle is
// closed, and UnmapProc has nothing to free.
int MapProc(thandle_t handle, void** base, toff_t* size)
{
    CTiffContext* context = static_cast<CTiffContext*>(handle);
    *base = const_cast<uint8_t*>(context->data);
    *size = context->size;
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t)
{
}

// Owns the open options that tie one handle's messages to one context. They must exist before the
// open call, since messages can already come while the header is read.
class CTiffOptions {
public:
    explicit CTiffOptions(CTiffContext* context) : options(TIFFOpenOptionsAlloc())
    {
        if (options == nullptr) {
            throw std::bad_alloc();
        }
        TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, context);
        TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, context);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibraryAllocation);
    }
    ~CTiffOptions() { TIFFOpenOptionsFree(options); }
    CTiffOptions(const CTiffOptions&) = delete;
    CTiffOptions& operator=(const CTiffOptions&) = delete;
    TIFFOpenOptions* options;
};

// Closes the TIFF on every way out, including the Fail calls, which throw. A null handle from a
// failed open is allowed.
class CTiffHandle {
public:
    explicit CTiffHandle(TIFF* tiff) : tiff(tiff) {}
    ~CTiffHandle()
    {
        if (tiff != nullptr) {
            TIFFClose(tiff);
        }
    }
    CTiffHandle(const CTiffHandle&) = delete;
    CTiffHandle& operator=(const CTiffHandle&) = delete;
    TIFF* tiff;
};

// Owns libtiff's RGBA state. begun is set after TIFFRGBAImageBegin succeeds, so TIFFRGBAImageEnd
// is not run on a state that was not set up.
class CRgbaImage {
public:
    CRgbaImage() { std::memset(&image, 0, sizeof(image)); }
    ~CRgbaImage()
    {
        if (begun) {
            TIFFRGBAImageEnd(&image);
        }
    }
    CRgbaImage(const CRgbaImage&) = delete;
    CRgbaImage& operator=(const CRgbaImage&) = delete;
    TIFFRGBAImage image;
    bool begun = false;
};

// The tags that decide how pixels are read. The field types must stay as they are: TIFFGetField
// writes through untyped pointers, 32 bits for the sizes and 16 for the rest. A missing width or
// height stays 0.
struct CTiffLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
};

bool IsCcitt(uint16_t compression)
{
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3
        || compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

// What the strips or tiles hold cannot expand past the limits of the compression.
bool DataCanHold(TIFF* tiff, const CTiffLayout& layout, uint64_t fileSize)
{
    const uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint64_t stored = 0;
    // Each count is capped at the file size and the sum stops once it reaches it, so absurd counts
    // can neither overflow the sum nor keep the loop going.
    for (uint32_t i = 0; i < count && stored < fileSize; i++) {
        const uint64_t bytes = TIFFGetStrileByteCount(tiff, i);
        stored += bytes < fileSize ? bytes : fileSize;
    }
    stored = stored < fileSize ? stored : fileSize;
    if (IsCcitt(layout.compression)) {
        // Eight rows for each stored byte, one bit a row, and a little slack: 100 bytes allow 808
        // rows. The width plays no part, as a blank row costs the same at any width.
        return layout.height <= 8 * stored + 8;
    }
    const uint64_t rowBits = static_cast<uint64_t>(layout.width) * layout.bitsPerSample * layout.samplesPerPixel;
    const uint64_t raw = (rowBits + 7) / 8 * layout.height;
    // With 100 stored bytes, up to 409600 + 65536 = 475136 raw bytes are believed; the fixed part
    // leaves room for very small images.
    return raw <= kMaxExpansion * stored + 65536;
}

// Strips that the scanline road serves: 1-bit min-is-white or min-is-black, 8- or 16-bit gray or RGB.
bool ReadsByScanline(TIFF* tiff, const CTiffLayout& l)
{
    // Separate planes are accepted for a single sample, where they are the same as contiguous
    // data; with more samples one scanline would hold one channel only.
    if (TIFFIsTiled(tiff) || l.sampleFormat != SAMPLEFORMAT_UINT || l.samplesPerPixel > 8
        || (l.planar != PLANARCONFIG_CONTIG && l.samplesPerPixel > 1)) {
        return false;
    }
    const bool minIs = l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
    if (l.bitsPerSample == 1) {
        return minIs && l.samplesPerPixel == 1;
    }
    if (l.bitsPerSample != 8 && l.bitsPerSample != 16) {
        return false;
    }
    // Gray may carry extra samples, which ReadScanlines steps over; RGB needs its three colours.
    return minIs || (l.photometric == PHOTOMETRIC_RGB && l.samplesPerPixel >= 3);
}

// Rows are read strictly from top to bottom, the order in which libtiff can decode compressed
// strips without starting again.
LObj::CPtr<IImage> ReadScanlines(TIFF* tiff, const LObj::CUnicodeString& path, CTiffContext& context,
    const CTiffLayout& l, CImageBuilder& builder)
{
    const int width = builder.Header().Width;
    const uint64_t expected = (static_cast<uint64_t>(width) * l.bitsPerSample * l.samplesPerPixel + 7) / 8;
    const uint64_t scanline = TIFFScanlineSize64(tiff);
    // The lower bound keeps the loops below inside the line buffer, the upper one keeps the buffer
    // in proportion to the image. For 10 RGB pixels of 8 bits expected is 30, so 30 to 124 bytes
    // pass.
    if (scanline < expected || scanline > 2 * expected + 64) {
        FailInvalid(path, "bad scanline size");
    }
    std::vector<uint8_t> line(static_cast<size_t>(scanline));
    const int channels = builder.Header().Colority == C_RGB ? 3 : 1;
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
    const bool inverted = l.photometric == PHOTOMETRIC_MINISWHITE;
    // Messages of the directory that libtiff got past do not count against the pixels.
    context.message[0] = '\0';
    context.strict = true;
    for (uint32_t y = 0; y < l.height; y++) {
        // A call can succeed and still have left a warning, for instance about a strip cut short,
        // so both the result and the context are tested on each row.
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0 || Damaged(context)) {
            FailInvalid(path, context.message[0] != '\0' ? context.message : "cannot read scanline");
        }
        if (builder.Header().Colority == C_BW) {
            // In a min-is-white file a 1 bit is black, so inverted is just what oneIsBlack asks
            // for.
            builder.SetBitonalRow(static_cast<int>(y), line.data(), inverted);
            continue;
        }
        // Stepping by all samples of a pixel but copying only the first one or three is what drops
        // alpha and other extras.
        const int spp = l.samplesPerPixel;
        // Samples come in the machine's byte order; a 16-bit sample keeps its high byte.
        if (l.bitsPerSample == 16) {
            const uint16_t* s = reinterpret_cast<const uint16_t*>(line.data());
            for (int x = 0; x < width; x++) {
                for (int c = 0; c < channels; c++) {
                    row[x * channels + c] = static_cast<uint8_t>(s[x * spp + c] >> 8);
                }
            }
        } else {
            for (int x = 0; x < width; x++) {
                for (int c = 0; c < channels; c++) {
                    row[x * channels + c] = line[x * spp + c];
                }
            }
        }
        // Only gray gets here inverted: a min-is-white file holds 0 for white, while SetRow
        // expects brightness.
        if (inverted) {
            for (uint8_t& v : row) {
                v = static_cast<uint8_t>(255 - v);
            }
        }
        builder.SetRow(static_cast<int>(y), row.data(), channels);
    }
    return builder.Result();
}

LObj::CPtr<IImage> ReadRgba(TIFF* tiff, const LObj::CUnicodeString& path, CTiffContext& context,
    CImageBuilder& builder)
{
    CRgbaImage rgba;
    char message[1024] = "";
    // With the stop flag 0 libtiff goes on after a strip it cannot decode, so the Damaged test
    // after each read is what turns such damage into a failure.
    if (!TIFFRGBAImageBegin(&rgba.image, tiff, 0, message)) {
        FailUnsupported(path, message);
    }
    rgba.begun = true;
    // libtiff would otherwise deliver the bottom row first, and the image would come out upside
    // down.
    rgba.image.req_orientation = ORIENTATION_TOPLEFT;
    const int width = builder.Header().Width;
    const int height = builder.Header().Height;
    const int colority = builder.Header().Colority;
    // Whole strips or tile rows at a time, so that none is decoded twice.
    uint32_t unit = 1;
    if (TIFFIsTiled(tiff)) {
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    } else {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    }
    // Without the tag, rows per strip defaults to the largest 32-bit number, meaning one strip for
    // the whole image, so step becomes the height. A 0 from the file does the same and cannot
    // reach the division below.
    const int64_t step = unit >= 1 && unit < static_cast<uint32_t>(height) ? unit : height;
    // For images wider than 2^20 pixels the quotient is 0, and one row is asked for instead.
    const int64_t wanted = kRgbaChunkPixels / width > 0 ? kRgbaChunkPixels / width : 1;
    // For width 1000 and strips of 64 rows, wanted is 1048, rounded up to 17 strips or 1088 rows;
    // a height of 3000 is then read as 1088, 1088 and 824. The 64-bit type keeps the rounding from
    // overflowing before the height caps it.
    const int chunk = static_cast<int>(std::min<int64_t>(height, (wanted + step - 1) / step * step));
    std::vector<uint32_t> raster(static_cast<size_t>(width) * (chunk < height ? chunk : height));
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int top = 0; top < height; top += chunk) {
        const int rows = chunk < height - top ? chunk : height - top;
        rgba.image.row_offset = top;
        rgba.image.col_offset = 0;
        // Runs for the first chunk only. Later chunks need no clearing, since a message from an
        // earlier one has already ended the read.
        if (!context.strict) {
            context.message[0] = '\0';
            context.strict = true;
        }
        const int got = TIFFRGBAImageGet(&rgba.image, raster.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(rows));
        if (!got || Damaged(context)) {
            FailInvalid(path, context.message[0] != '\0' ? context.message : "cannot read image data");
        }
        for (int r = 0; r < rows; r++) {
            const uint32_t* p = raster.data() + static_cast<size_t>(r) * width;
            if (colority == C_BW) {
                std::memset(row.data(), 0, static_cast<size_t>((width + 7) / 8));
                for (int x = 0; x < width; x++) {
                    // Brightness below 128 becomes ink; the row was cleared above because the bits
                    // are ORed in.
                    if (TIFFGetR(p[x]) < 128) {
                        row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                    }
                }
                builder.SetBitonalRow(top + r, row.data(), true);
                continue;
            }
            for (int x = 0; x < width; x++) {
                row[3 * x] = static_cast<uint8_t>(TIFFGetR(p[x]));
                row[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(p[x]));
                row[3 * x + 2] = static_cast<uint8_t>(TIFFGetB(p[x]));
            }
            // Gray takes its brightness from the red sample, which the RGBA reader sets equal to the others.
            builder.SetRow(top + r, row.data(), 3);
        }
    }
    return builder.Result();
}

// Reads an unsigned number of up to 8 bytes in the file's byte order: 01 02 is 0x0201 in a
// little-endian file and 0x0102 in a big-endian one. It does not check the range, so callers must
// know that the bytes are there.
uint64_t Unsigned(const std::vector<uint8_t>& file, uint64_t at, int bytes, bool little)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; i++) {
        const uint64_t byte = file[static_cast<size_t>(at) + (little ? i : bytes - 1 - i)];
        value |= byte << (8 * i);
    }
    return value;
}

// Whether the first directory, with every value it keeps outside its entries, lies inside the file: libtiff
// leaves out a tag it cannot read and goes on with the default, so a cut directory would pass for a whole one.
bool DirectoryComplete(const std::vector<uint8_t>& file, bool little)
{
    const uint64_t size = file.size();
    // 43 marks BigTIFF, with 8-byte offsets and counts and 20-byte entries, against 12-byte
    // entries in classic TIFF.
    const bool big = Unsigned(file, 2, 2, little) == 43;
    const int word = big ? 8 : 4; // offsets and inline values
    const int countBytes = big ? 8 : 2;
    const uint64_t entryBytes = big ? 20 : 12;
    if (size < (big ? 16u : 8u)) {
        return false;
    }
    const uint64_t at = Unsigned(file, big ? 8 : 4, word, little);
    // The order matters: size - at is formed only once at is known not to exceed size, as the
    // unsigned difference would wrap.
    if (at > size || size - at < uint64_t(countBytes)) {
        return false;
    }
    const uint64_t count = Unsigned(file, at, countBytes, little);
    // Entries are compared by division, so a huge count cannot overflow, and a word must remain
    // for the offset of the next directory. A classic directory at 8 with 10 entries takes 2 + 120
    // + 4 bytes, so the file needs at least 134.
    if (count > (size - at - countBytes) / entryBytes || size - at - countBytes - count * entryBytes < uint64_t(word)) {
        return false;
    }
    // Bytes of one value of each field type; unknown types are skipped by the reader.
    static const uint8_t typeBytes[19] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    for (uint64_t i = 0; i < count; i++) {
        // An entry holds the tag in 2 bytes, the type in 2, the number of values in one word, and
        // last a word with the values themselves or their offset.
        const uint64_t entry = at + countBytes + i * entryBytes;
        const uint64_t type = Unsigned(file, entry + 2, 2, little);
        const uint64_t values = Unsigned(file, entry + 4, word, little);
        const uint64_t one = type < sizeof(typeBytes) ? typeBytes[type] : 0;
        // In classic TIFF two 2-byte values fit the 4-byte word, while three, such as the bit
        // depths of an RGB image, lie elsewhere and are checked below.
        if (one == 0 || values <= uint64_t(word) / one) {
            continue; // kept inside the entry
        }
        const uint64_t offset = Unsigned(file, entry + 4 + word, word, little);
        // The first test bounds values so that the product in the last one cannot overflow.
        if (values > size / one || offset > size || size - offset < values * one) {
            return false;
        }
    }
    return true;
}

// Leaves the header's own defaults when the file gives no horizontal resolution, and uses the
// horizontal one for both directions when the vertical is missing. TIFFGetField stores these tags
// as float, so x and y must be floats.
void ReadResolution(TIFF* tiff, CFileImageHeader& header)
{
    float x = 0;
    float y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // An unknown or absent unit is passed on as 0, leaving its treatment to ResolutionToDpi.
    const int perUnit = unit == RESUNIT_INCH ? 1 : (unit == RESUNIT_CENTIMETER ? 2 : 0);
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) == 1 && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) == 1) {
        header.XResolution = ResolutionToDpi(x, perUnit);
        header.YResolution = ResolutionToDpi(y, perUnit);
    } else if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) == 1) {
        header.XResolution = header.YResolution = ResolutionToDpi(x, perUnit);
    }
}

} // namespace

// Goes from cheap checks to costly work: magic and directory on the raw bytes, then libtiff's
// open, the tags, the size and the amount of stored data, and only then the builder, which creates
// the image. Pixels come from ReadScanlines where ReadsByScanline allows it and from ReadRgba
// otherwise. The context, options and handle are declared in this order because they are destroyed
// in reverse, so the handle closes while the context it writes to still exists.
LObj::CPtr<IImage> ReadTiff(const LObj::CUnicodeString& path, const std::vector<uint8_t>& file)
{
    // The byte order found here also drives DirectoryComplete; 42 is classic TIFF and 43 BigTIFF.
    const bool little = file.size() >= 4 && file[0] == 'I' && file[1] == 'I' && (file[2] == 42 || file[2] == 43) && file[3] == 0;
    const bool big = file.size() >= 4 && file[0] == 'M' && file[1] == 'M' && file[2] == 0 && (file[3] == 42 || file[3] == 43);
    if (!little && !big) {
        FailInvalid(path, "not a TIFF file");
    }
    if (!DirectoryComplete(file, little)) {
        FailInvalid(path, "truncated file");
    }
    CTiffContext context;
    context.data = file.data();
    context.size = file.size();
    CTiffOptions options(&context);
    CTiffHandle handle(TIFFClientOpenExt("TIFF", "r", &context, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
        MapProc, UnmapProc, options.options));
    TIFF* tiff = handle.tiff;
    if (tiff == nullptr) {
        FailInvalid(path, context.message[0] != '\0' ? context.message : "bad TIFF header");
    }
    CTiffLayout l;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    // libtiff has no default for this tag. Without it, 1-bit files are taken as min-is-white, the
    // usual sense of fax pages, and others as min-is-black.
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric) != 1) {
        l.photometric = l.bitsPerSample == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    }
    // Asked before decoding, so a codec left out of this libtiff build is reported as unsupported
    // rather than as a damaged file.
    if (!TIFFIsCODECConfigured(l.compression)) {
        FailUnsupported(path, "TIFF compression not supported");
    }
    const bool minIs = l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
    CFileImageHeader header;
    // Gray of any depth but 1 becomes 8-bit gray; everything that is neither min-is-white nor
    // min-is-black, palettes and YCbCr included, becomes RGB.
    header.Colority = minIs ? (l.bitsPerSample == 1 ? C_BW : C_Gray) : C_RGB;
    CheckSize(path, header.Colority, l.width, l.height);
    // Comes before a builder exists, so a tiny file that claims a huge picture is refused without
    // memory being set aside for it.
    if (!DataCanHold(tiff, l, file.size())) {
        FailInvalid(path, "truncated file");
    }
    header.Width = static_cast<int>(l.width);
    header.Height = static_cast<int>(l.height);
    ReadResolution(tiff, header);
    if (ReadsByScanline(tiff, l)) {
        CImageBuilder builder(path, header);
        return ReadScanlines(tiff, path, context, l, builder);
    }
    char message[1024] = "";
    // Asked first because it puts the reason into message when libtiff cannot convert the layout,
    // and no image has been created yet.
    if (!TIFFRGBAImageOK(tiff, message)) {
        FailUnsupported(path, message);
    }
    CImageBuilder builder(path, header);
    return ReadRgba(tiff, path, context, builder);
}

namespace {

// A TIFF being written into a save target: closed on destruction, put in place only once complete.
class CTiffOutput {
public:
    CTiffOutput(const LObj::CUnicodeString& path, CTiffContext& context, TIFFOpenOptions* options) :
        target(path), context(context)
    {
        const int descriptor = target.TakeDescriptor();
        tiff = TIFFFdOpenExt(descriptor, target.TemporaryName().c_str(), "w", options);
        // After a successful open the descriptor belongs to the TIFF and TIFFClose closes it;
        // after a failed one it is still ours and would leak without the close.
        if (tiff == nullptr) {
            close(descriptor);
            FailInvalid(path, "cannot create file");
        }
    }
    // Still holds a TIFF only when an exception cut the writing short; Commit and Fail both leave
    // null. The target is then not committed.
    ~CTiffOutput()
    {
        if (tiff != nullptr) {
            TIFFClose(tiff);
        }
    }
    CTiffOutput(const CTiffOutput&) = delete;
    CTiffOutput& operator=(const CTiffOutput&) = delete;

    TIFF* Handle() const { return tiff; }
    [[noreturn]] void Fail(const char* what)
    {
        // Closed and cleared before the throw, so that the destructor does not close it a second
        // time. The message lives in the context and survives the close.
        TIFFClose(tiff);
        tiff = nullptr;
        FailInvalid(target.Path(), context.message[0] != '\0' ? context.message : what);
    }
    // The directory goes first and its strip arrays are filled in once the strips are written, so that a cut
    // file loses pixels, which reading notices, rather than tags. libtiff cannot do so for a single row.
    void WriteDirectoryFirst(uint32_t height)
    {
        if (height < 2) {
            return;
        }
        // The calls depend on their order: deferral is asked for first, the write check prepares
        // the strips, the directory is written with its arrays still open, and setting directory 0
        // loads it again so that the scanlines belong to it.
        if (!TIFFDeferStrileArrayWriting(tiff) || !TIFFWriteCheck(tiff, 0, "TIFF") || !TIFFWriteDirectory(tiff)
            || !TIFFSetDirectory(tiff, 0)) {
            Fail("cannot write file");
        }
        deferred = true;
    }
    void Commit()
    {
        // The last strip may still sit in libtiff's buffer; it is flushed first, as its offset and
        // length belong in the arrays written next.
        if (deferred && (!TIFFFlushData(tiff) || !TIFFForceStrileArrayWriting(tiff))) {
            Fail("cannot write file");
        }
        // fsync puts the data on disk before target.Commit puts the file in place, so a crash in
        // between should not leave a cut file under the final name.
        if (!TIFFFlush(tiff) || fsync(TIFFFileno(tiff)) != 0) {
            Fail("cannot write file");
        }
        // The TIFF is closed before the target is committed, and cleared so that the destructor
        // leaves it alone.
        TIFFClose(tiff);
        tiff = nullptr;
        target.Commit();
    }

private:
    CSaveTarget target;
    CTiffContext& context;
    TIFF* tiff = nullptr;
    bool deferred = false;
};

} // namespace

// All tags must be set before WriteDirectoryFirst, which writes them out; rows follow from top to
// bottom, and the file takes its place with the final Commit. An exception on the way goes through
// CTiffOutput's destructor instead.
void WriteTiff(const IImage* image, const LObj::CUnicodeString& path)
{
    CImageRowSource source(image);
    CTiffContext context;
    CTiffOptions options(&context);
    CTiffOutput out(path, context, options.options);
    TIFF* tiff = out.Handle();
    const int colority = source.Colority();
    const uint32_t width = static_cast<uint32_t>(source.Width());
    const uint32_t height = static_cast<uint32_t>(source.Height());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (colority == C_BW) {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        // Group 4 data is by custom min-is-white, and this matches the rows below, which are
        // fetched with 1 for black.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        // The whole page forms one strip, so Group 4, which codes each row against the one above,
        // does not have to start afresh in between.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    } else {
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, colority == C_RGB ? 3 : 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, colority == C_RGB ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // The default is worked out from the scanline size, so width, depth and samples per pixel
        // have to be set already.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    }
    // Resolutions that are not positive are left out, and read back as the default.
    if (source.XResolution() > 0 && source.YResolution() > 0) {
        // The tags are dots per inch, the unit set below, so ReadResolution takes them back with
        // perUnit 1.
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(source.XResolution()));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(source.YResolution()));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    out.WriteDirectoryFirst(height);
    const size_t rowBytes = colority == C_BW ? (width + 7) / 8 : static_cast<size_t>(width) * (colority == C_RGB ? 3 : 1);
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < height; y++) {
        if (colority == C_BW) {
            source.GetBitonalRow(static_cast<int>(y), row.data(), true);
        } else {
            source.GetRow(static_cast<int>(y), row.data());
        }
        // Rows must be passed in sequence, since both compressions encode the strip as one running
        // stream.
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) {
            out.Fail("cannot write scanline");
        }
    }
    out.Commit();
}

} // namespace ImageFile
} // namespace Image
