// PNM files without a library: P1/P4 bitonal, P2/P5 gray, P3/P6 colour read, with any maximum value
// (16-bit samples scaled like 8-bit ones); P4, P5 and P6 written. PNM holds no resolution.
#include <cstring>
#include <string>
#include "imagefilecommon.h"

namespace Image {
namespace ImageFile {

namespace {

// Decodes a PNM file held whole in memory and writes one row by row. ReadPnm checks the magic,
// lets the parser walk the header, compares the bytes left with what the size calls for, and hands
// the same parser, now standing on the first sample, to ReadBitonal or ReadPixels, which feed a
// CImageBuilder from the top row down. The binary loops read through the parser's raw pointer and
// depend on that comparison; the text loops check every sample as they go. The parser borrows the
// path and the file bytes, so both must outlive it. WritePnm goes the other way, from
// CImageRowSource to the output file.
class CPnmParser {
public:
    CPnmParser(const LObj::CUnicodeString& path, const std::vector<uint8_t>& file) :
        path(path), data(file.data()), size(file.size())
    {
    }

    size_t Position() const { return pos; }
    size_t Remaining() const { return size - pos; }
    const uint8_t* Here() const { return data + pos; }
    // Does not check the size: a step past the end would make Remaining wrap round to a huge
    // number, so callers make sure of the bytes first.
    void Skip(size_t n) { pos += n; }

    // Whitespace and comments, which run to the end of their line.
    void SkipSpace()
    {
        while (pos < size) {
            if (data[pos] == '#') {
                // Stops on the line end without taking it; the outer loop then skips it as
                // ordinary space, and a comment cut by the end of the file simply ends there.
                while (pos < size && data[pos] != '\n' && data[pos] != '\r') {
                    pos++;
                }
            } else if (IsSpace(data[pos])) {
                pos++;
            } else {
                break;
            }
        }
    }

    int ReadNumber(const char* what, int maximum)
    {
        SkipSpace();
        if (pos >= size) {
            FailInvalid(path, "truncated header");
        }
        if (data[pos] < '0' || data[pos] > '9') {
            FailInvalid(path, what);
        }
        int64_t value = 0;
        while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
            value = value * 10 + (data[pos++] - '0');
            // Tested after every digit, so a long run of digits fails while the value is still at
            // most about ten times the maximum and cannot overflow.
            if (value > maximum) {
                FailUnsupported(path, "number too large in header");
            }
        }
        return static_cast<int>(value);
    }

    // An ASCII sample; P1 digits need no separator.
    int ReadSample(bool singleDigit, int maxval)
    {
        SkipSpace();
        if (pos >= size) {
            FailInvalid(path, "truncated data");
        }
        if (data[pos] < '0' || data[pos] > '9') {
            FailInvalid(path, "bad sample");
        }
        // P1 may pack its digits, so "101" is three samples; the digit is returned unchecked
        // against maxval and ReadBitonal refuses 2 to 9.
        if (singleDigit) {
            return data[pos++] - '0';
        }
        int value = 0;
        while (pos < size && data[pos] >= '0' && data[pos] <= '9') {
            value = value * 10 + (data[pos++] - '0');
            if (value > maxval) {
                FailInvalid(path, "sample above the maximum value");
            }
        }
        return value;
    }

