// The loader scope and the registry list of the loader and host tests.
#include "frame_support.h"
#include <algorithm>
#include <loamobj/test_hooks.h>

namespace FrameTest {

// Position matters as much as content: the load test wants the registered names at rising
// positions, and the help test compares the host's rows with this list index by index. A new row
// belongs where the module registers it, not at the end or in alphabetical order.
const std::vector<std::wstring>& RegistryNames()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference and its iterators. Names are compared letter by letter, so each must be spelled
    // exactly as it is registered.
    static const std::vector<std::wstring> names = {
        L"Image.AdaptedBinarizationParams",
        L"Image.IAdditiveGaussNoiseParams",
        L"Image.AutoContrastParams",
        L"Image.AutoContrastTransformer",
        L"Image.AutoLevelsParamsCreator",
        L"Image.AutoLevelsTransformer",
        L"Image.AutoLevelsTransformerParamsClass",
        L"Image.AveragingParams",
        L"Image.AveragingTransformer",
        L"Image.AdaptedBinarizer",
        L"Image.FastBinarizer",
        L"Image.BrightnessContrastCorrectionParams",
        L"Image.BrightnessContrastCorrectionTransformer",
        L"Image.BrightnessContrastParamsCreator",
        L"Image.BWImageTransposingTransformer",
        L"Image.BWPixelReplacementParams",
        L"Image.BWPixelReplacementTransformer",
        L"Image.CannyEdgeDetectionParams",
        L"Image.CannyEdgeDetector",
        L"Image.ChineeseMatrixTransformer",
        L"Image.ChineeseMatrixTransformerParams",
        L"Image.Colorclusterizator",
        L"Image.ColorClusterizationParams",
        L"Image.ColorFiltrationParams",
        L"Image.ColorFiltrationTransformer",
        L"Image.ColorityConversionParams",
        L"Image.ColorityConversionToGrayTransformer",
        L"Image.ColorityConversionToRGBTransformer",
        L"Image.ColorityConversionToRLETransformer",
        L"Image.ColorSupressionTransformer",
        L"Image.ColorSupressionParams",
        L"Image.CutParams",
        L"Image.CutTransformer",
        L"Image.DenoiseFilterParams",
        L"Image.DenoiseMeasureModule",
        L"Image.DenoiseMeasureParams",
        L"Image.DenoiseParamsCreator",
        L"Image.DenoiseProfileChannel",
        L"Image.DenoiseProfile",
        L"Image.DenoiseTransformer",
        L"Image.DitheringBinarizationParams",
        L"Image.DitheringBinarizer",
        L"Image.DoublePageSplit",
        L"Image.DoublePageSplitParamsClass",
        L"Image.DoublePageSplitResult",
        L"Image.DoublePageSplitTestTransformer",
        L"Image.DownscaleTwiceWithSmoothingTransformer",
        L"Image.DewarpTransformer",
        L"Image.FastHoughTransformerTransformer",
        L"Image.FastMedianTransformer",
        L"Image.FastMedianTransformerParams",
        L"Image.GaborFilteringParams",
        L"Image.GaborFilteringTransformer",
        L"Image.GarbageRemovalParams",
        L"Image.GarbageRemovalTransformer",
        L"Image.GaussSmoothingIntegerCalculationsTransformer",
        L"Image.GaussSmoothingParams",
        L"Image.GaussSmoothingTransformer",
        L"Image.FrequencyParamsCreator",
        L"Image.FrequencyTransformer",
        L"Image.FrequencyTransformerParams",
        L"Image.GrayMorphologyParams",
        L"Image.GrayMorphologyTransformer",
        L"Image.IdBinarizer",
        L"Image.ImagePreprocessor",
        L"Image.ImagePreprocessorParams",
        L"Image.HistogramEqualizationTransformer",
        L"Image.GradientMagnitudeCalculator",
        L"Image.InversionParams",
        L"Image.InversionTransformer",
        L"Image.IsolatedPointsFilter",
        L"Image.IsolatedPointsRemovalParams",
        L"Image.LevelsAdjustmentParams",
        L"Image.LevelsAdjustmentTransformer",
        L"Image.LocalContrastTransformer",
        L"Image.LocalContrastParams",
        L"Image.MirrorParams",
        L"Image.MirrorTransformer",
        L"Image.MorphologicalEdgeNoiseParams",
        L"Image.MorphologicalEdgeNoiseClass",
        L"Image.MorphologicalFilteringParams",
        L"Image.MorphologicalFilter",
        L"Image.OrentationCorrectionClass",
        L"Image.MultiscaleLocalContrastTransformer",
        L"Image.MultiscaleLocalContrastParams",
        L"Image.MultiscaleLocalContrastParamsCreator",
        L"Image.PaintingParams",
        L"Image.PaintingTransformer",
        L"Image.PerspectiveFixer",
        L"Image.PerspectiveRemovalParams",
        L"Image.PerspectiveRemovalTransformer",
        L"Image.PimplesFiltrationTransformer",
        L"Image.PixelUpscaler",
        L"Image.PixelUpscalerParams",
        L"Image.ProjectiveTransformation",
        L"Image.ProjectiveTransformationParams",
        L"Image.ResolutionAdjustment",
        L"Image.ResolutionAdjustmentParams",
        L"Image.RLEStrokesContractionParams",
        L"Image.RLEStrokesContractionTransformer",
        L"Image.RLEStrokesExpansionParams",
        L"Image.RLEStrokesExpansionTransformer",
        L"Image.RLEStrokesFilter",
        L"Image.RLEStrokesFiltrationParams",
        L"Image.ScaleDownTwiceParams",
        L"Image.ScaleDownTwiceTransformer",
        L"Image.ShadowsHighlightsParams",
        L"Image.ShadowsHighlightsTransformer",
        L"Image.HalvardFrameRemover",
        L"Image.SigmaFilter",
        L"Image.SigmaFilterParams",
        L"Image.SkewParams",
        L"Image.SkewTransformer",
        L"Image.StretchTwiceTransformer",
        L"Image.TranspositionImageTransformer",
        L"Image.UnsharpMaskFilter",
        L"Image.UnsharpMaskParams",
        L"Image.Private.RQSImagePatchClassifier",
        L"Image.Private.RQSPatchFeaturesCalculator",
        L"Image.TesselPatternsManager",
        L"Image.RQSPreprocessingTransformerClass",
        L"Image.Private.RQSPreprocessor",
        L"Image.WatermarkRetrievalTransformer",
        L"Image.PorousWatermarkRetrievalTransformerClass",
        L"Image.ZeroCrossEdgeDetector",
        L"Image.ZeroCrossEdgeDetectorParams",
    };
    return names;
}

