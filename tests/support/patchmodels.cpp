// Tiny patch classifiers and the temporary model root.
#include "patchmodels.h"
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <lml/test_hooks.h>
#include <loamobj/test_hooks.h>
#include "testarchives.h"
#include "testimages.h"

namespace TestSupport {

namespace {

// Builds patch classifiers with a fixed answer and writes serialized objects as the model file.
// MakeConstantClassifier joins a model from MakeConstantModel to a calculator that
// MakeFeaturesCalculator loads from bytes laid out by Append in memory order. CModelRoot redirects
// the shared-files root for its own lifetime, so it has to stay alive until the model has been
// read.
template <class T> void Append(std::vector<uint8_t>& bytes, const T& value)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

} // namespace

LObj::CPtr<Image::IRQSPatchFeaturesCalculator> MakeFeaturesCalculator(const CFeaturesSettings& settings)
{
    const auto calculator = Create<Image::IRQSPatchFeaturesCalculator>(L"Image.Private.RQSPatchFeaturesCalculator");
    // Order and widths are the archive's layout: a version byte, two int32_t, two doubles and an
    // int32_t, 1 + 8 + 16 + 4 = 29 bytes. A reordered or retyped field shifts what follows it.
    std::vector<uint8_t> bytes = { 0 };
    Append(bytes, int32_t{ settings.MaxStrokeLength });
    Append(bytes, int32_t{ settings.PatchSize });
    Append(bytes, settings.Offset);
    Append(bytes, settings.MinBlackPart);
    Append(bytes, int32_t{ settings.BinarizationThreshold });
    DeserializeBytes(calculator.Ptr(), bytes);
    return calculator;
}

LObj::CPtr<LML::IModel> MakeConstantModel(double bias0, double bias1, int featureCount)
{
    const auto setup = Create<LML::ILinearSoftmaxModelSetup>(L"LML.LinearSoftmaxModel");
    setup->SetShape(2, featureCount);
    setup->SetBias(0, bias0);
    setup->SetBias(1, bias1);
    return LObj::CPtr<LML::IModel>(dynamic_cast<LML::IModel*>(setup.Ptr()));
}

LObj::CPtr<Image::IRQSImagePatchClassifier> MakeConstantClassifier(double bias0, double bias1, double threshold0,
    double threshold1, const CFeaturesSettings& settings)
{
    const auto classifier = Create<Image::IRQSImagePatchClassifier>(L"Image.Private.RQSImagePatchClassifier");
    // Model and calculator must agree on the feature count, so both take it from the same
    // settings: a MaxStrokeLength of 16 gives 64.
    classifier->SetModel(MakeConstantModel(bias0, bias1, 4 * settings.MaxStrokeLength).Ptr());
    classifier->SetFeaturesCalculator(MakeFeaturesCalculator(settings).Ptr());
    const double thresholds[2] = { threshold0, threshold1 };
    classifier->SetThresholds(thresholds);
    return classifier;
}

CModelRoot::CModelRoot()
{
    // mkdtemp overwrites the X's in place, so this has to be a writable array.
    char name[] = "/tmp/tesselmodelsXXXXXX";
    if (mkdtemp(name) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    root = name;
    mkdir((root + "/Image.Patterns").c_str(), 0700);
    LObj::Test::SetSharedFilesRoot(LObj::CUnicodeString::FromUtf8(root));
    // Emptied after the root has moved, so that no model cached under the previous root answers.
    LML::Test::ClearAllCaches();
}

CModelRoot::~CModelRoot()
{
    LObj::Test::ClearSharedFilesRoot();
    LML::Test::ClearAllCaches();
    // rmdir takes only empty folders, hence the order: file, subfolder, root.
    std::remove(ModelPath().c_str());
    rmdir((root + "/Image.Patterns").c_str());
    rmdir(root.c_str());
}

std::string CModelRoot::ModelPath() const
{
    return root + "/Image.Patterns/RQSPreprocessing.imodel";
}

void CModelRoot::WriteModel(const LObj::IObject* object) const
{
    WriteModelBytes(StoreObject(object));
}

void CModelRoot::WriteModelBytes(const std::vector<uint8_t>& bytes) const
{
    FILE* file = std::fopen(ModelPath().c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + ModelPath());
    }
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
}

} // namespace TestSupport
