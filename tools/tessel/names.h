// What the host tells of a registered name: its kind, and for a name it does not know, the nearest ones.
#pragma once
#include <string>
#include <vector>
#include <loamobj/loamobj.h>

namespace Host {

// "transformer", "parameters", "parameter creator" or "object": parameter classes and creators by their
// names, the rest by the interface of the object made.
const char* KindOf(const LObj::CUnicodeString& name);
// The one line for a name that cannot be created: pending in the registry, or unknown with the nearest
// registered names by edit distance, if any are near.
std::string UnknownNameText(const std::string& name);
// The registered names (and the registry's pending ones) nearest to name; none farther than three edits
// (two for a name of fewer than 12 letters).
std::vector<std::string> NearestNames(const std::string& name);

} // namespace Host
