// The image core's record of its own transformer runs and of runs by name, read by tests.
#pragma once
#include <string>
#include <gesso/test_hooks.h>

namespace Gesso {

void AppendCallLog(const Gesso::Test::CCallLogEntry& entry);
void AppendRunByNameLog(const Gesso::Test::CRunByNameEntry& entry);

// Shortest decimal text that reads back to the same double.
std::string DoubleText(double value);
std::string RationalText(const LObj::rational& value); // "n" or "n/d"
std::string SizeText(const CSize& size);               // "WxH"

} // namespace Gesso
