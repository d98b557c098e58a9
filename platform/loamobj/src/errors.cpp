// Internal errors and checks, thrown, or recorded while the thread is in record mode.
#include "loamobj/errors.h"
#include <vector>
#include "loamobj/test_hooks.h"
#include "recordmode.h"

namespace LObj {

namespace {

// Per thread, so that reports raised on other threads during a load still throw.
struct CThreadRecord {
    // Depths rather than flags, so that closing an inner scope leaves recording on for the outer
    // one.
    int staticDepth = 0;
    int loaderDepth = 0;
    std::vector<Test::CReport> reports;
};

CThreadRecord& Record()
{
    thread_local CThreadRecord record;
    return record;
}

bool InRecordMode(const CThreadRecord& record)
{
    return record.staticDepth > 0 || record.loaderDepth > 0;
}

// Empty parameters are left out, and the separator depends on the position, not on what was
// printed: "E" with "a", "", "b" gives "E: a, b", but with "", "x", "" gives "E, x".
std::string CheckText(const CUnicodeString& name, const CUnicodeString& p1, const CUnicodeString& p2,
    const CUnicodeString& p3)
{
    const CUnicodeString* params[3] = {&p1, &p2, &p3};
    std::string text = name.ToUtf8();
    for (int i = 0; i < 3; ++i) {
        if (!params[i]->IsEmpty()) {
            text += (i == 0 ? ": " : ", ") + params[i]->ToUtf8();
        }
    }
    return text;
}

} // namespace

const CError ERR_BAD_ARCHIVE(L"ERR_BAD_ARCHIVE");
const CError ERR_BAD_ARCHIVE_VERSION(L"ERR_BAD_ARCHIVE_VERSION");

CException::~CException() = default;
CInternalError::~CInternalError() = default;
CCheckError::~CCheckError() = default;

// A null file becomes empty text, since std::string must not be built from a null pointer.
CInternalError::CInternalError(const char* file, int line) :
    CException("internal error (" + std::string(file != nullptr ? file : "") + ", " + std::to_string(line) + ")"),
    file(file != nullptr ? file : ""),
    line(line)
{
}

CCheckError::CCheckError(const CUnicodeString& name, const CUnicodeString& p1, const CUnicodeString& p2,
    const CUnicodeString& p3) :
    CException(CheckText(name, p1, p2, p3)),
    name(name),
    params{p1, p2, p3}
{
}

// Numbering starts at 1. Other indexes give a static empty string, because a reference to a
// temporary would dangle.
const CUnicodeString& CCheckError::Param(int i) const
{
    static const CUnicodeString empty;
    return i >= 1 && i <= 3 ? params[i - 1] : empty;
}

// In record mode this stores a report and returns, so the caller runs on past the failed check.
void GenerateInternalError(const char* file, int line)
{
    CThreadRecord& record = Record();
    if (!InRecordMode(record)) {
        throw CInternalError(file, line);
    }
    Test::CReport report;
    report.Kind = Test::CReport::K_InternalError;
    report.File = file != nullptr ? file : "";
    report.Line = line;
    record.reports.push_back(std::move(report));
}

void GenerateCheck(const CError& error, const CUnicodeString& p1, const CUnicodeString& p2, const CUnicodeString& p3)
{
    CThreadRecord& record = Record();
    if (!InRecordMode(record)) {
        throw CCheckError(error.Name(), p1, p2, p3);
    }
    Test::CReport report;
    report.Kind = Test::CReport::K_Check;
    report.Name = error.Name();
    report.Params[0] = p1;
    report.Params[1] = p2;
    report.Params[2] = p3;
    record.reports.push_back(std::move(report));
}

namespace Detail {

void FailInternal(const char* file, int line)
{
    GenerateInternalError(file, line);
    // Reached in record mode, where the call above has returned: the error is then both recorded
    // and thrown, so control does not go back to the caller.
    throw CInternalError(file, line);
}

void EnterLoaderRecordMode()
{
    ++Record().loaderDepth;
}

void LeaveLoaderRecordMode()
{
    CThreadRecord& record = Record();
    if (record.loaderDepth > 0) {
        --record.loaderDepth;
    }
}

std::vector<Test::CReport> TakeThreadReports()
{
    std::vector<Test::CReport> reports;
    // The swap leaves the thread's list empty, ready for a fresh set of reports.
    reports.swap(Record().reports);
    return reports;
}

void RestoreThreadReports(std::vector<Test::CReport> reports)
{
    // Replaces the list, so reports made since TakeThreadReports are dropped unless the caller
    // took them first.
    Record().reports = std::move(reports);
}

} // namespace Detail

void BeginStaticPart()
{
    CThreadRecord& record = Record();
    // Old reports go only when recording starts afresh; a nested static part, or one inside a
    // loader's recording, keeps what was gathered so far.
    if (record.staticDepth == 0 && record.loaderDepth == 0) {
        record.reports.clear();
    }
    ++record.staticDepth;
}

// The reports outlive the static part, so HasStaticPartError can be asked afterwards. An unmatched
// call leaves the depth at zero.
void EndStaticPart()
{
    CThreadRecord& record = Record();
    if (record.staticDepth > 0) {
        --record.staticDepth;
    }
}

bool HasStaticPartError()
{
    return !Record().reports.empty();
}

namespace Test {

std::vector<CReport> GetRecordedReports()
{
    return Record().reports;
}

} // namespace Test

} // namespace LObj
