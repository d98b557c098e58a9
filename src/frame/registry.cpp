// The module's static part, in load order: the registrations (registry order; the image preprocessor's with the
// photo settings before it), the resource module, the framework version check, the rational constants and the
// error objects. Unload runs it in reverse.
// Every static object of the frame lives in this one file, so the order is fixed by the lines below.
#include <typeinfo>
#include <loamobj/loamobj.h>
#include "toolset/moduleconstants.h"
#include "moduleinstance.h"
#include "page/dewarpmatrices.h"
#include "page/tesselpatternsmanager.h"
#include "tone/photosettings.h"

// The registry: one line per registered class, in registration order.
//   ROW(name, class)            a class that exists: registered at load, withdrawn at unload;
//   ROW(name, class, sentence)  a transformer's row, with what it makes of each colority;
//   PENDING(name)               a name without a class: the row keeps its place in the order and registers nothing.
// A class file ends with TESSEL_REGISTERED_CLASS(CClass) (frame/registration.h), and its row names the class.
// A transformer's sentence is what `tessel help` and `tessel list` show, and a test holds the transformer to it on
// tiny bitonal, gray and RGB images with its own fresh parameters. It is clauses joined by "; " and ends with a full
// stop; each colority is named in exactly one clause (bitonal, gray, RGB, listed as "Bitonal, gray and RGB"), and
// a clause says of them one of
//   keep their colority SIZE     become bitonal|gray|RGB SIZE     are refused     are returned as they are
// (of one colority: keeps its colority, becomes, is refused, is returned as it is), SIZE being "at the same
// size", "with width and height swapped", "at half the size", "at twice the size" or "at a size the parameters
// set". For example: "Gray and RGB become bitonal at the same size; bitonal is refused." No quotes or
// parentheses inside; a long row continues on the next line after the class.
#define TESSEL_REGISTRY_ROWS(ROW, PENDING) \
    ROW(L"Image.AdaptedBinarizationParams", CAdaptedBinarizationParams) \
    ROW(L"Image.IAdditiveGaussNoiseParams", CAdditiveGaussNoiseParams) \
    ROW(L"Image.AutoContrastParams", CAutoContrastParams) \
    ROW(L"Image.AutoContrastTransformer", CAutoContrastTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.AutoLevelsParamsCreator", CAutoLevelsParamsCreator) \
    ROW(L"Image.AutoLevelsTransformer", CAutoLevelsTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.AutoLevelsTransformerParamsClass", CAutoLevelsTransformerParams) \
    ROW(L"Image.AveragingParams", CAveragingParams) \
    ROW(L"Image.AveragingTransformer", CAveragingTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.AdaptedBinarizer", CBinarizationAdapted, \
        "Bitonal is returned as it is; gray and RGB become bitonal at the same size.") \
    ROW(L"Image.FastBinarizer", CBinarizationFast, \
        "Bitonal is returned as it is; gray and RGB become bitonal at the same size.") \
    ROW(L"Image.BrightnessContrastCorrectionParams", CBrightnessContrastCorrectionParams) \
    ROW(L"Image.BrightnessContrastCorrectionTransformer", CBrightnessContrastCorrectionTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.BrightnessContrastParamsCreator", CBrightnessContrastParamsCreator) \
    ROW(L"Image.BWImageTransposingTransformer", CBWImageTransposingTransformer, \
        "Bitonal keeps its colority with width and height swapped; gray and RGB are returned as they are.") \
    ROW(L"Image.BWPixelReplacementParams", CBWPixelReplacementParams) \
    ROW(L"Image.BWPixelReplacementTransformer", CBWPixelReplacementTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.CannyEdgeDetectionParams", CCannyEdgeDetectionParams) \
    ROW(L"Image.CannyEdgeDetector", CCannyEdgeDetector, \
        "Bitonal keeps its colority at the same size; gray and RGB become bitonal at the same size.") \
    ROW(L"Image.ChineeseMatrixTransformer", CChineeseMatrixTransformer, \
        "Bitonal and gray are refused; RGB keeps its colority at the same size.") \
    ROW(L"Image.ChineeseMatrixTransformerParams", CChineeseMatrixTransformerParams) \
    ROW(L"Image.Colorclusterizator", CColorClusterizator, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.ColorClusterizationParams", CColorClusterizationParams) \
    ROW(L"Image.ColorFiltrationParams", CColorFiltrationParams) \
    ROW(L"Image.ColorFiltrationTransformer", CColorFiltrationTransformer, \
        "Bitonal and gray are returned as they are; RGB keeps its colority at the same size.") \
    ROW(L"Image.ColorityConversionParams", CColorityConversionParams) \
    ROW(L"Image.ColorityConversionToGrayTransformer", CColorityConverterToGray, \
        "Bitonal and RGB become gray at the same size; gray is returned as it is.") \
    ROW(L"Image.ColorityConversionToRGBTransformer", CColorityConverterToRGB, \
        "Bitonal and gray become RGB at the same size; RGB is returned as it is.") \
    ROW(L"Image.ColorityConversionToRLETransformer", CColorityConverterToRLE, \
        "Bitonal is returned as it is; gray and RGB become bitonal at the same size.") \
    ROW(L"Image.ColorSupressionTransformer", CColorSuppressFilter, \
        "Bitonal and gray are returned as they are; RGB keeps its colority at the same size.") \
    ROW(L"Image.ColorSupressionParams", CColorSupressionParams) \
    ROW(L"Image.CutParams", CCutParams) \
    ROW(L"Image.CutTransformer", CCutTransformer, "Bitonal, gray and RGB keep their colority at the same size.") \
    ROW(L"Image.DenoiseFilterParams", CDenoiseParams) \
    ROW(L"Image.DenoiseMeasureModule", CDenoiseMeasureModule) \
    ROW(L"Image.DenoiseMeasureParams", CDenoiseMeasureParams) \
    ROW(L"Image.DenoiseParamsCreator", CDenoiseParamsCreator) \
    ROW(L"Image.DenoiseProfileChannel", CDenoiseProfileChannel) \
    ROW(L"Image.DenoiseProfile", CDenoiseProfile) \
    ROW(L"Image.DenoiseTransformer", CDenoiseTransformer, \
        "Bitonal and gray are returned as they are; RGB keeps its colority at the same size.") \
    ROW(L"Image.DitheringBinarizationParams", CDitheringBinarizationParams) \
    ROW(L"Image.DitheringBinarizer", CDitheringBinarizer, \
        "Bitonal is returned as it is; gray and RGB become bitonal at the same size.") \
    ROW(L"Image.DoublePageSplit", CDoublePageSplit) \
    ROW(L"Image.DoublePageSplitParamsClass", CDoublePageSplitParams) \
    ROW(L"Image.DoublePageSplitResult", CDoublePageSplitResult) \
    ROW(L"Image.DoublePageSplitTestTransformer", CDoublePageSplitTestTransformer, \
        "Bitonal and gray are returned as they are; RGB becomes gray at a size the parameters set.") \
    ROW(L"Image.DownscaleTwiceWithSmoothingTransformer", CDownscaleTwiceWithSmoothingTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at half the size.") \
    ROW(L"Image.DewarpTransformer", CDewarpTransformer, "Bitonal, gray and RGB are returned as they are.") \
    ROW(L"Image.FastHoughTransformerTransformer", CFastHoughTransformer, \
        "Gray keeps its colority at a size the parameters set; bitonal and RGB are refused.") \
    ROW(L"Image.FastMedianTransformer", CFastMedianImageTransformer, \
        "Gray keeps its colority at the same size; bitonal and RGB are refused.") \
    ROW(L"Image.FastMedianTransformerParams", CFastMedianTransformerParams) \
    ROW(L"Image.GaborFilteringParams", CGaborFilteringParams) \
    ROW(L"Image.GaborFilteringTransformer", CGaborFilteringTransformer, \
        "Bitonal is returned as it is; gray keeps its colority at the same size; RGB is refused.") \
    ROW(L"Image.GarbageRemovalParams", CGarbageRemovalParams) \
    ROW(L"Image.GarbageRemovalTransformer", CGarbageRemovalTransformer, \
        "Bitonal keeps its colority at the same size; gray and RGB are refused.") \
    ROW(L"Image.GaussSmoothingIntegerCalculationsTransformer", CGaussSmoothingIntegerCalculationsTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.GaussSmoothingParams", CGaussSmoothingParams) \
    ROW(L"Image.GaussSmoothingTransformer", CGaussSmoothingTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.FrequencyParamsCreator", CFrequencyParamsCreator) \
    ROW(L"Image.FrequencyTransformer", CFrequencyTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.FrequencyTransformerParams", CFrequencyTransformerParams) \
    ROW(L"Image.GrayMorphologyParams", CGrayMorphologyParams) \
    ROW(L"Image.GrayMorphologyTransformer", CGrayMorphologyTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.IdBinarizer", CIdBinarizer, \
        "Bitonal is returned as it is; gray and RGB become bitonal at the same size.") \
    ROW(L"Image.ImagePreprocessor", CImagePreprocessor, \
        "Bitonal, gray and RGB are returned as they are.") \
    ROW(L"Image.ImagePreprocessorParams", CImagePreprocessorParams) \
    ROW(L"Image.HistogramEqualizationTransformer", CEqualizeHistogramTransformer, \
        "Bitonal is refused; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.GradientMagnitudeCalculator", CGradientMagnitudeCalculator, \
        "Bitonal and RGB become gray at the same size; gray keeps its colority at the same size.") \
    ROW(L"Image.InversionParams", CInversionParams) \
    ROW(L"Image.InversionTransformer", CInversionTransformer, \
        "Bitonal, gray and RGB keep their colority at the same size.") \
    ROW(L"Image.IsolatedPointsFilter", CIsolatedPointsFilter, \
        "Bitonal keeps its colority at the same size; gray and RGB are returned as they are.") \
    ROW(L"Image.IsolatedPointsRemovalParams", CIsolatedPointsRemovalParams) \
    ROW(L"Image.LevelsAdjustmentParams", CLevelsAdjustmentParams) \
    ROW(L"Image.LevelsAdjustmentTransformer", CLevelsAdjustmentTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.LocalContrastTransformer", CLocalContrastTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.LocalContrastParams", CLocalContrastParams) \
    ROW(L"Image.MirrorParams", CMirrorParams) \
    ROW(L"Image.MirrorTransformer", CMirrorTransformer, "Bitonal, gray and RGB keep their colority at the same size.") \
    ROW(L"Image.MorphologicalEdgeNoiseParams", CMorphologicalEdgeNoiseParams) \
    ROW(L"Image.MorphologicalEdgeNoiseClass", CMorphologicalEdgeNoiseTransformer, \
        "Bitonal keeps its colority at the same size; gray and RGB are returned as they are.") \
    ROW(L"Image.MorphologicalFilteringParams", CMorphologicalFilteringParams) \
    ROW(L"Image.MorphologicalFilter", CMorphologicalFiltrationTransformer, \
        "Bitonal keeps its colority at the same size; gray and RGB are returned as they are.") \
    ROW(L"Image.OrentationCorrectionClass", COrientationCorrector, \
        "Bitonal, gray and RGB are returned as they are.") \
    ROW(L"Image.MultiscaleLocalContrastTransformer", CMultiscaleLocalContrastTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.MultiscaleLocalContrastParams", CMultiscaleLocalContrastParams) \
    ROW(L"Image.MultiscaleLocalContrastParamsCreator", CMultiscaleLocalContrastParamsCreator) \
    ROW(L"Image.PaintingParams", CPaintingParams) \
    ROW(L"Image.PaintingTransformer", CPaintingTransformer, "Bitonal, gray and RGB keep their colority at the same size.") \
    ROW(L"Image.PerspectiveFixer", CPerspectiveFixer) \
    ROW(L"Image.PerspectiveRemovalParams", CPerspectiveRemovalParams) \
    ROW(L"Image.PerspectiveRemovalTransformer", CPerspectiveRemovalTransformer,                                     \
        "Bitonal, gray and RGB keep their colority at a size the parameters set.") \
    ROW(L"Image.PimplesFiltrationTransformer", CPimplesFiltrationTransformer, \
        "Bitonal keeps its colority at the same size; gray and RGB are returned as they are.") \
    ROW(L"Image.PixelUpscaler", CPixelUpscaler, \
        "Gray keeps its colority at twice the size; bitonal and RGB are refused.") \
    ROW(L"Image.PixelUpscalerParams", CPixelUpscalerParams) \
    ROW(L"Image.ProjectiveTransformation", CProjectiveTransformationImpl,                                           \
        "Bitonal, gray and RGB keep their colority at a size the parameters set.") \
    ROW(L"Image.ProjectiveTransformationParams", CProjectiveTransformationParams) \
    ROW(L"Image.ResolutionAdjustment", CResolutionAdjuster, \
        "Bitonal, gray and RGB keep their colority at a size the parameters set.") \
    ROW(L"Image.ResolutionAdjustmentParams", CResolutionAdjustmentParams) \
    ROW(L"Image.RLEStrokesContractionParams", CRLEStrokesContractionParams) \
    ROW(L"Image.RLEStrokesContractionTransformer", CRLEStrokesContractionTransformer, \
        "Bitonal keeps its colority at the same size; gray and RGB are returned as they are.") \
    ROW(L"Image.RLEStrokesExpansionParams", CRLEStrokesExpansionParams) \
    ROW(L"Image.RLEStrokesExpansionTransformer", CRLEStrokesExpansionTransformer, \
        "Bitonal keeps its colority at the same size; gray and RGB are returned as they are.") \
    ROW(L"Image.RLEStrokesFilter", CRLEStrokesFilter, \
        "Bitonal keeps its colority at the same size; gray and RGB are returned as they are.") \
    ROW(L"Image.RLEStrokesFiltrationParams", CRLEStrokesFiltrationParams) \
    ROW(L"Image.ScaleDownTwiceParams", CScaleDownTwiceParams) \
    ROW(L"Image.ScaleDownTwiceTransformer", CScaleDownTwiceTransformer, \
        "Bitonal, gray and RGB keep their colority at half the size.") \
    ROW(L"Image.ShadowsHighlightsParams", CShadowsHighlightsParams) \
    ROW(L"Image.ShadowsHighlightsTransformer", CShadowsHighlightsTransformer, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.HalvardFrameRemover", CHalvardFrameRemover, \
        "Bitonal, gray and RGB keep their colority at the same size.") \
    ROW(L"Image.SigmaFilter", CSigmaFilter, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.SigmaFilterParams", CSigmaFilterParams) \
    ROW(L"Image.SkewParams", CSkewParams) \
    ROW(L"Image.SkewTransformer", CSkewTransformer, \
        "Bitonal keeps its colority at a size the parameters set; gray and RGB are refused.") \
    ROW(L"Image.StretchTwiceTransformer", CStretchTwiceTransformer, \
        "Bitonal, gray and RGB keep their colority at twice the size.") \
    ROW(L"Image.TranspositionImageTransformer", CTranspositionImageTransformer, \
        "Bitonal, gray and RGB keep their colority with width and height swapped.") \
    ROW(L"Image.UnsharpMaskFilter", CUnsharpMaskFilter, \
        "Bitonal is returned as it is; gray and RGB keep their colority at the same size.") \
    ROW(L"Image.UnsharpMaskParams", CUnsharpMaskParams) \
    ROW(L"Image.Private.RQSImagePatchClassifier", CRQSImagePatchClassifier) \
    ROW(L"Image.Private.RQSPatchFeaturesCalculator", CRQSPatchFeaturesCalculator) \
    ROW(L"Image.TesselPatternsManager", CTesselPatternsManager) \
    ROW(L"Image.RQSPreprocessingTransformerClass", CRQSPreprocessingTransformer, \
        "Bitonal and RGB become gray at the same size; gray is returned as it is.") \
    ROW(L"Image.Private.RQSPreprocessor", CRQSPreprocessor) \
    ROW(L"Image.WatermarkRetrievalTransformer", CWatermarkRetrievalImageTransformer, \
        "Bitonal keeps its colority at a size the parameters set; gray and RGB become bitonal at a size the parameters set.") \
    ROW(L"Image.PorousWatermarkRetrievalTransformerClass", CPorousWatermarkRetrievalImageTransformer, \
        "Bitonal keeps its colority at a size the parameters set; gray and RGB become bitonal at a size the parameters set.") \
    ROW(L"Image.ZeroCrossEdgeDetector", CZeroCrossEdgeDetector, \
        "Gray becomes bitonal at the same size; bitonal and RGB are refused.") \
    ROW(L"Image.ZeroCrossEdgeDetectorParams", CZeroCrossEdgeDetectorParams) \


