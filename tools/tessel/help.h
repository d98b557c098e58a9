// The host's help: the command line, and for each registered name what it is, takes and makes.
#pragma once
#include <string>
#include "fieldtable.h"

namespace Host {

// The text of "tessel help": verbs, the value syntax of --set, files and exit codes.
std::string UsageHelp();
// The facts of a registered name: its kind; a transformer's sentence, its own and further parameter classes and
// its own class's fields; a parameter class's fields with their syntax, default and accepted range. A name that
// cannot be created is the host's error (pending, or unknown with the nearest names).
std::string NameHelp(const std::string& name);
// One line of what the name is, for "tessel list".
std::string OneLineDescription(const LObj::CUnicodeString& name);
// The values the field's setter takes, as a fresh object of the class shows by refusing the others: "from 3 to
// 255", "at least -1", "above 0", with "odd values" or "even values" where every other one is refused; empty
// where every value of its syntax is taken, or for fields of other kinds than numbers.
std::string AcceptedRange(const CParamsClass& paramsClass, const CField& field);

} // namespace Host