    static bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

private:
    const LObj::CUnicodeString& path;
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Samples of any maximum value to 0..255, rounded.
inline uint8_t Scale(int value, int maxval)
{
    // Adding half of maxval before the division rounds to nearest: 500 of 1000 gives (127500 +
    // 500) / 1000 = 128. The largest product, 65535 * 255, still fits an int.
    return static_cast<uint8_t>(maxval == 255 ? value : (value * 255 + maxval / 2) / maxval);
}

// Both forms end as packed rows, first pixel in the high bit and 1 for black, which is what the
// last argument of SetBitonalRow states.
LObj::CPtr<IImage> ReadBitonal(CPnmParser& parser, const LObj::CUnicodeString& path, CImageBuilder& builder,
    bool binary)
{
    const int width = builder.Header().Width;
    const int height = builder.Header().Height;
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    std::vector<uint8_t> bits(rowBytes);
    for (int y = 0; y < height; y++) {
        if (binary) {
            // Padding bits after the last pixel are copied as they come; the builder masks them
            // off when it makes the runs.
            std::memcpy(bits.data(), parser.Here(), rowBytes);
            parser.Skip(rowBytes);
        } else {
            // The digits are ORed in below, so bits of the previous row have to be cleared first.
            std::memset(bits.data(), 0, rowBytes);
            for (int x = 0; x < width; x++) {
                const int v = parser.ReadSample(true, 1);
                if (v > 1) {
                    FailInvalid(path, "bad bitonal sample");
                }
                // Pixel 10 goes to byte 1, shifted left by 7 - 2 = 5, that is to mask 0x20.
                bits[x >> 3] |= static_cast<uint8_t>(v << (7 - (x & 7)));
            }
        }
        builder.SetBitonalRow(y, bits.data(), true);
    }
    return builder.Result();
}

LObj::CPtr<IImage> ReadPixels(CPnmParser& parser, const LObj::CUnicodeString& path, CImageBuilder& builder,
    bool binary, int maxval)
{
    const int width = builder.Header().Width;
    const int height = builder.Header().Height;
    const int channels = builder.Header().Colority == C_RGB ? 3 : 1;
    const size_t samples = static_cast<size_t>(width) * channels;
    // Above 255 a binary sample takes two bytes, high byte first; text samples are read the same
    // way at any maximum.
    const bool wide = maxval > 255;
    std::vector<uint8_t> row(samples);
    for (int y = 0; y < height; y++) {
        if (binary) {
            const uint8_t* s = parser.Here();
            for (size_t i = 0; i < samples; i++) {
                const int v = wide ? (s[2 * i] << 8 | s[2 * i + 1]) : s[i];
                // A binary sample can exceed maxval, and Scale would then wrap past 255 in its
                // cast to a byte; the text branch gets the same check inside ReadSample.
                if (v > maxval) {
                    FailInvalid(path, "sample above the maximum value");
                }
                row[i] = Scale(v, maxval);
            }
            parser.Skip(samples * (wide ? 2 : 1));
        } else {
            for (size_t i = 0; i < samples; i++) {
                row[i] = Scale(parser.ReadSample(false, maxval), maxval);
            }
        }
        builder.SetRow(y, row.data(), channels);
    }
    return builder.Result();
}

} // namespace

LObj::CPtr<IImage> ReadPnm(const LObj::CUnicodeString& path, const std::vector<uint8_t>& file)
{
    // '7' passes here so that a PAM file gets its own "not supported" message below instead of
    // being called no PNM file.
    if (file.size() < 2 || file[0] != 'P' || file[1] < '1' || file[1] > '7') {
        FailInvalid(path, "not a PNM file");
    }
    const int kind = file[1] - '0';
    if (kind == 7) {
        FailUnsupported(path, "PAM files are not supported");
    }
    CPnmParser parser(path, file);
    parser.Skip(2);
    // A digit or letter straight after the magic, as in "P55", means some other file; a comment
    // may follow at once.
    if (parser.Remaining() > 0 && !CPnmParser::IsSpace(*parser.Here()) && *parser.Here() != '#') {
        FailInvalid(path, "not a PNM file");
    }
    const bool binary = kind >= 4;
    const bool bitonal = kind == 1 || kind == 4;
    CFileImageHeader header;
    header.Colority = bitonal ? C_BW : (kind == 2 || kind == 5 ? C_Gray : C_RGB);
    header.Width = parser.ReadNumber("bad width", 1 << 30);
    header.Height = parser.ReadNumber("bad height", 1 << 30);
    int maxval = 1;
    if (!bitonal) {
        maxval = parser.ReadNumber("bad maximum value", 65535);
        // Zero would be a division by zero in Scale.
        if (maxval == 0) {
            FailInvalid(path, "bad maximum value");
        }
    }
    CheckSize(path, header.Colority, header.Width, header.Height);
    // Binary data starts after exactly one whitespace byte.
    if (binary) {
        // SkipSpace will not do here: the first data bytes may themselves equal a space or '#',
        // and skipping them would shift the whole image.
        if (parser.Remaining() == 0 || !CPnmParser::IsSpace(*parser.Here())) {
            FailInvalid(path, "truncated header");
        }
        parser.Skip(1);
    }
    // The data must be there before the image is made: every sample takes a byte or more.
    const int64_t channels = header.Colority == C_RGB ? 3 : 1;
    // Computed in 64 bits: with both sides at the header limit of 2^30, three channels and two
    // bytes, the product still fits. A 10 x 4 image needs 8 bytes as P4 and 240 as 16-bit P6.
    int64_t needed = static_cast<int64_t>(header.Width) * header.Height * channels;
    if (binary) {
        needed = bitonal ? static_cast<int64_t>((header.Width + 7) / 8) * header.Height
                         : needed * (maxval > 255 ? 2 : 1);
    }
    // For text this is a lower bound, so a file that passes may still run out later, in
    // ReadSample. Bytes beyond the needed ones are ignored.
    if (static_cast<int64_t>(parser.Remaining()) < needed) {
        FailInvalid(path, "truncated data");
    }
    CImageBuilder builder(path, header);
    return bitonal ? ReadBitonal(parser, path, builder, binary) : ReadPixels(parser, path, builder, binary, maxval);
}

void WritePnm(const IImage* image, const LObj::CUnicodeString& path, int requiredColority)
{
    CImageRowSource source(image);
    // A negative requiredColority accepts any image, and the kind then follows the image. The test
    // comes before the output file is opened.
    if (requiredColority >= 0 && requiredColority != source.Colority()) {
        FailUnsupported(path, "the image's colority does not fit the extension");
    }
    const int width = source.Width();
    const int height = source.Height();
    const int kind = source.Colority() == C_BW ? 4 : (source.Colority() == C_Gray ? 5 : 6);
    std::string head = "P" + std::to_string(kind) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    // P4 has no maximum value in its header; for the others it is 255 because GetRow gives 8-bit
    // samples.
    if (kind != 4) {
        head += "255\n";
    }
    const size_t rowBytes = kind == 4 ? static_cast<size_t>((width + 7) / 8)
                                      : static_cast<size_t>(width) * (kind == 6 ? 3 : 1);
    std::vector<uint8_t> row(rowBytes);
    COutputFile out(path);
    std::fwrite(head.data(), 1, head.size(), out.Handle());
    for (int y = 0; y < height; y++) {
        if (kind == 4) {
            // P4 stores 1 for black, hence the true; rows are padded to whole bytes as rowBytes
            // counts them.
            source.GetBitonalRow(y, row.data(), true);
        } else {
            source.GetRow(y, row.data());
        }
        std::fwrite(row.data(), 1, rowBytes, out.Handle());
    }
    out.Commit();
}

} // namespace ImageFile
} // namespace Image
