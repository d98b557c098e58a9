// Files and binary archives: little-endian numbers, small values, strings and objects by registered name.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>
#include "object.h"
#include "unicodestring.h"

namespace LObj {

class LOAM_API CBaseFile {
public:
    enum TOpenMode { OM_Read = 0, OM_WriteCreate = 1 };

    CBaseFile() = default;
    virtual ~CBaseFile();
    CBaseFile(const CBaseFile&) = delete;
    CBaseFile& operator=(const CBaseFile&) = delete;

    virtual bool Open(const CUnicodeString& path, TOpenMode mode);
    virtual int Read(void* data, int bytes);          // bytes actually read
    virtual void Write(const void* data, int bytes);  // a failure is an internal error
    virtual int64_t GetLength();
    virtual int64_t GetPosition();
    virtual void Seek(int64_t position);
    virtual void Close();
    const CUnicodeString& GetName() const { return name; }

protected:
    CUnicodeString name;

private:
    FILE* file = nullptr;
};

class LOAM_API CMemoryFile : public CBaseFile {
public:
    explicit CMemoryFile(const CUnicodeString& name = L"memory");
    CMemoryFile(const void* data, size_t size, const CUnicodeString& name = L"memory");

    bool Open(const CUnicodeString& path, TOpenMode mode) override;
    int Read(void* data, int bytes) override;
    void Write(const void* data, int bytes) override;
    int64_t GetLength() override;
    int64_t GetPosition() override;
    void Seek(int64_t position) override;
    void Close() override;

    const uint8_t* GetData() const { return bytes.data(); }
    size_t GetSize() const { return bytes.size(); }

private:
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

class LOAM_API CArchive {
public:
    enum TDirection { D_Store = 0, D_Load = 1 };

    CArchive(CBaseFile& file, TDirection direction, int bufferSize = 4096);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return direction == D_Load; }
    bool IsStoring() const { return direction == D_Store; }
    void Flush(); // reads and writes go straight to the file, so this only flushes the file
    const CUnicodeString& Name() const { return file.GetName(); }
    const CUnicodeString& UnicodeName() const { return file.GetName(); }

    // Raw bytes; reading past the end raises ERR_BAD_ARCHIVE with the archive's name.
    void Write(const void* data, int bytes);
    void Read(void* data, int bytes);
    // What a loading archive has left to read, so that a reader can refuse a count before allocating for it.
    int64_t RemainingBytes();

    // One byte for 0..254, else 0xFF and a little-endian int32.
    void WriteSmallValue(int value);
    int ReadSmallValue();
    // Stores current; loading returns the stored version, refusing one that is negative or newer.
    int SerializeVersion(int current);

    void WriteString(const CUnicodeString& s); // small-value byte count, then UTF-8
    CUnicodeString ReadString();

    void WriteObject(const IObject* object);   // tag 0 (null) or 1, registered name, Serialize
    CPtr<IObject> ReadObject();

    CArchive& operator<<(int8_t v) { return Put(v); }
    CArchive& operator<<(uint8_t v) { return Put(v); }
    CArchive& operator<<(int16_t v) { return Put(v); }
    CArchive& operator<<(uint16_t v) { return Put(v); }
    CArchive& operator<<(int32_t v) { return Put(v); }
    CArchive& operator<<(uint32_t v) { return Put(v); }
    CArchive& operator<<(int64_t v) { return Put(v); }
    CArchive& operator<<(uint64_t v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(double v) { return Put(v); }
    CArchive& operator<<(bool v)
    {
        const uint8_t byte = v ? 1 : 0;
        return Put(byte);
    }

    CArchive& operator>>(int8_t& v) { return Get(v); }
    CArchive& operator>>(uint8_t& v) { return Get(v); }
    CArchive& operator>>(int16_t& v) { return Get(v); }
    CArchive& operator>>(uint16_t& v) { return Get(v); }
    CArchive& operator>>(int32_t& v) { return Get(v); }
    CArchive& operator>>(uint32_t& v) { return Get(v); }
    CArchive& operator>>(int64_t& v) { return Get(v); }
    CArchive& operator>>(uint64_t& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(double& v) { return Get(v); }
    CArchive& operator>>(bool& v); // a byte of 2 or more raises ERR_BAD_ARCHIVE

private:
    // x86-64 is little-endian, so the in-memory bytes are the archive bytes.
    template <class T> CArchive& Put(const T& v) { Write(&v, sizeof(T)); return *this; }
    template <class T> CArchive& Get(T& v) { Read(&v, sizeof(T)); return *this; }
    void ReportBadArchive();

    CBaseFile& file;
    TDirection direction;
    int objectDepth = 0; // nesting of ReadObject, bounded against crafted streams
};

// Stores source into a memory archive named "CopyObject" and loads it into target (same dynamic type).
LOAM_API void CopyObject(const IObject* source, IObject* target);

} // namespace LObj
