// A least-squares problem as the Levenberg–Marquardt solver sees it: parameters, residuals and the
// Jacobian, stored one row per parameter and one column per residual (the transpose of the usual layout).
#pragma once
#include <loamobj/object.h>
#include "fixedsizematrix.h"

namespace Image {

class ILMFunction : public virtual LObj::IObject {
public:
    virtual int GetParamCount() = 0;
    virtual void SetParams(const CFixedSizeVector& parameters) = 0;
    virtual void GetResiduals(CFixedSizeVector& residuals) = 0;
    virtual void GetJacobian(CFixedSizeMatrix& jacobian) = 0;
    // The sum of the squared residuals, not halved.
    virtual double GetValue();
    // J·r, with the Jacobian's shape checked against the residuals and the parameter count.
    virtual CFixedSizeVector& GetGradient(CFixedSizeVector& gradient);
};

} // namespace Image
