// The denoise noise profile ("Image.DenoiseProfile"): three channels (0 Y, 1 Cb, 2 Cr), each
// ("Image.DenoiseProfileChannel") a table of 5 rows (pyramid levels; rows 0..3 used) by 9 value bands of
// noise estimates.
#pragma once
#include "tesselapi.h"

namespace Image {

class TESSEL_API IDenoiseProfileChannel : public virtual LObj::IObject {
public:
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    // The row's values, at least 9 (a loaded row keeps room for 9 whatever count it stored).
    virtual const double* GetRow(int row) const = 0;
    virtual double* GetRow(int row) = 0;
    virtual double GetValue(int row, int column) const = 0;
    virtual void SetValue(int row, int column, double value) = 0;
    virtual bool IsEmpty() const = 0;
    virtual void Clear() = 0;
};

class TESSEL_API IDenoiseProfile : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<const IDenoiseProfileChannel> GetChannel(int index) const = 0;
    virtual LObj::CPtr<IDenoiseProfileChannel> GetChannel(int index) = 0;
    virtual bool IsEmpty() const = 0;
    virtual void Clear() = 0;
};

} // namespace Image
