// PNG files through libpng. Reading: 1-bit gray, and 1-bit black-and-white palettes, become bitonal
// images; other gray becomes gray and the rest colour, palettes expanded, alpha dropped, 16-bit
// samples cut to their high byte. Writing: bitonal as 1-bit gray, gray and colour as 8-bit.
// libpng reports errors by longjmp: every libpng call runs inside PngStep, whose frame and those
// below it hold nothing with a destructor, and the jump never crosses the C++ frames above it.
#include <png.h>
#include <zlib.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include "imagefilecommon.h"

namespace Image {
namespace ImageFile {

namespace {

// Deflate gives at most 1032 bytes for one, so a file cannot hold more raw rows than this.
const int64_t kMaxInflateRatio = 1100;

struct CPngContext {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    char message[200] = "";
};

void OnPngError(png_structp png, png_const_charp message)
{
    CPngContext* context = static_cast<CPngContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof(context->message), "%s", message != nullptr ? message : "");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp)
{
}

void ReadFromMemory(png_structp png, png_bytep out, size_t bytes)
{
    CPngContext* context = static_cast<CPngContext*>(png_get_io_ptr(png));
    if (bytes > context->size - context->pos) {
        png_error(png, "truncated file");
    }
    std::memcpy(out, context->data + context->pos, bytes);
    context->pos += bytes;
}

template <class TStep> bool PngStep(png_structp png, TStep step)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    step();
    return true;
}

class CPngReadHandles {
public:
    explicit CPngReadHandles(CPngContext* context)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, context, OnPngError, OnPngWarning);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ~CPngReadHandles() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
    CPngReadHandles(const CPngReadHandles&) = delete;
    CPngReadHandles& operator=(const CPngReadHandles&) = delete;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

class CPngWriteHandles {
public:
    explicit CPngWriteHandles(CPngContext* context)
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, OnPngError, OnPngWarning);
        if (png != nullptr) {
            info = png_create_info_struct(png);
        }
    }
    ~CPngWriteHandles() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
    CPngWriteHandles(const CPngWriteHandles&) = delete;
    CPngWriteHandles& operator=(const CPngWriteHandles&) = delete;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// A two-entry palette of pure black and pure white: which index is black, or -1.
int BlackIndexOfBitonalPalette(png_structp png, png_infop info)
{
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) == 0 || count != 2) {
        return -1;
    }
    auto is = [&](int i, int v) { return palette[i].red == v && palette[i].green == v && palette[i].blue == v; };
    if (is(0, 0) && is(1, 255)) {
        return 0;
    }
    if (is(0, 255) && is(1, 0)) {
        return 1;
    }
    return -1;
}

int SamplesOfColorType(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

} // namespace

LObj::CPtr<IImage> ReadPng(const LObj::CUnicodeString& path, const std::vector<uint8_t>& file)
{
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) {
        FailInvalid(path, "not a PNG file");
    }
    CPngContext context;
    context.data = file.data();
    context.size = file.size();
    CPngReadHandles handles(&context);
    png_structp png = handles.png;
    png_infop info = handles.info;
    if (png == nullptr || info == nullptr) {
        throw std::bad_alloc();
    }
    // Our own limits give the check; libpng's default ones would call a large file corrupt.
    CPngContext* io = &context;
    if (!PngStep(png, [=] {
            png_set_read_fn(png, io, ReadFromMemory);
            png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
            png_read_info(png, info);
        })) {
        FailInvalid(path, context.message);
    }
    const int64_t width = png_get_image_width(png, info);
    const int64_t height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const int colorType = png_get_color_type(png, info);

    const int blackIndex = colorType == PNG_COLOR_TYPE_PALETTE && bitDepth == 1 ? BlackIndexOfBitonalPalette(png, info) : -1;
    const bool bitonal = (colorType == PNG_COLOR_TYPE_GRAY && bitDepth == 1) || blackIndex >= 0;
    CFileImageHeader header;
    header.Colority = bitonal ? C_BW : ((colorType & PNG_COLOR_MASK_COLOR) != 0 ? C_RGB : C_Gray);
    CheckSize(path, header.Colority, width, height);
    const int64_t rawRowBytes = (width * bitDepth * SamplesOfColorType(colorType) + 7) / 8 + 1;
    if (rawRowBytes * height > kMaxInflateRatio * static_cast<int64_t>(file.size()) + 65536) {
        FailInvalid(path, "truncated file");
    }
    header.Width = static_cast<int>(width);
    header.Height = static_cast<int>(height);
    png_uint_32 xRes = 0;
    png_uint_32 yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        header.XResolution = ResolutionToDpi(xRes, 3);
        header.YResolution = ResolutionToDpi(yRes, 3);
    }

    int passes = 1;
    if (!PngStep(png, [=, &passes] {
            if (!bitonal) {
                png_set_strip_16(png);
                png_set_strip_alpha(png);
                png_set_expand_gray_1_2_4_to_8(png);
                png_set_palette_to_rgb(png);
            }
            passes = png_set_interlace_handling(png);
            png_read_update_info(png, info);
        })) {
        FailInvalid(path, context.message);
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int channels = header.Colority == C_RGB ? 3 : 1;
    const size_t expected = bitonal ? static_cast<size_t>((width + 7) / 8) : static_cast<size_t>(width) * channels;
    if (rowBytes != expected) {
        FailUnsupported(path, "unexpected PNG sample layout");
    }

    CImageBuilder builder(path, header);
    auto deliver = [&](int y, const uint8_t* row) {
        if (bitonal) {
            // Gray bit 1 is white; in a palette the black entry's index is ink.
            builder.SetBitonalRow(y, row, blackIndex == 1);
        } else {
            builder.SetRow(y, row, channels);
        }
    };
    if (passes > 1) {
        std::vector<uint8_t> pixels(rowBytes * static_cast<size_t>(height));
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (size_t y = 0; y < rows.size(); y++) {
            rows[y] = pixels.data() + y * rowBytes;
        }
        png_bytepp rowPointers = rows.data();
        if (!PngStep(png, [=] { png_read_image(png, rowPointers); })) {
            FailInvalid(path, context.message);
        }
        for (int y = 0; y < header.Height; y++) {
            deliver(y, rows[y]);
        }
    } else {
        std::vector<uint8_t> buffer(rowBytes);
        png_bytep row = buffer.data();
        for (int y = 0; y < header.Height; y++) {
            if (!PngStep(png, [=] { png_read_row(png, row, nullptr); })) {
                FailInvalid(path, context.message);
            }
            deliver(y, row);
        }
    }
    return builder.Result();
}

