// The thread's record mode, as the module loader enters and leaves it around a load or unload.
#pragma once
#include <vector>
#include "loamobj/test_hooks.h"

namespace LObj {
namespace Detail {

void EnterLoaderRecordMode();
void LeaveLoaderRecordMode();
// Takes the reports recorded on this thread, leaving its list empty, and puts a list back.
std::vector<Test::CReport> TakeThreadReports();
void RestoreThreadReports(std::vector<Test::CReport> reports);

} // namespace Detail
} // namespace LObj
