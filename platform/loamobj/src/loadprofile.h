// A module's load profile: the companion modules named in its ".loam_profile" ELF section.
#pragma once
#include <string>
#include <vector>

namespace LObj {
namespace Detail {

// Reads the section of the ELF file at path; false when the file cannot be read or is no ELF file.
// A file without the section gives true and empty bytes.
bool ReadLoadProfileSection(const std::string& path, std::string& bytes);

// Parses the profile's XML (Profiles / Profile / Module Name="..."); false when it is malformed.
// Names are given as written ("Gesso.dll").
bool ParseLoadProfile(const std::string& bytes, std::vector<std::string>& moduleNames);

// "Gesso.dll" -> "libgesso.so"; false for a name that is not a plain file name.
bool CompanionFileName(const std::string& moduleName, std::string& fileName);

} // namespace Detail
} // namespace LObj