// These names share no ending that would tell them apart, so they are listed. The match is on the
// whole name: Image.DoublePageSplit is found, Image.DoublePageSplitTestTransformer is not.
bool IsFurtherObject(const std::wstring& name)
{
    // A new row that is neither a transformer nor named like parameters or a creator must be added
    // here. Otherwise KindOf calls it a transformer, and the load test fails when its object lacks
    // that interface.
    static const std::vector<std::wstring> objects = { L"Image.DenoiseMeasureModule", L"Image.DenoiseProfileChannel",
        L"Image.DenoiseProfile", L"Image.DoublePageSplit", L"Image.DoublePageSplitResult", L"Image.PerspectiveFixer",
        L"Image.Private.RQSImagePatchClassifier", L"Image.Private.RQSPatchFeaturesCalculator",
        L"Image.TesselPatternsManager", L"Image.Private.RQSPreprocessor" };
    return std::find(objects.begin(), objects.end(), name) != objects.end();
}

namespace {

bool EndsWith(const std::wstring& text, const std::wstring& suffix)
{
    // The length is tested first because the subtraction is unsigned: for a text shorter than the
    // suffix it would wrap round, and compare would throw. For Image.CutParams, 15 characters, and
    // Params, 6, the comparison starts at position 9.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// Decides from the name alone, without creating an object or asking whether the name is
// registered. The help test uses the result as an index into its kind words, so the order of the
// enumeration's values counts too.
TKind KindOf(const std::wstring& name)
{
    // Image.DenoiseParamsCreator ends here. The endings tested here and in the next step exclude
    // each other, so neither test can take a name from the other.
    if (EndsWith(name, L"ParamsCreator")) {
        return K_ParamsCreator;
    }
    // The longer ending is needed for names such as Image.DoublePageSplitParamsClass. Class alone
    // would be too wide: Image.RQSPreprocessingTransformerClass has to fall through to the
    // transformers.
    if (EndsWith(name, L"Params") || EndsWith(name, L"ParamsClass")) {
        return K_Params;
    }
    // Transformer is the remainder, so a name that is not in the registry at all also comes out as
    // one. Callers therefore pass registry names only.
    return IsFurtherObject(name) ? K_Object : K_Transformer;
}

// Walks the framework's names and looks each up in the list, not the other way round. The result
// thus keeps the framework's order and any repeats; walking the list would always give registry
// order and make the load test's order check pass by itself.
std::vector<LObj::CUnicodeString> RegisteredRegistryNames()
{
    const std::vector<std::wstring>& registry = RegistryNames();
    std::vector<LObj::CUnicodeString> names;
    for (const LObj::CUnicodeString& name : LObj::Test::GetRegisteredNames()) {
        if (std::find(registry.begin(), registry.end(), name.Str()) != registry.end()) {
            names.push_back(name);
        }
    }
    return names;
}

// The question must be asked in the initializer, before the body loads the module; afterwards the
// answer would be yes for every successful load.
CLoadedModule::CLoadedModule() : heldElsewhere(LObj::Test::IsLoaded(TestSupport::TesselModulePath()))
{
    // A failed load is not reported from here: the handle is then null, which is why tests check
    // Handle() before they go on.
    handle = LObj::LoadModule(TestSupport::TesselModulePath());
    // A snapshot taken straight after the load, which does not follow later changes. It can be
    // compared with the names of another load even after this one is undone.
    names = RegisteredRegistryNames();
}

CLoadedModule::~CLoadedModule()
{
    // Runs at the end of the scope, also when a failed ASSERT leaves the test early, and is called
    // whatever the load returned. Copying is deleted so that one load is not undone twice.
    LObj::UnloadModule(handle);
}

} // namespace FrameTest
