// The call logs and the fetch counters of the test hooks.
#include "calllog.h"
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>
#include "image.h"

namespace Gesso {

namespace {
// Keeps two process-wide logs, one of transformer runs and one of runs by name, and reports row
// store figures of an image. One mutex guards both logs, and each append, read and clear holds it
// for its whole body. The text helpers turn numbers and sizes into short text, some of which the
// converters use to describe themselves.
std::mutex logMutex;
std::vector<Gesso::Test::CCallLogEntry> callLog;
std::vector<Gesso::Test::CRunByNameEntry> runByNameLog;
}

void AppendCallLog(const Gesso::Test::CCallLogEntry& entry)
{
    std::lock_guard<std::mutex> lock(logMutex);
    callLog.push_back(entry);
}

void AppendRunByNameLog(const Gesso::Test::CRunByNameEntry& entry)
{
    std::lock_guard<std::mutex> lock(logMutex);
    runByNameLog.push_back(entry);
}

std::string DoubleText(double value)
{
    // The longest text at 17 digits, such as -2.2250738585072014e-308, takes 24 characters and the
    // null.
    char text[40];
    // Stops at the first precision that reads back equal: 0.1 needs 1 digit, 1/3 needs 16. A NaN
    // never compares equal and runs to the last pass.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

std::string RationalText(const LObj::rational& value)
{
    std::string text = std::to_string(value.Numerator());
    // Whole values drop the denominator: 90/1 gives "90", 45/2 gives "45/2".
    if (value.Denominator() != 1) {
        text += "/" + std::to_string(value.Denominator());
    }
    return text;
}

std::string SizeText(const CSize& size) { return std::to_string(size.Width) + "x" + std::to_string(size.Height); }

} // namespace Gesso

namespace Gesso {
namespace Test {

std::vector<CCallLogEntry> GetCallLog()
{
    std::lock_guard<std::mutex> lock(logMutex);
    // The copy is made under the lock, so the caller can read it while other threads append.
    return callLog;
}

void ClearCallLog()
{
    std::lock_guard<std::mutex> lock(logMutex);
    callLog.clear();
}

std::vector<CRunByNameEntry> GetRunByNameLog()
{
    std::lock_guard<std::mutex> lock(logMutex);
    return runByNameLog;
}

void ClearRunByNameLog()
{
    std::lock_guard<std::mutex> lock(logMutex);
    runByNameLog.clear();
}

CFetchStats GetFetchStats(const Image::IImage* image)
{
    // A null image or one of another class fails the cast and yields default figures.
    const CImage* own = dynamic_cast<const CImage*>(image);
    return own == nullptr ? CFetchStats() : own->Store()->Stats();
}

int GetHeldRowCount(const Image::IImage* image)
{
    const CImage* own = dynamic_cast<const CImage*>(image);
    return own == nullptr ? 0 : own->Store()->Held();
}

size_t GetImageMemoryBytes(const Image::IImage* image)
{
    const CImage* own = dynamic_cast<const CImage*>(image);
    return own == nullptr ? 0 : own->Store()->MemoryBytes();
}

} // namespace Test
} // namespace Gesso
