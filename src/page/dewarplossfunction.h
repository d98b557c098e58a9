// The least-squares problem of dewarping: the 7 model parameters fitted so that the lines of set A become
// vertical (X constant) and those of set B horizontal (Y constant) on the page surface. One residual per
// segment of a line: the sine of its slope against the wanted direction; the Jacobian is analytic.
#pragma once
#include "math/ilmfunction.h"
#include "dewarpmodel.h"

namespace Image {

typedef LObj::CArray<CDewarpLinePoint> CDewarpLine;
typedef LObj::CArray<CDewarpLine> CDewarpLineSet;

struct CDewarpSegment {
    double dX = 0;
    double dY = 0;
    CFixedSizeVector gX = CFixedSizeVector(7);
    CFixedSizeVector gY = CFixedSizeVector(7);
};

class CDewarpLossFunction : public ILMFunction {
public:
    // Takes both sets over (the caller's are left empty); the lines must hold at least one segment.
    CDewarpLossFunction(CDewarpLineSet& setA, CDewarpLineSet& setB, const CDewarpModel& model);

    int GetParamCount() override { return 7; }
    void SetParams(const CFixedSizeVector& parameters) override;
    void GetResiduals(CFixedSizeVector& out) override { out = residuals; }
    void GetJacobian(CFixedSizeMatrix& out) override { out = jacobian; }

    const CDewarpModel& GetModel() const { return model; }

private:
    void Evaluate();
    // ∇X and ∇Y of a back-projected point by the 7 parameters.
    void GetPointGradients(const CDewarpLinePoint& point, double gX[7], double gY[7]) const;
    void AddSegments(CDewarpLineSet& set, bool vertical, int& k);

    CDewarpLineSet setA;
    CDewarpLineSet setB;
    CDewarpModel model;
    CFixedSizeVector residuals;
    CFixedSizeMatrix jacobian;
};

} // namespace Image
