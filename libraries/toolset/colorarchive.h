// The archive form of a colour record: the packed value alone, 4 bytes little-endian.
#pragma once
#include <cstdint>
#include "tesselapi.h"

namespace Image {

// Storing writes the packed field as it stands; loading rebuilds every other field from the packed value.
inline void SerializeColor(LObj::CArchive& archive, CColor& colour)
{
    if (archive.IsStoring()) {
        archive << colour.Packed;
    } else {
        uint32_t packed = 0;
        archive >> packed;
        colour = CColor::FromPacked(packed);
    }
}

} // namespace Image