void WritePng(const IImage* image, const LObj::CUnicodeString& path)
{
    CImageRowSource source(image);
    COutputFile out(path);
    CPngContext context;
    CPngWriteHandles handles(&context);
    png_structp png = handles.png;
    png_infop info = handles.info;
    if (png == nullptr || info == nullptr) {
        throw std::bad_alloc();
    }
    const bool bitonal = source.Colority() == C_BW;
    const png_uint_32 width = static_cast<png_uint_32>(source.Width());
    const png_uint_32 height = static_cast<png_uint_32>(source.Height());
    const int colorType = source.Colority() == C_RGB ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
    const int xDpi = source.XResolution();
    const int yDpi = source.YResolution();
    FILE* handle = out.Handle();
    if (!PngStep(png, [=] {
            png_init_io(png, handle);
            png_set_IHDR(png, info, width, height, bitonal ? 1 : 8, colorType, PNG_INTERLACE_NONE,
                PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            // Chosen on scanned pages: the Paeth filter leaves runs of zeros on paper, which run-length matching
            // packs smaller than the default level and filter choice, ten times faster; colour rows repeat across
            // channels, which level 3's matching finds, still smaller and three times faster than the default.
            if (!bitonal) {
                png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
                if (colorType == PNG_COLOR_TYPE_GRAY) {
                    png_set_compression_strategy(png, Z_RLE);
                    png_set_compression_level(png, 1);
                } else {
                    png_set_compression_level(png, 3);
                }
            }
            // Resolutions that are not positive are left out, and read back as the default.
            if (xDpi > 0 && yDpi > 0) {
                png_set_pHYs(png, info, static_cast<png_uint_32>(xDpi / 0.0254 + 0.5),
                    static_cast<png_uint_32>(yDpi / 0.0254 + 0.5), PNG_RESOLUTION_METER);
            }
            png_write_info(png, info);
        })) {
        FailInvalid(path, context.message);
    }
    const size_t rowBytes = bitonal ? (width + 7) / 8 : static_cast<size_t>(width) * (colorType == PNG_COLOR_TYPE_RGB ? 3 : 1);
    std::vector<uint8_t> buffer(rowBytes);
    png_bytep row = buffer.data();
    for (int y = 0; y < source.Height(); y++) {
        if (bitonal) {
            source.GetBitonalRow(y, row, false);
        } else {
            source.GetRow(y, row);
        }
        if (!PngStep(png, [=] { png_write_row(png, row); })) {
            FailInvalid(path, context.message);
        }
    }
    if (!PngStep(png, [=] { png_write_end(png, nullptr); })) {
        FailInvalid(path, context.message);
    }
    out.Commit();
}

} // namespace ImageFile
} // namespace Image
