// JPEG files through libjpeg: gray stays gray, YCbCr and RGB become colour; CMYK and precisions
// other than 8 bits are refused. Written at quality 95; bitonal images are written as gray.
// Warnings that mean lost data (a truncated or damaged stream) fail the read instead of filling in.
// libjpeg reports errors by longjmp: every libjpeg call runs inside JpegStep, whose frame and those
// below it hold nothing with a destructor.
#include <cstdio>
#include <csetjmp>
#include <cstring>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>
#include "imagefilecommon.h"

namespace Image {
namespace ImageFile {

namespace {

// Every 8 x 8 block of the full-size component costs a Huffman code of at least one bit.
const int64_t kMaxPixelsPerByte = 1024;

// The manager has to stay the first member: libjpeg hands the callbacks only a pointer to it,
// which they cast back to the whole struct.
struct CJpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool strict = false;
    int code = 0;
    char message[JMSG_LENGTH_MAX] = "";
};

// Stands in for libjpeg's error_exit, which must not return. Code and message are saved before the
// jump, because FailJpeg needs them once JpegStep has returned false.
void OnJpegError(j_common_ptr common)
{
    CJpegError* error = reinterpret_cast<CJpegError*>(common->err);
    error->code = common->err->msg_code;
    (*common->err->format_message)(common, error->message);
    longjmp(error->jump, 1);
}

// The warnings after which libjpeg would go on with made-up or skipped data. Other warnings leave
// the read running.
bool MeansLostData(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

// Level -1 is a warning; traces (0 and up) are dropped, and nothing is printed.
void OnJpegMessage(j_common_ptr common, int level)
{
    CJpegError* error = reinterpret_cast<CJpegError*>(common->err);
    // Only ReadJpeg sets strict. A warning that qualifies takes the same jump as an error, so the
    // step in progress fails.
    if (level < 0 && error->strict && MeansLostData(common->err->msg_code)) {
        OnJpegError(common);
    }
}

void InitError(CJpegError& error)
{
    // Fills in every handler, so our two have to be set after it.
    jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = OnJpegMessage;
}

// setjmp returns 0 at first and 1 when OnJpegError jumps back. The jump target is valid only while
// this frame lives, so each group of libjpeg calls needs its own JpegStep. Steps capture pointers
// and plain values, which have no destructors to be skipped.
template <class TStep> bool JpegStep(CJpegError* error, TStep step)
{
    if (setjmp(error->jump)) {
        return false;
    }
    step();
    return true;
}

// Owns the libjpeg object across exceptions. The created flag keeps the destructor away from a
// struct that jpeg_create_decompress never completed. The constructor clears the struct, so err is
// set afterwards.
class CJpegDecompressor {
public:
    CJpegDecompressor() { std::memset(&info, 0, sizeof(info)); }
    ~CJpegDecompressor()
    {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }
    CJpegDecompressor(const CJpegDecompressor&) = delete;
    CJpegDecompressor& operator=(const CJpegDecompressor&) = delete;
    jpeg_decompress_struct info;
    bool created = false;
};

// The same ownership for compression: the destructor frees libjpeg's memory only once created is
// set.
class CJpegCompressor {
public:
    CJpegCompressor() { std::memset(&info, 0, sizeof(info)); }
    ~CJpegCompressor()
    {
        if (created) {
            jpeg_destroy_compress(&info);
        }
    }
    CJpegCompressor(const CJpegCompressor&) = delete;
    CJpegCompressor& operator=(const CJpegCompressor&) = delete;
    jpeg_compress_struct info;
    bool created = false;
};

// These codes mean a file that libjpeg, or this build of it, cannot process, and are reported as
// unsupported; everything else counts as an invalid file.
[[noreturn]] void FailJpeg(const LObj::CUnicodeString& path, const CJpegError& error)
{
    if (error.code == JERR_BAD_PRECISION || error.code == JERR_NOT_COMPILED || error.code == JERR_ARITH_NOTIMPL
        || error.code == JERR_CONVERSION_NOTIMPL) {
        FailUnsupported(path, error.message);
    }
    FailInvalid(path, error.message);
}

} // namespace

LObj::CPtr<IImage> ReadJpeg(const LObj::CUnicodeString& path, const std::vector<uint8_t>& file)
{
    // The size test comes first, so that the three bytes exist before they are compared.
    if (file.size() < 3 || file[0] != 0xFF || file[1] != 0xD8 || file[2] != 0xFF) {
        FailInvalid(path, "not a JPEG file");
    }
    CJpegError error;
    InitError(error);
    error.strict = true;
    // Declared after error, so it is destroyed first, while the manager that info->err points to
    // still exists.
    CJpegDecompressor decompressor;
    jpeg_decompress_struct* info = &decompressor.info;
    info->err = &error.manager;
    const uint8_t* data = file.data();
    const unsigned long size = static_cast<unsigned long>(file.size());
    bool* created = &decompressor.created;
    if (!JpegStep(&error, [=] {
            jpeg_create_decompress(info);
            *created = true;
            // libjpeg reads straight from this memory without copying it, so the file vector has
            // to outlive the last row read.
            jpeg_mem_src(info, data, size);
            jpeg_read_header(info, TRUE);
        })) {
        FailJpeg(path, error);
    }
    CFileImageHeader header;
    // This is the colour space stored in the file, not the output one. CMYK and YCCK fall to the
    // default case.
    switch (info->jpeg_color_space) {
    case JCS_GRAYSCALE:
        header.Colority = C_Gray;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        header.Colority = C_RGB;
        break;
    default:
        FailUnsupported(path, "JPEG colour space not supported");
    }
    const int64_t width = info->image_width;
    const int64_t height = info->image_height;
    CheckSize(path, header.Colority, width, height);
    // Refuses a tiny file that claims a huge image before the pixels are allocated. A 1000-byte
    // file may claim 1024000 + 1048576 = 2072576 pixels, so 1439 x 1439 passes and 1440 x 1440
    // does not. Arithmetic coding can spend less than a bit on a block, so it is exempt.
    if (!info->arith_code && width * height > kMaxPixelsPerByte * static_cast<int64_t>(file.size()) + (1 << 20)) {
        FailInvalid(path, "truncated file");
    }
    header.Width = static_cast<int>(width);
    header.Height = static_cast<int>(height);
    // Density unit 0 gives only an aspect ratio, so the default resolution stays. With unit 2, 118
    // dots per centimetre give 299.72, rounded to 300.
    if (info->saw_JFIF_marker && (info->density_unit == 1 || info->density_unit == 2)) {
        header.XResolution = ResolutionToDpi(info->X_density, info->density_unit);
        header.YResolution = ResolutionToDpi(info->Y_density, info->density_unit);
    }
    const J_COLOR_SPACE outSpace = header.Colority == C_RGB ? JCS_RGB : JCS_GRAYSCALE;
    if (!JpegStep(&error, [=] {
            // Must be set between reading the header and starting; libjpeg then converts YCbCr to
            // RGB itself.
            info->out_color_space = outSpace;
            jpeg_start_decompress(info);
        })) {
        FailJpeg(path, error);
    }
    const int channels = header.Colority == C_RGB ? 3 : 1;
    // The row buffer below is sized from width and channels, while libjpeg writes output_width
    // times output_components bytes; a difference could overrun it.
    if (static_cast<int64_t>(info->output_width) != width || static_cast<int64_t>(info->output_height) != height
        || info->output_components != channels) {
        FailUnsupported(path, "unexpected JPEG output layout");
    }
    CImageBuilder builder(path, header);
    std::vector<uint8_t> buffer(static_cast<size_t>(width) * channels);
    JSAMPROW row = buffer.data();
    for (int y = 0; y < header.Height; y++) {
        JDIMENSION lines = 0;
        // lines is captured by reference to carry the count out of the step; anything but one row
        // ends the read.
        if (!JpegStep(&error, [=, &lines] { lines = jpeg_read_scanlines(info, const_cast<JSAMPARRAY>(&row), 1); })
            || lines != 1) {
            // When no row came but libjpeg raised no error, the message is still empty and gets a
            // text here; code is still 0, so FailJpeg reports an invalid file.
            if (lines != 1 && error.message[0] == '\0') {
                std::snprintf(error.message, sizeof(error.message), "%s", "truncated file");
            }
            FailJpeg(path, error);
        }
        builder.SetRow(y, row, channels);
    }
    return builder.Result();
}

// Rows go one at a time from the source through a buffer and libjpeg into a temporary file. A
// failure at any point before Commit leaves an existing target untouched.
void WriteJpeg(const IImage* image, const LObj::CUnicodeString& path)
{
    CImageRowSource source(image);
    COutputFile out(path);
    CJpegError error;
    InitError(error);
    CJpegCompressor compressor;
    jpeg_compress_struct* info = &compressor.info;
    info->err = &error.manager;
    bool* created = &compressor.created;
    const bool colour = source.Colority() == C_RGB;
    const JDIMENSION width = static_cast<JDIMENSION>(source.Width());
    const JDIMENSION height = static_cast<JDIMENSION>(source.Height());
    const int xDpi = source.XResolution();
    const int yDpi = source.YResolution();
    FILE* handle = out.Handle();
    if (!JpegStep(&error, [=] {
            jpeg_create_compress(info);
            *created = true;
            jpeg_stdio_dest(info, handle);
            info->image_width = width;
            info->image_height = height;
            info->input_components = colour ? 3 : 1;
            info->in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
            // The defaults depend on in_color_space and reset the density, so the colour fields
            // come before this call, and quality and density after it. All of it has to precede
            // jpeg_start_compress, which fixes the settings.
            jpeg_set_defaults(info);
            jpeg_set_quality(info, 95, TRUE);
            // The density holds 16 bits; other resolutions are left out and read back as the default.
            if (xDpi > 0 && yDpi > 0 && xDpi <= 65535 && yDpi <= 65535) {
                info->density_unit = 1;
                info->X_density = static_cast<UINT16>(xDpi);
                info->Y_density = static_cast<UINT16>(yDpi);
            }
            jpeg_start_compress(info, TRUE);
        })) {
        FailJpeg(path, error);
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(width) * (colour ? 3 : 1));
    JSAMPROW row = buffer.data();
    for (int y = 0; y < source.Height(); y++) {
        // Bitonal pixels are expanded to one byte each, 0 or 255, which fits the single-channel
        // buffer.
        if (source.Colority() == C_BW) {
            source.GetBitonalRowAsGray(y, row);
        } else {
            source.GetRow(y, row);
        }
        if (!JpegStep(&error, [=] { jpeg_write_scanlines(info, const_cast<JSAMPARRAY>(&row), 1); })) {
            FailJpeg(path, error);
        }
    }
    // Writes the remaining coded data and the end marker to the FILE, so it has to come before
    // Commit closes that file. The compressor is destroyed later, but this no longer touches the
    // FILE.
    if (!JpegStep(&error, [=] { jpeg_finish_compress(info); })) {
        FailJpeg(path, error);
    }
    out.Commit();
}

} // namespace ImageFile
} // namespace Image
