// Coordinates converters between the source and the result of a transform, and their chains.
#pragma once
#include <loamobj/object.h>
#include <loamobj/types.h>
#include "region.h"
#include "types.h"

namespace Image {

// The Convert calls go from source to result and the Back calls the other way. Each overwrites its
// argument, so a caller that still needs the original keeps a copy. They are not const, so a
// pointer to a const converter gives access only to the sizes and the flag.
class GESSO_API ICoordinatesConverter : public virtual LObj::IObject {
public:
    virtual CSize GetSourceSize() const = 0;
    virtual CSize GetResultSize() const = 0;
    virtual bool QueryFlag() const = 0;
    // Takes the smart pointer by reference, so the caller's pointer may hold a different region
    // object afterwards.
    virtual void ConvertRegion(LObj::CPtr<IRegion>& region, bool clip) = 0;
    virtual void ConvertRect(LObj::CRect& rect, bool clip) = 0;
    virtual void ConvertPoint(CFPoint& point, bool clip) = 0;
    virtual void ConvertPoint(LObj::CPoint& point, bool clip) = 0;
    virtual void ConvertRegionBack(LObj::CPtr<IRegion>& region, bool clip) = 0;
    virtual void ConvertRectBack(LObj::CRect& rect, bool clip) = 0;
    virtual void ConvertPointBack(CFPoint& point, bool clip) = 0;
    virtual void ConvertPointBack(LObj::CPoint& point, bool clip) = 0;
};

// A chain is itself a converter, so it can be used wherever a single one is expected, even as a
// step of another chain.
class GESSO_API ICompoundCoordinatesConverter : public virtual ICoordinatesConverter {
public:
    // This interface cannot remove or reorder steps, so the order of the calls matters.
    virtual void Append(const ICoordinatesConverter* step) = 0;
};

class GESSO_API ICoordinatesConvertersCreator : public virtual LObj::IObject {
public:
    // One size serves as both source and result.
    virtual LObj::CPtr<ICoordinatesConverter> CreateIdentity(const CSize& size) = 0;
    virtual LObj::CPtr<ICoordinatesConverter> CreateCrop(const CSize& sourceSize, const CSize& resultSize,
        const LObj::CPoint& offset) = 0;
    virtual LObj::CPtr<ICoordinatesConverter> CreateMirror(const CSize& size, bool horizontal) = 0;
    // Positive angles (degrees) turn clockwise on screen.
    virtual LObj::CPtr<ICoordinatesConverter> CreateRotation(const CSize& sourceSize, const CSize& resultSize,
        const LObj::rational& angle) = 0;
    // No factor is passed: the two sizes imply one for each axis, so 200x100 to 100x100 halves x
    // and keeps y.
    virtual LObj::CPtr<ICoordinatesConverter> CreateScaling(const CSize& sourceSize, const CSize& resultSize) = 0;
    virtual LObj::CPtr<ICoordinatesConverter> CreateTransposition(const CSize& sourceSize, const CSize& resultSize) = 0;
    // Takes no result size, so ask the new converter's GetResultSize for it.
    virtual LObj::CPtr<ICoordinatesConverter> CreateSkew(const CSize& sourceSize, bool horizontal,
        const LObj::rational& slope) = 0;
    // Row-major 3x3, source to result.
    virtual LObj::CPtr<ICoordinatesConverter> CreateProjective(const CSize& sourceSize, const CSize& resultSize,
        const double matrix[9]) = 0;
};

} // namespace Image
