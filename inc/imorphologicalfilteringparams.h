// Parameters of the bitonal morphology ("Image.MorphologicalFilteringParams"): the operation, the shape of the
// flat structuring element and its size (the element spans size + 1 pixels along each of its directions).
#pragma once
#include "tesselapi.h"

namespace Image {

enum TMorphologicalOperation {
    MO_Opening = 0,  // erosion, then dilation
    MO_Erosion = 1,
    MO_Closing = 2,  // dilation, then erosion
    MO_Dilation = 3,
    MO_Unset = 4
};

enum TStructuringElementShape {
    SES_Horizontal = 1, // a row segment
    SES_Vertical = 2,   // a column segment
    SES_Square = 3,     // rows, then columns
    SES_Cross = 4       // the row and the column segment through one centre
};

// Derives from IObject directly: its table begins with IObject's two operations.
class TESSEL_API IMorphologicalFilteringParams : public LObj::IObject {
public:
    virtual int GetOperation() const = 0;
    // MO_Unset is an internal error; any other value is stored and checked when used.
    virtual void SetOperation(int operation) = 0;
    virtual int GetShape() const = 0;
    // Stored unchecked.
    virtual void SetShape(int shape) = 0;
    virtual int GetSize() const = 0;
    // An odd size or one below 2 is an internal error.
    virtual void SetSize(int size) = 0;
};

} // namespace Image
