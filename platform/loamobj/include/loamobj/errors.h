// Internal errors, user-visible checks and the static part of a module load.
#pragma once
#include <exception>
#include <string>
#include "platform.h"
#include "unicodestring.h"

namespace LObj {

class LOAM_API CException : public std::exception {
public:
    explicit CException(std::string text) : text(std::move(text)) {}
    ~CException() override; // out of line, like those below: one type record, in the framework
    const char* what() const noexcept override { return text.c_str(); }
private:
    std::string text;
};

class LOAM_API CInternalError : public CException {
public:
    CInternalError(const char* file, int line);
    ~CInternalError() override;
    const char* File() const { return file.c_str(); }
    int Line() const { return line; }
private:
    std::string file;
    int line;
};

// A named user-visible error.
class LOAM_API CError {
public:
    explicit CError(const wchar_t* name) : name(name) {}
    const CUnicodeString& Name() const { return name; }
private:
    CUnicodeString name;
};

class LOAM_API CCheckError : public CException {
public:
    CCheckError(const CUnicodeString& name, const CUnicodeString& p1, const CUnicodeString& p2,
        const CUnicodeString& p3);
    ~CCheckError() override;
    const CUnicodeString& ErrorName() const { return name; }
    const CUnicodeString& Param(int i) const; // i = 1, 2, 3
private:
    CUnicodeString name;
    CUnicodeString params[3];
};

// Throws CInternalError, except in record mode (static part or loader), where it records and returns.
LOAM_API void GenerateInternalError(const char* file, int line);
LOAM_API void GenerateCheck(const CError& error, const CUnicodeString& p1 = L"", const CUnicodeString& p2 = L"",
    const CUnicodeString& p3 = L"");

LOAM_API extern const CError ERR_BAD_ARCHIVE;
LOAM_API extern const CError ERR_BAD_ARCHIVE_VERSION;

LOAM_API void BeginStaticPart();
LOAM_API void EndStaticPart();
LOAM_API bool HasStaticPartError();

// Reported when creation by name or reader/writer access gives null or another interface.
inline void ReportFailedCast() { GenerateInternalError("errors", 140); }

namespace Detail {
// For sites that cannot go on (a reference to return, a null to dereference): reports, and throws
// even in record mode, where the report itself returns.
[[noreturn]] LOAM_API void FailInternal(const char* file, int line);
} // namespace Detail

} // namespace LObj
