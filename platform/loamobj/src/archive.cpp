// The binary archive: raw little-endian numbers, small values, versions, strings and objects by name.
#include "loamobj/archive.h"
#include <cstring>
#include <string>
#include "loamobj/errors.h"
#include "loamobj/factory.h"

namespace LObj {

namespace {

// Deeper nesting than any stored object needs only comes from a crafted stream.
const int MaxObjectDepth = 256;

} // namespace

// The file is held by reference and must outlive the archive. Reads and writes go straight to it,
// which is why bufferSize is ignored and Flush has nothing to do.
CArchive::CArchive(CBaseFile& file, TDirection direction, int /*bufferSize*/) : file(file), direction(direction)
{
}

CArchive::~CArchive() = default;

void CArchive::Flush()
{
}

int64_t CArchive::RemainingBytes()
{
    const int64_t remaining = file.GetLength() - file.GetPosition();
    return remaining > 0 ? remaining : 0;
}

void CArchive::ReportBadArchive()
{
    GenerateCheck(ERR_BAD_ARCHIVE, Name(), L"", L"");
}

void CArchive::Write(const void* data, int bytes)
{
    if (!IsStoring() || bytes < 0) {
        GenerateInternalError("loamobj", 85);
        return;
    }
    file.Write(data, bytes);
}

void CArchive::Read(void* data, int bytes)
{
    if (!IsLoading() || bytes < 0) {
        GenerateInternalError("loamobj", 86);
        // The buffer is cleared even on misuse, so a caller that carries on does not use
        // uninitialised bytes.
        if (bytes > 0) {
            std::memset(data, 0, static_cast<size_t>(bytes));
        }
        return;
    }
    const int got = file.Read(data, bytes);
    // If 4 bytes are asked for and 1 arrives, that byte stays and the other 3 become zero. A
    // negative result counts as nothing read.
    if (got < bytes) {
        // What was not there reads as zeros when the report returns (record mode).
        std::memset(static_cast<char*>(data) + (got > 0 ? got : 0), 0, static_cast<size_t>(bytes - (got > 0 ? got : 0)));
        ReportBadArchive();
    }
}

CArchive& CArchive::operator>>(bool& v)
{
    uint8_t byte = 0;
    Read(&byte, 1);
    // Only 0 and 1 are valid. If the report returns, a larger byte still reads as true.
    if (byte >= 2) {
        ReportBadArchive();
    }
    v = byte != 0;
    return *this;
}

void CArchive::WriteSmallValue(int value)
{
    // Values 0 to 254 take one byte; the rest take the marker 0xFF and four more. So 254 is stored
    // as FE, while 255 becomes FF FF 00 00 00 and -1 becomes five FF bytes.
    if (value >= 0 && value < 255) {
        const uint8_t byte = static_cast<uint8_t>(value);
        Write(&byte, 1);
        return;
    }
    const uint8_t marker = 0xFF;
    Write(&marker, 1);
    const int32_t wide = value;
    Write(&wide, 4);
}

int CArchive::ReadSmallValue()
{
    uint8_t byte = 0;
    Read(&byte, 1);
    if (byte != 0xFF) {
        return byte;
    }
    int32_t wide = 0;
    Read(&wide, 4);
    return wide;
}

// One call serves both directions: storing writes current, loading returns the stored version so
// that the caller can branch on it. A version newer than current is reported, and current is
// returned if the report comes back.
int CArchive::SerializeVersion(int current)
{
    if (IsStoring()) {
        WriteSmallValue(current);
        return current;
    }
    const int version = ReadSmallValue();
    if (version < 0 || version > current) {
        GenerateCheck(ERR_BAD_ARCHIVE_VERSION, Name(), L"", L"");
        return current;
    }
    return version;
}

void CArchive::WriteString(const CUnicodeString& s)
{
    const std::string utf8 = s.ToUtf8();
    if (utf8.size() > static_cast<size_t>(INT32_MAX)) {
        GenerateInternalError("loamobj", 87);
        return;
    }
    // The prefix counts UTF-8 bytes, not characters, and ReadString relies on that.
    WriteSmallValue(static_cast<int>(utf8.size()));
    Write(utf8.data(), static_cast<int>(utf8.size()));
}

CUnicodeString CArchive::ReadString()
{
    const int count = ReadSmallValue();
    // The count is checked against what is left before anything is allocated for it.
    if (count < 0 || count > RemainingBytes()) {
        ReportBadArchive();
        return CUnicodeString();
    }
    std::string utf8(static_cast<size_t>(count), '\0');
    Read(&utf8[0], count);
    CUnicodeString result;
    if (!CUnicodeString::TryFromUtf8(utf8, result)) {
        ReportBadArchive();
        return CUnicodeString();
    }
    return result;
}

void CArchive::WriteObject(const IObject* object)
{
    if (object == nullptr) {
        WriteSmallValue(0);
        return;
    }
    CUnicodeString name;
    // The name is looked up before the tag is written, so an unregistered object leaves nothing in
    // the stream.
    if (!GetRegisteredName(object, name)) {
        GenerateInternalError("loamobj", 88);
        return;
    }
    WriteSmallValue(1);
    WriteString(name);
    const_cast<IObject*>(object)->Serialize(*this);
}

CPtr<IObject> CArchive::ReadObject()
{
    const int tag = ReadSmallValue();
    if (tag == 0) {
        return CPtr<IObject>();
    }
    if (tag != 1) {
        ReportBadArchive();
        return CPtr<IObject>();
    }
    const CUnicodeString name = ReadString();
    // The CPtr owns the object from here on, so an early return or an exception during loading
    // deletes it.
    CPtr<IObject> object = DoCreateObject(name);
    // Serialize may call ReadObject again for nested objects. With 256 levels open the next is
    // refused, which bounds the recursion.
    if (object == nullptr || objectDepth >= MaxObjectDepth) {
        ReportBadArchive();
        return CPtr<IObject>();
    }
    struct CDepth {
        int& depth;
        explicit CDepth(int& depth) : depth(depth) { ++depth; }
        // Runs on an exception as well, so the depth stays balanced.
        ~CDepth() { --depth; }
    } depth(objectDepth);
    object->Serialize(*this);
    return object;
}

void CopyObject(const IObject* source, IObject* target)
{
    // The dynamic types must match exactly, because the target reads back the very layout the
    // source wrote.
    if (source == nullptr || target == nullptr || typeid(*source) != typeid(*target)) {
        GenerateInternalError("loamobj", 89);
        return;
    }
    CMemoryFile stored(L"CopyObject");
    {
        // The inner scope ends the storing archive before its bytes are handed to the loading
        // side.
        CArchive archive(stored, CArchive::D_Store);
        const_cast<IObject*>(source)->Serialize(archive);
    }
    CMemoryFile loaded(stored.GetData(), stored.GetSize(), L"CopyObject");
    CArchive archive(loaded, CArchive::D_Load);
    target->Serialize(archive);
}

} // namespace LObj
