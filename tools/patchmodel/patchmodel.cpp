// Trains the preprocessing classifier's two-class linear softmax model on synthetic patches and writes the whole
// classifier (model, features calculator, thresholds) as one archived object; or checks a model file.
//   patchmodel --features INI --out MODEL   train on seed 1 and write MODEL (the same bytes every run)
//   patchmodel --check MODEL                per-class accuracy of whole images on a fresh seed; 1 below 95 %
// The features come from the module's own calculator, created by name and set from the INI file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <gesso/gesso.h>
#include <lml/lml.h>
#include <loamobj/loamobj.h>
#include "irqsimagepatchclassifier.h"
#include "samples.h"
#include "toolset/objectmodel.h"

namespace {

// The generators derive their own seeds from these. For text that is seed * 7919 + 2 * index + 1,
// so training covers 7920 to 8014 and checking 15839 to 15917, and no page is used for both.
const unsigned trainingSeed = 1;
const unsigned checkSeed = 2;
const int trainingImages = 48; // per class
const int checkImages = 40;    // per class
// The step count, rate and decay all shape the weights, so changing one changes the model that is
// written.
const int steps = 1500;
const double learningRate = 4.0;
const double weightDecay = 1e-4;
// Applied to each class separately: of 40 images, 38 right is exactly 0.95 and passes, while 37
// fails.
const double passingAccuracy = 0.95;

LObj::CPtr<Image::IImage> ToImage(const PatchModel::CSample& sample)
{
    const auto services = Image::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<Image::IImage> image = services->CreateWritableGrayImage(sample.Width, sample.Height, 300, 4);
    // The cast below yields a plain pointer into this object, so the object has to stay held until
    // the last row is written.
    const LObj::CPtr<LObj::IObject> object = image->GetWriter();
    Image::IGrayImageWriter* writer = dynamic_cast<Image::IGrayImageWriter*>(object.Ptr());
    for (int y = 0; y < sample.Height; ++y) {
        // The sample's rows are packed without gaps. Copying them one at a time makes no
        // assumption about how the image spaces its own rows.
        std::memcpy(writer->GetLineBuffer(y), sample.Ink.data() + static_cast<size_t>(y) * sample.Width, sample.Width);
        writer->ReleaseLine(y);
    }
    return image;
}

// Fixes the numbering that the rest relies on: 1 is text and 0 is photo, in the training labels,
// in the model's outputs and in the names that Check prints.
PatchModel::CSample Sample(int imageClass, unsigned seed, int index)
{
    return imageClass == 1 ? PatchModel::MakeTextSample(seed, index) : PatchModel::MakePhotoSample(seed, index);
}

// One patch, labelled with the class of the whole image it came from.
struct CExample {
    std::vector<double> Features;
    int Class;
};

// Logistic regression on the class-1 score z1 - z0, each class weighing half of the loss, by full-batch gradient
// descent in a fixed order: the same weights every run.
void Train(const std::vector<CExample>& examples, int featureCount, std::vector<double>& w, double& b)
{
    // From zero weights every example starts at p = 0.5. What the caller had in w and b is
    // discarded.
    w.assign(static_cast<size_t>(featureCount), 0.0);
    b = 0.0;
    int counts[2] = { 0, 0 };
    for (const CExample& e : examples) {
        ++counts[e.Class];
    }
    std::vector<double> gradient(w.size());
    for (int step = 0; step < steps; ++step) {
        std::fill(gradient.begin(), gradient.end(), 0.0);
        double gradientB = 0.0;
        for (const CExample& e : examples) {
            double z = b;
            for (size_t i = 0; i < w.size(); ++i) {
                z += w[i] * e.Features[i];
            }
            // For a very negative z the exponential becomes infinite and p becomes 0, not NaN.
            const double p = 1.0 / (1.0 + std::exp(-z));
            // The derivative of the loss by z, with the class weight included. With 100 photo
            // patches and 300 text patches, each photo patch weighs 1/200 and each text patch
            // 1/600, so each class adds up to one half. The count cannot be 0 here, as the example
            // itself was counted.
            const double g = (p - e.Class) / (2.0 * counts[e.Class]);
            for (size_t i = 0; i < w.size(); ++i) {
                gradient[i] += g * e.Features[i];
            }
            gradientB += g;
        }
        // Weights move only after all examples have been summed, so every gradient in a step uses
        // the same weights. The decay pulls on the weights alone; the bias is left free.
        for (size_t i = 0; i < w.size(); ++i) {
            w[i] -= learningRate * (gradient[i] + weightDecay * w[i]);
        }
        b -= learningRate * gradientB;
    }
}

int TrainAndWrite(const std::string& iniPath, const std::string& outPath)
{
    const auto calculator = Image::CreateObject<Image::IRQSPatchFeaturesCalculator>(L"Image.Private.RQSPatchFeaturesCalculator");
    calculator->LoadFromIniFile(LObj::CUnicodeString::FromUtf8(iniPath));
    // Read after the INI file is loaded, since the calculator gets its settings there. This count
    // sizes both the examples and the model.
    const int featureCount = calculator->GetFeatureCount();
    std::vector<CExample> examples;
    for (int imageClass = 0; imageClass < 2; ++imageClass) {
        for (int index = 0; index < trainingImages; ++index) {
            LObj::CArray<Image::CPatchFeatures> patches;
            // The temporary image lives until the end of this statement, so the patches are used
            // afterwards without it.
            calculator->CalculateFeatures(ToImage(Sample(imageClass, trainingSeed, index)).Ptr(), patches);
            for (const Image::CPatchFeatures& patch : patches) {
                CExample example { std::vector<double>(static_cast<size_t>(featureCount)), imageClass };
                for (int i = 0; i < featureCount; ++i) {
                    example.Features[static_cast<size_t>(i)] = patch.Features.GetAt(i);
                }
                examples.push_back(std::move(example));
            }
        }
    }
    std::vector<double> w;
    double b = 0.0;
    Train(examples, featureCount, w, b);

    // The softmax of (z0, z1) = (-s/2, s/2) is the logistic of s.
    const auto model = Image::CreateObject<LML::ILinearSoftmaxModelSetup>(L"LML.LinearSoftmaxModel");
    model->SetShape(2, featureCount);
    for (int i = 0; i < featureCount; ++i) {
        // Splitting the score evenly keeps z1 - z0 = s. For s = 2 the outputs are -1 and 1, and
        // their softmax gives class 1 about 0.881, the same as 1 / (1 + exp(-2)).
        model->SetWeight(0, i, -w[static_cast<size_t>(i)] / 2);
        model->SetWeight(1, i, w[static_cast<size_t>(i)] / 2);
    }
    model->SetBias(0, -b / 2);
    model->SetBias(1, b / 2);
    const auto classifier = Image::CreateObject<Image::IRQSImagePatchClassifier>(L"Image.Private.RQSImagePatchClassifier");
    // The set-up interface and LML::IModel are two faces of one object, hence the cast across.
    classifier->SetModel(dynamic_cast<LML::IModel*>(model.Ptr()));
    classifier->SetFeaturesCalculator(calculator.Ptr());
    // The heavier class must hold more than half of the patch area.
    const double thresholds[2] = { 0.5, 0.5 };
    classifier->SetThresholds(thresholds);

    // The file is opened only once training is done, so an error in the INI file or the features
    // leaves an existing model untouched.
    LObj::CBaseFile file;
    if (!file.Open(LObj::CUnicodeString::FromUtf8(outPath), LObj::CBaseFile::OM_WriteCreate)) {
        std::fprintf(stderr, "patchmodel: cannot write %s\n", outPath.c_str());
        return 1;
    }
    {
        // The inner scope ends the archive before the file is closed, so anything its destructor
        // still has to do finds the file open.
        LObj::CArchive archive(file, LObj::CArchive::D_Store);
        archive.WriteObject(classifier.Ptr());
    }
    file.Close();
    std::printf("patchmodel: %zu patches, %d features, written to %s\n", examples.size(), featureCount, outPath.c_str());
    return 0;
}

int Check(const std::string& modelPath)
{
    LObj::CBaseFile file;
    if (!file.Open(LObj::CUnicodeString::FromUtf8(modelPath), LObj::CBaseFile::OM_Read)) {
        std::fprintf(stderr, "patchmodel: cannot read %s\n", modelPath.c_str());
        return 1;
    }
    LObj::CPtr<LObj::IObject> object;
    {
        LObj::CArchive archive(file, LObj::CArchive::D_Load);
        object = archive.ReadObject();
    }
    // The cast gives null both for an empty result and for an object of another class, so one test
    // covers both.
    const auto* classifier = dynamic_cast<const Image::IRQSImagePatchClassifier*>(object.Ptr());
    if (classifier == nullptr) {
        std::fprintf(stderr, "patchmodel: %s holds no patch classifier\n", modelPath.c_str());
        return 1;
    }
    static const char* names[2] = { "photo (class 0)", "text (class 1)" };
    int status = 0;
    for (int imageClass = 0; imageClass < 2; ++imageClass) {
        int right = 0;
        for (int index = 0; index < checkImages; ++index) {
            right += classifier->Classify(ToImage(Sample(imageClass, checkSeed, index)).Ptr()) == imageClass ? 1 : 0;
        }
        // Without the cast, integer division would give 0 for anything short of a perfect score.
        const double accuracy = static_cast<double>(right) / checkImages;
        std::printf("%-16s %d of %d right, %.1f %%\n", names[imageClass], right, checkImages, 100 * accuracy);
        // Once a class has failed, the status stays 1, but the loop goes on so that both classes
        // are printed.
        status = accuracy >= passingAccuracy ? status : 1;
    }
    return status;
}

int Usage()
{
    std::fprintf(stderr, "usage: patchmodel --features INI --out MODEL | patchmodel --check MODEL\n");
    // Differs from the 1 returned for a failed run or check, so a script can tell a wrong call
    // apart.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Options are matched by position, so --out before --features is rejected.
    const bool train = args.size() == 4 && args[0] == "--features" && args[2] == "--out";
    const bool check = args.size() == 2 && args[0] == "--check";
    if (!train && !check) {
        return Usage();
    }
    // The libraries are looked up beside the program, whatever the working directory is.
    const LObj::CUnicodeString folder =
        LObj::FileSystem::GetDrivePath(LObj::FileSystem::GetModuleFileNameW(GetModuleHandleW(nullptr)));
    // The core goes first, and the module is tried only if that succeeded. Both must be in place
    // before any object is created by name.
    const HINSTANCE imageCore = LObj::LoadModule(folder + L"libgesso.so");
    const HINSTANCE module = imageCore == nullptr ? nullptr : LObj::LoadModule(folder + L"libtessel.so");
    if (module == nullptr) {
        std::fprintf(stderr, "patchmodel: cannot load the image core and the module from %s\n", folder.ToUtf8().c_str());
        return 1;
    }
    int status = 0;
    // Objects from the libraries are held by locals of the two functions, so they are released on
    // return or while an exception unwinds, before the unloading below. An object kept in this
    // function past that point would be destroyed by code no longer loaded.
    try {
        status = train ? TrainAndWrite(args[1], args[3]) : Check(args[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "patchmodel: %s\n", error.what());
        status = 1;
    }
    // Unloaded in the reverse of the loading order.
    LObj::UnloadModule(module);
    LObj::UnloadModule(imageCore);
    return status;
}
