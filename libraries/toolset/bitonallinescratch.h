// Scratch for building a bitonal line whole before it is handed to a writer, one line per thread and fetch
// depth: reading a lazy source row runs the source's fetcher on the same thread, which takes a line of its own
// deeper down, so a line held over such a read neither moves nor changes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Image {

class CBitonalLineScratch {
public:
    // At least values int16 values, until this object ends.
    explicit CBitonalLineScratch(size_t values);
    ~CBitonalLineScratch();
    CBitonalLineScratch(const CBitonalLineScratch&) = delete;
    CBitonalLineScratch& operator=(const CBitonalLineScratch&) = delete;

    int16_t* Data() const { return data; }

private:
    int16_t* data;
};

} // namespace Image
