// Tiny patch classifiers for the model cache's tests: constant two-class models (zero weights, chosen biases:
// (0, ln 3) gives p = (0.25, 0.75) on every patch) over a features calculator, written as the model file into a
// temporary shared-files root that the root's object sets and clears again.
#pragma once
#include <string>
#include <vector>
#include <loamobj/loamobj.h>
#include "irqsimagepatchclassifier.h"

namespace TestSupport {

struct CFeaturesSettings {
    int MaxStrokeLength = 16;
    int PatchSize = 64;
    double Offset = 0.05;
    double MinBlackPart = 0.02;
    int BinarizationThreshold = 128;
};

// A calculator loaded from a version-0 archive of the five fields, unchecked as an archive is.
LObj::CPtr<Image::IRQSPatchFeaturesCalculator> MakeFeaturesCalculator(const CFeaturesSettings& settings = {});
// "LML.LinearSoftmaxModel" of 2 classes and the given features (0: 4 * the calculator's MaxStrokeLength), zero
// weights and the two biases.
LObj::CPtr<LML::IModel> MakeConstantModel(double bias0, double bias1, int featureCount);
// A classifier of a constant model over a calculator of the settings, with the thresholds.
LObj::CPtr<Image::IRQSImagePatchClassifier> MakeConstantClassifier(double bias0, double bias1,
    double threshold0 = 0.0, double threshold1 = 0.0, const CFeaturesSettings& settings = {});

// A temporary folder made the shared-files root with the model caches emptied; at the end the folder removed,
// the root back to its default and the caches emptied again.
class CModelRoot {
public:
    CModelRoot();
    ~CModelRoot();
    CModelRoot(const CModelRoot&) = delete;
    CModelRoot& operator=(const CModelRoot&) = delete;

    // <root>/Image.Patterns/RQSPreprocessing.imodel
    std::string ModelPath() const;
    // The object archived as the model file, or the file's bytes as given.
    void WriteModel(const LObj::IObject* object) const;
    void WriteModelBytes(const std::vector<uint8_t>& bytes) const;

private:
    std::string root;
};

} // namespace TestSupport
