// The thread's record mode, as the module loader enters and leaves it around a load or unload.
#pragma once
#include <vector>
#include "loamobj/test_hooks.h"

namespace LObj {
namespace Detail {

void EnterLoaderRecordMode();
void LeaveLoaderRecordMode();
// The reports recorded on this thread since the list was last cleared.
const std::vector<Test::CReport>& ThreadReports();
void ClearThreadReports();

} // namespace Detail
} // namespace LObj
