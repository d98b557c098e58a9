// Parameters of the stroke expansion and contraction: distance 1, runs one by one; one archive form for both.
#pragma once
#include "irlestrokesparams.h"

namespace Image {

template <class TInterface> class CRLEStrokesDistanceParams : public TInterface {
public:
    int GetDistance() const override { return distance; }
    void SetDistance(int value) override { distance = value; }
    bool GetKeepTopology() const override { return keepTopology; }
    void SetKeepTopology(bool value) override { keepTopology = value; }
    void Serialize(LObj::CArchive& archive) override;

private:
    int distance = 1;
    bool keepTopology = false;
};

class CRLEStrokesExpansionParams : public CRLEStrokesDistanceParams<IRLEStrokesExpansionParams> {};
class CRLEStrokesContractionParams : public CRLEStrokesDistanceParams<IRLEStrokesContractionParams> {};

} // namespace Image
