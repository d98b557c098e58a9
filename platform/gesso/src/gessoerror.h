// Internal errors of the image core: file "gesso", one line number per site.
// Ranges: 100 image core, 200 readers and writers, 300 lazy fetching, 400 services, 500 regions, 600 converters,
// 700 transformers and their parameters, 800 archives, 900 workers, paint regions and statistics,
// 1000 image files.
#pragma once
#include <loamobj/errors.h>

namespace Gesso {

// Reports and never returns: outside record mode the report throws; inside it the error is thrown after recording.
[[noreturn]] inline void Fail(int line)
{
    LObj::GenerateInternalError("gesso", line);
    throw LObj::CInternalError("gesso", line);
}

inline void Require(bool condition, int line)
{
    if (!condition) {
        Fail(line);
    }
}

} // namespace Gesso

#include <loamobj/archive.h>

namespace Gesso {

// A malformed stored object: ERR_BAD_ARCHIVE (or ERR_BAD_ARCHIVE_VERSION) with the archive's name.
[[noreturn]] inline void BadArchive(const LObj::CArchive& archive, bool version = false)
{
    const LObj::CError& error = version ? LObj::ERR_BAD_ARCHIVE_VERSION : LObj::ERR_BAD_ARCHIVE;
    LObj::GenerateCheck(error, archive.UnicodeName());
    throw LObj::CCheckError(error.Name(), archive.UnicodeName(), L"", L"");
}

} // namespace Gesso
