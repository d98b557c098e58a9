// Parameters of the halving: the least black count of a 2 x 2 block, 2 by default.
#pragma once
#include "iscaledowntwiceparams.h"

namespace Image {

class CScaleDownTwiceParams : public IScaleDownTwiceParams {
public:
    int GetMinBlackCount() const override { return minBlackCount; }
    void SetMinBlackCount(int count) override { minBlackCount = count; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int minBlackCount = 2;
};

} // namespace Image
