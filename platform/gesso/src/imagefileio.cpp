// File access, checks and limits shared by the image-file codecs.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <loamobj/errors.h>
#include "imagefilecommon.h"

namespace Image {
namespace ImageFile {

namespace {

[[noreturn]] void Fail(const wchar_t* name, const LObj::CUnicodeString& path, const char* reason)
{
    const LObj::CUnicodeString text = LObj::CUnicodeString::FromUtf8(reason != nullptr ? reason : "");
    LObj::GenerateCheck(LObj::CError(name), path, text);
    // A check never returns; this keeps the promise should a report mode ever let it.
    throw LObj::CCheckError(name, path, text, L"");
}

} // namespace

void FailInvalid(const LObj::CUnicodeString& path, const char* reason)
{
    Fail(L"ERR_IMAGE_INVALID_IMAGE_FILE", path, reason);
}

void FailUnsupported(const LObj::CUnicodeString& path, const char* reason)
{
    Fail(L"ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT", path, reason);
}

void CheckSize(const LObj::CUnicodeString& path, int colority, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0) {
        FailInvalid(path, "empty image");
    }
    if (colority == C_BW) {
        if (width > kMaxBitonalSide || height > kMaxBitonalSide) {
            FailUnsupported(path, "bitonal image too large");
        }
        return;
    }
    const int64_t bytes = width * height * (colority == C_RGB ? 3 : 1);
    if (width > kMaxPixelSide || height > kMaxPixelSide || bytes > kMaxPixelBytes) {
        FailUnsupported(path, "image too large");
    }
}

std::vector<uint8_t> ReadWholeFile(const LObj::CUnicodeString& path)
{
    FILE* f = std::fopen(path.ToUtf8().c_str(), "rb");
    if (f == nullptr) {
        FailInvalid(path, "cannot open file");
    }
    std::vector<uint8_t> bytes;
    bool failed = std::fseek(f, 0, SEEK_END) != 0;
    const long size = failed ? -1 : std::ftell(f);
    failed = failed || size < 0 || std::fseek(f, 0, SEEK_SET) != 0;
    if (!failed && size > kMaxFileBytes) {
        std::fclose(f);
        FailUnsupported(path, "file too large");
    }
    if (!failed) {
        try {
            bytes.resize(static_cast<size_t>(size));
        } catch (...) {
            std::fclose(f);
            throw;
        }
        failed = std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size();
    }
    std::fclose(f);
    if (failed) {
        FailInvalid(path, "cannot read file");
    }
    return bytes;
}

COutputFile::COutputFile(const LObj::CUnicodeString& path) : path(path)
{
    file = std::fopen(path.ToUtf8().c_str(), "wb");
    if (file == nullptr) {
        FailInvalid(path, "cannot create file");
    }
}

COutputFile::~COutputFile()
{
    if (file != nullptr) {
        std::fclose(file);
        std::remove(path.ToUtf8().c_str());
    }
}

void COutputFile::Commit()
{
    const bool failed = std::ferror(file) != 0 || std::fflush(file) != 0;
    const bool closeFailed = std::fclose(file) != 0;
    file = nullptr;
    if (failed || closeFailed) {
        std::remove(path.ToUtf8().c_str());
        FailInvalid(path, "cannot write file");
    }
}

int ResolutionToDpi(double value, int unit)
{
    const double perInch = unit == 1 ? 1.0 : (unit == 2 ? 2.54 : (unit == 3 ? 0.0254 : 0.0));
    const double dpi = value * perInch;
    // No unit, or a value no scanner gives, keeps the default.
    if (!(dpi >= 0.5) || !(dpi <= 1000000.0)) {
        return kDefaultResolution;
    }
    return static_cast<int>(std::lround(dpi));
}

} // namespace ImageFile
} // namespace Image
