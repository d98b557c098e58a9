// A file on disk, read and written through the C library.
#include <cstdio>
#include "loamobj/archive.h"
#include "loamobj/errors.h"

namespace LObj {

// Owns one C FILE handle: Open closes any earlier one first, and Close or the destructor gives it
// back. With nothing open, Read, GetLength and GetPosition answer zero, while Seek and a Write of
// at least one byte raise an internal error.
CBaseFile::~CBaseFile()
{
    // A destructor cannot report: callers that care about the last write call Close themselves.
    if (file != nullptr) {
        std::fclose(file);
    }
}

bool CBaseFile::Open(const CUnicodeString& path, TOpenMode mode)
{
    Close();
    file = std::fopen(path.ToUtf8().c_str(), mode == OM_WriteCreate ? "wb" : "rb");
    if (file == nullptr) {
        return false;
    }
    // Set only on success: after a failed Open the old name remains, though no file is open.
    name = path;
    return true;
}

int CBaseFile::Read(void* data, int bytes)
{
    if (file == nullptr || bytes <= 0) {
        return 0;
    }
    // A short count is not reported here; CArchive::Read compares it with the request.
    return static_cast<int>(std::fread(data, 1, static_cast<size_t>(bytes), file));
}

void CBaseFile::Write(const void* data, int bytes)
{
    if (bytes < 0 || (bytes > 0 && (file == nullptr
        || std::fwrite(data, 1, static_cast<size_t>(bytes), file) != static_cast<size_t>(bytes)))) {
        GenerateInternalError("loamobj", 80);
    }
}

int64_t CBaseFile::GetLength()
{
    if (file == nullptr) {
        return 0;
    }
    // Measuring moves the file position, so it is remembered and restored afterwards.
    const int64_t position = ftello(file);
    if (fseeko(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const int64_t length = ftello(file);
    fseeko(file, position, SEEK_SET);
    return length;
}

int64_t CBaseFile::GetPosition()
{
    return file != nullptr ? static_cast<int64_t>(ftello(file)) : 0;
}

void CBaseFile::Seek(int64_t position)
{
    if (file == nullptr || position < 0 || fseeko(file, position, SEEK_SET) != 0) {
        GenerateInternalError("loamobj", 81);
    }
}

void CBaseFile::Close()
{
    if (file == nullptr) {
        return;
    }
    // fclose writes out buffered data, so a failed write may first show here.
    const bool failed = std::fclose(file) != 0;
    // Cleared before reporting, so that if the report throws, the destructor does not close the
    // handle again.
    file = nullptr;
    if (failed) {
        GenerateInternalError("loamobj", 82);
    }
}

} // namespace LObj