namespace Tessel {
namespace Registry {
// Expands one table of rows three times: into declarations of each class's create and type
// functions, into a list of names checked at compile time, and into static objects that register
// the classes. Those objects and the ones after them are built from top to bottom at load and
// destroyed from bottom to top at unload, so moving a definition changes both sequences. The
// construction falls between the raw hook's BeginStaticPart and the module entry's EndStaticPart.
// Other code reaches the shared constants, errors and holders through the accessor functions at
// the end, which return references into these statics.
#define TESSEL_DECLARE_ROW(name, cls, ...)                                                               \
    LObj::CPtr<LObj::IObject> Create_##cls();                                                            \
    const std::type_info& Type_##cls();
// A pending row has no class, so there is nothing to declare; a declaration here would need a
// class name that the row does not carry.
#define TESSEL_DECLARE_PENDING(name)
// The row of CCutParams, for instance, yields Create_CCutParams and Type_CCutParams. Their bodies
// come from TESSEL_REGISTERED_CLASS in the class's own file, so a row whose class file lacks that
// line compiles here and then fails at link time. The namespaces must match those in that macro
// for the same reason.
TESSEL_REGISTRY_ROWS(TESSEL_DECLARE_ROW, TESSEL_DECLARE_PENDING)
#undef TESSEL_DECLARE_ROW
#undef TESSEL_DECLARE_PENDING
} // namespace Registry
} // namespace Tessel

