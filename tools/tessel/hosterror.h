// A failure of the host itself (a bad command line, an unknown name, a missing file), told in one line.
#pragma once
#include <stdexcept>
#include <string>

namespace Host {

class CHostError : public std::runtime_error {
public:
    explicit CHostError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace Host
