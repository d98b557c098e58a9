// An in-memory file: built empty for storing or from bytes for loading.
#include <algorithm>
#include <cstring>
#include "loamobj/archive.h"
#include "loamobj/errors.h"

namespace LObj {

// Holds a file's contents in a byte vector with one position that reading and writing share. Reads
// copy from the position and advance it; writes overwrite from it and grow the vector when they
// run past its end. The position stays between zero and the length, so reading back what was just
// written needs a Seek to 0 or a Close first.
CMemoryFile::CMemoryFile(const CUnicodeString& name)
{
    this->name = name;
}

CMemoryFile::CMemoryFile(const void* data, size_t size, const CUnicodeString& name) :
    bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + (data != nullptr ? size : 0))
{
    this->name = name;
}

bool CMemoryFile::Open(const CUnicodeString& path, TOpenMode mode)
{
    name = path;
    // Only creation drops the bytes; the other modes keep them, so stored data can be reopened for
    // loading.
    if (mode == OM_WriteCreate) {
        bytes.clear();
    }
    position = 0;
    return true;
}

int CMemoryFile::Read(void* data, int count)
{
    if (count <= 0 || position >= bytes.size()) {
        return 0;
    }
    // A short read is no error: with 10 bytes and position 8, asking for 5 copies 2 and returns 2.
    const size_t n = std::min(static_cast<size_t>(count), bytes.size() - position);
    std::memcpy(data, bytes.data() + position, n);
    position += n;
    return static_cast<int>(n);
}

void CMemoryFile::Write(const void* data, int count)
{
    if (count < 0) {
        GenerateInternalError("loamobj", 83);
        return;
    }
    if (count == 0) {
        return;
    }
    const size_t end = position + static_cast<size_t>(count);
    if (end > bytes.size()) {
        bytes.resize(end);
    }
    std::memcpy(bytes.data() + position, data, static_cast<size_t>(count));
    position = end;
}

int64_t CMemoryFile::GetLength()
{
    return static_cast<int64_t>(bytes.size());
}

int64_t CMemoryFile::GetPosition()
{
    return static_cast<int64_t>(position);
}

void CMemoryFile::Seek(int64_t newPosition)
{
    // The end itself is allowed, for appending; a position beyond it is refused, so no write can
    // leave a gap.
    if (newPosition < 0 || static_cast<uint64_t>(newPosition) > bytes.size()) {
        GenerateInternalError("loamobj", 84);
        return;
    }
    position = static_cast<size_t>(newPosition);
}

void CMemoryFile::Close()
{
    position = 0;
}

} // namespace LObj
