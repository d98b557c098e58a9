// Strip invariance: a transform gives the same rows whatever strips its source is served in and whatever row of
// its result is asked first.
#pragma once
#include <functional>
#include <gesso/gesso.h>
#include "testimages.h"

namespace TestSupport {

// A transform under test: the result it makes of a source (a transformer run by name, or a lazy image over a
// fetcher made on the source).
typedef std::function<LObj::CPtr<Image::IImage>(const Image::IImage* source)> CTransform;

// Makes the whole-image result (the transform of a writable copy of the source, read first row to last); then
// transforms lazy copies of the source served in strips of 1, 3, 7 and the usual rows, reads each result forwards,
// backwards and in a shuffled order, and expects every row to be the whole-image result's and no source row to be
// left held. Gives the whole-image result, for the caller's own reference. A source wide enough for strips of a few
// rows makes the module's own fetchers work in several strips too.
CPixels ExpectStripInvariant(const Image::IImage* source, const CTransform& transform);

} // namespace TestSupport
