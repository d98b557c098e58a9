// Parameters of the mirroring: the direction, 0 left to right (the default), 1 top to bottom.
#pragma once
#include "imirrorparams.h"

namespace Image {

class CMirrorParams : public IMirrorParams {
public:
    int GetDirection() const override { return direction; }
    void SetDirection(int value) override { direction = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int direction = 0;
};

} // namespace Image
