// Parameters of the stroke transformers on bitonal runs: the filter ("Image.RLEStrokesFiltrationParams": mode 0
// removes black runs up to the length, 1 fills white gaps up to it), the expansion and the contraction
// ("Image.RLEStrokesExpansionParams", "Image.RLEStrokesContractionParams": a distance, and whether strokes keep
// their topology). No setter checks its value; the transformers do.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IRLEStrokesFiltrationParams : public virtual LObj::IObject {
public:
    virtual int GetMode() const = 0;
    virtual void SetMode(int mode) = 0;
    virtual int GetMaxLength() const = 0;
    virtual void SetMaxLength(int length) = 0;
};

class TESSEL_API IRLEStrokesExpansionParams : public virtual LObj::IObject {
public:
    virtual int GetDistance() const = 0;
    virtual void SetDistance(int distance) = 0;
    virtual bool GetKeepTopology() const = 0;
    virtual void SetKeepTopology(bool keep) = 0;
};

class TESSEL_API IRLEStrokesContractionParams : public virtual LObj::IObject {
public:
    virtual int GetDistance() const = 0;
    virtual void SetDistance(int distance) = 0;
    virtual bool GetKeepTopology() const = 0;
    virtual void SetKeepTopology(bool keep) = 0;
};

} // namespace Image