namespace {

// The table's shape is checked when it compiles: every name once, and the kinds the names give.
#define TESSEL_NAME_OF_ROW(name, cls, ...) name,
// Pending names enter the list too, so they count towards the row total and the kinds and may not
// repeat another name, although they register nothing.
#define TESSEL_NAME_OF_PENDING(name) name,
// The order is that of the table. The sentence of a transformer's row falls into the macro's
// variadic part and is dropped here.
constexpr const wchar_t* registryNames[] = { TESSEL_REGISTRY_ROWS(TESSEL_NAME_OF_ROW, TESSEL_NAME_OF_PENDING) };
#undef TESSEL_NAME_OF_ROW
#undef TESSEL_NAME_OF_PENDING
// Taken from the array's size, so it follows the table by itself; the number in the assertion
// below has to be changed by hand.
constexpr int registryRowCount = sizeof(registryNames) / sizeof(registryNames[0]);

// Names whose ending does not tell that they are neither parameters nor transformers. KindOf
// compares them in full, so a spelling that differs from the table's row makes that row count as a
// transformer, and the assertion on the kinds then fails to compile.
constexpr const wchar_t* furtherObjectNames[] = { L"Image.DenoiseMeasureModule", L"Image.DenoiseProfileChannel",
    L"Image.DenoiseProfile", L"Image.DoublePageSplit", L"Image.DoublePageSplitResult", L"Image.PerspectiveFixer",
    L"Image.Private.RQSImagePatchClassifier", L"Image.Private.RQSPatchFeaturesCalculator",
    L"Image.TesselPatternsManager", L"Image.Private.RQSPreprocessor" };

// Counts characters up to the terminating zero, which it leaves out. It is written out because the
// checks need a constant expression, and the standard does not declare std::wcslen constexpr. The
// string must be terminated and not null.
constexpr int Length(const wchar_t* s)
{
    int n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

// Case-sensitive comparison of two terminated strings. Besides the checks, it selects the row that
// carries the photo settings, so it must stay usable in a template argument.
constexpr bool Equal(const wchar_t* a, const wchar_t* b)
{
    int i = 0;
    // Testing only a for its end is enough: if b ends first, its zero differs from a's character
    // and the loop stops there, so neither string is read past its terminator.
    while (a[i] != 0 && a[i] == b[i]) {
        ++i;
    }
    // The loop stops at the first difference or at a shared end, and only the shared end gives
    // equality. With "Image.DenoiseProfile" and "Image.DenoiseProfileChannel" it stops at index
    // 20, where zero meets 'C', so a mere prefix is not a match.
    return a[i] == b[i];
}

// Compares the tail of s, as long as the suffix, with the suffix itself. An empty suffix would
// match every string.
constexpr bool EndsWith(const wchar_t* s, const wchar_t* suffix)
{
    const int n = Length(s);
    const int m = Length(suffix);
    // The length test must come first: with a suffix longer than s the pointer would lie before
    // the string, which a constant expression does not allow. For "Image.CutParams" and "Params"
    // the lengths are 15 and 6, so the comparison starts at index 9 and succeeds.
    return n >= m && Equal(s + n - m, suffix);
}

// The kinds serve the compile-time counts alone; registration treats the rows of every kind alike.
enum TKind { K_Transformer, K_Params, K_ParamsCreator, K_Object };

// Derives the kind from the registered name, not from the class, so renaming a row can change its
// kind. The tests run from name endings to the list of exceptions, and whatever is left over is
// taken for a transformer.
constexpr TKind KindOf(const wchar_t* name)
{
    if (EndsWith(name, L"ParamsCreator")) {
        return K_ParamsCreator;
    }
    // Two endings are in use: "Image.CutParams" has the first and
    // "Image.DoublePageSplitParamsClass" the second. A bare "Class" is not enough, so
    // "Image.MorphologicalEdgeNoiseClass" passes on and ends up a transformer.
    if (EndsWith(name, L"Params") || EndsWith(name, L"ParamsClass")) {
        return K_Params;
    }
    // A whole-name match is needed here, since "Image.DoublePageSplit" is an object while
    // "Image.DoublePageSplitTestTransformer", which begins the same way, is a transformer.
    for (const wchar_t* object : furtherObjectNames) {
        if (Equal(name, object)) {
            return K_Object;
        }
    }
    // The fallback also takes in names that do not say "Transformer", such as "Image.SigmaFilter"
    // or "Image.CannyEdgeDetector". A new object that is neither of these kinds must therefore be
    // added to furtherObjectNames, or it is counted here.
    return K_Transformer;
}

// Classifies the whole table anew for each call. As KindOf gives each name exactly one kind, the
// four counts always add up to the number of rows.
constexpr int CountKind(TKind kind)
{
    int count = 0;
    for (const wchar_t* name : registryNames) {
        count += KindOf(name) == kind ? 1 : 0;
    }
    return count;
}

// Compares every pair of names once, which is 126 * 125 / 2 = 7875 comparisons for the present
// table. The work grows with the square of the row count and is done by the compiler, whose limit
// on constant evaluation bounds it.
constexpr bool NamesAreUnique()
{
    for (int i = 0; i < registryRowCount; ++i) {
        // Starting after i keeps a name from being compared with itself, which would always report
        // a duplicate.
        for (int j = i + 1; j < registryRowCount; ++j) {
            if (Equal(registryNames[i], registryNames[j])) {
                return false;
            }
        }
    }
    return true;
}

// Adding or removing a row must be matched here and in the counts by kind. A new transformer with
// its own parameter class, for example, raises this to 128, the parameter classes to 48 and the
// transformers to 65.
static_assert(registryRowCount == 126, "the registry has 126 rows");
// This covers the registered names only. A class used in two rows under different names passes
// here, but then defines the same registration variable twice, which does not compile.
static_assert(NamesAreUnique(), "every registered name occurs once");
// Catches what the row total cannot: if the ending of one parameter name were misspelt, there
// would still be 126 rows, but 46 parameter classes and 65 transformers.
static_assert(CountKind(K_Params) == 47 && CountKind(K_ParamsCreator) == 5 && CountKind(K_Object) == 10
        && CountKind(K_Transformer) == 64,
    "47 parameter classes, 5 parameter creators, 10 further objects and 64 transformers");

// Registers one class at load and withdraws it at unload.
class CRegistration {
public:
    // The type reference is kept for the destructor. It refers to a typeid result, which lives
    // until the program ends, so it is still valid when the registrations are withdrawn at unload.
    CRegistration(const wchar_t* name, LObj::TCreateFunction create, const std::type_info& type) : type(type)
    {
        // A type identity that another module registered first stays that module's row: the framework refuses
        // ours, and withdrawing by type identity at our unload would take theirs away.
        LObj::CUnicodeString existing;
        // Must be asked before the registration below: once that has made the type known, the
        // lookup would find it in either case and could no longer tell whose row it is. The name
        // found is not used, only whether there was one.
        owned = !LObj::GetRegisteredName(type, existing);
        const LObj::CUnicodeString registeredName(name);
        // Called even when the type is already known, so the framework decides what becomes of the
        // second registration; owned affects the withdrawal only.
        LObj::RegisterCreateObjectFunction(create, type, registeredName);
    }
    ~CRegistration()
    {
        // Withdrawal goes by type and takes no name, so the flag is the one thing that
        // distinguishes this module's row from another's.
        if (owned) {
            LObj::UnregisterCreateObjectFunction(type);
        }
    }
    // A copy would withdraw the same type a second time when destroyed, so each registration stays
    // the single object that made it.
    CRegistration(const CRegistration&) = delete;
    CRegistration& operator=(const CRegistration&) = delete;

private:
    const std::type_info& type;
    // Fixed in the constructor and not changed afterwards, even if the other module withdraws its
    // row in the meantime.
    bool owned = false;
};

// The module stays a resource module of the framework while it is loaded.
class CResourceModule {
public:
    CResourceModule()
    {
        // The raw hook runs before the statics of default priority, so the handle it stored is
        // normally found here. Had nothing been stored, GetModuleInstance would supply the
        // executable's handle, and null remains only if that is missing too.
        const HINSTANCE instance = Image::GetModuleInstance();
        if (instance == nullptr) {
            LObj::GenerateInternalError("loamobjstatic", 50);
        }
        LObj::AddNotUnloadingResourceModule(instance);
    }
    ~CResourceModule()
    {
        // The stored handle is not cleared at unload, so this gives the same handle that the
        // constructor added, and the two framework calls stay a matching pair.
        const HINSTANCE instance = Image::GetModuleInstance();
        if (instance == nullptr) {
            LObj::GenerateInternalError("loamobjstatic", 50);
        }
        LObj::RemoveResourceModule(instance);
    }
    // A copy's destructor would remove the module from the list while the original still counts on
    // being there.
    CResourceModule(const CResourceModule&) = delete;
    CResourceModule& operator=(const CResourceModule&) = delete;
};

// The module is built against one framework version and refuses any other.
class CFrameworkVersionCheck {
public:
    CFrameworkVersionCheck()
    {
        // The comparison is for equality, so a newer framework is turned down just like an older
        // one. Moving to another framework version means changing this number together with the
        // build.
        if (LObj::GetLoamObjectsVersion() != 12014) {
            LObj::GenerateInternalError("loamobjstatic", 189);
        }
    }
};

// The image preprocessor's row brings the photo settings: built just before its registration, destroyed just
// after it is withdrawn.
struct CPhotoSettingsHolder {
    // A base class of its own rather than a member of the registration, because bases are built
    // before members: only so can the settings exist before the registration's constructor runs.
    const Image::CPhotoSettings PhotoSettings;
};
// The ordinary row is a registration and nothing more, so rows without photo settings carry no
// extra data.
template <bool WithPhotoSettings> struct CRowRegistration : CRegistration {
    using CRegistration::CRegistration;
};
// The order of the two bases matters: they are built from left to right and destroyed in reverse,
// so exchanging them would make the class available before its settings exist and destroy the
// settings before it is withdrawn. The inherited constructor passes its arguments to
// CRegistration, and the holder is default-constructed.
template <> struct CRowRegistration<true> : CPhotoSettingsHolder, CRegistration {
    using CRegistration::CRegistration;
};

// The name is compared at compile time, and the result picks the template. The cut parameters' row
// becomes registration_CCutParams of the plain kind, while the preprocessor's becomes
// registration_CImagePreprocessor with the settings inside. The name of the variable is formed
// from the class, and PhotoSettings() below depends on it.
#define TESSEL_REGISTER_ROW(name, cls, ...)                                                              \
    CRowRegistration<Equal(name, L"Image.ImagePreprocessor")> registration_##cls(                       \
        name, Tessel::Registry::Create_##cls, Tessel::Registry::Type_##cls());
// Nothing is built for a pending row, so giving it a class later inserts its registration at that
// place without moving the others.
#define TESSEL_REGISTER_PENDING(name)
// Each row becomes a static object, and within one file these are built in the order of their
// definitions. The order of the table is thus the order of registration, and sorting the rows
// differently would change it.
TESSEL_REGISTRY_ROWS(TESSEL_REGISTER_ROW, TESSEL_REGISTER_PENDING)
#undef TESSEL_REGISTER_ROW
#undef TESSEL_REGISTER_PENDING

// The dewarping model's constant matrices, built at load among the registrations' statics.
const Image::CDewarpMatrices dewarpMatrices;
// The model cache's one manager and its lock: the lock initialised here at load; at unload the manager released
// first, the lock deleted after.
Image::CPatternsManagerHolder patternsManagerHolder;

// Stands after the registrations and the manager's holder, so at unload the module leaves the
// framework's resource list before the manager is released and before the first class is
// withdrawn.
CResourceModule resourceModule;
// Runs at load after the classes are registered and the resource module is added, so these steps
// are already done when a wrong version is reported. It has no destructor and plays no part at
// unload.
CFrameworkVersionCheck frameworkVersionCheck;

// The unnamed namespace gives these objects internal linkage, so other files can reach them only
// through the accessors below.
const LObj::rational oneOver900(int64_t{ 1 }, int64_t{ 900 });
const LObj::rational oneOver3600(int64_t{ 1 }, int64_t{ 3600 });
const LObj::rational oneOver10000(int64_t{ 1 }, int64_t{ 10000 });

// The error objects are built last and destroyed first. The constructors and destructors of the
// statics above, including those of the registrations, must therefore not use them: they would
// meet an object not yet built or already gone.
const LObj::CError errUnsupportedImageFileFormat(L"ERR_IMAGE_UNSUPPORTED_IMAGE_FILE_FORMAT");
const LObj::CError errInvalidImageFile(L"ERR_IMAGE_INVALID_IMAGE_FILE");
const LObj::CError errBadParamCall(L"ERR_IMAGE_BAD_PARAM_CALL");
const LObj::CError errInvalidImageDocumentFile(L"ERR_IMAGE_INVALID_IMAGE_DOCUMENT_FILE");
const LObj::CError errSizeOfImageTooBig(L"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG");
const LObj::CError errComponentNotAvailable(L"ERR_IMAGE_COMPONENT_NOT_AVAILABLE");
const LObj::CError errMathLaSingularMatrix(L"ERR_IMAGE_MATH_LA_SINGULAR_MATRIX");

} // namespace

namespace Image {

// Returns the object itself, not a copy, so the reference is good only between this file's load
// and unload. A static object in another file must not call it while being built, since the order
// between files is not fixed at equal priority.
const LObj::rational& Rational1Over900() { return oneOver900; }
const LObj::rational& Rational1Over3600() { return oneOver3600; }
const LObj::rational& Rational1Over10000() { return oneOver10000; }
const LObj::CError& ErrImageSizeOfImageTooBig() { return errSizeOfImageTooBig; }
const LObj::CError& ErrImageMathLaSingularMatrix() { return errMathLaSingularMatrix; }
// The matrices are built after all registrations, so a class's work may use them, but the
// registration step itself may not.
const CDewarpMatrices& DewarpMatrices() { return dewarpMatrices; }
// The only accessor that returns a non-const reference: callers share one holder and may change
// its state, which is why the lock travels with it.
CPatternsManagerHolder& PatternsManagerHolder() { return patternsManagerHolder; }
// Tied to two spellings in the table. Renaming the class changes the variable's name, and renaming
// "Image.ImagePreprocessor" selects the plain template, which has no PhotoSettings; either way
// this line stops compiling. The settings exist from the preprocessor's row onwards, so the rows
// above it must not ask for them while registering.
const CPhotoSettings& PhotoSettings() { return registration_CImagePreprocessor.PhotoSettings; }

} // namespace Image
