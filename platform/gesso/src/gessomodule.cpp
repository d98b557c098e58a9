// The module frame of the image core: its two exported symbols, and the one ordered table of its classes.
//
// Adding a class: define its create pair in the class's own file with GESSO_CREATE_FUNCTION(Id, Class)
// (registry.h), then add one row GESSO_ROW(Id, L"Registered.Name") to GESSO_CLASSES below. Rows register in
// table order when the library is loaded (or, when a program links it directly, at program start) and are
// withdrawn in reverse order when it is unloaded.
#include <cstdint>
#include <typeinfo>
#include <loamobj/errors.h>
#include <loamobj/factory.h>
#include <loamobj/platform.h>

// Keeps one list of rows and expands it twice with different row macros: first to declare the
// create pair of each class, then to define one static CRegistration per row. Those objects do the
// registering in their constructors and the withdrawing in their destructors, so no code calls
// them by name. LoamModuleEntry separately announces the library itself when the platform loads or
// unloads it. A row's Id is pasted into function names, so it must match the Id in the class's
// GESSO_CREATE_FUNCTION or linking fails. Every row except the last needs its trailing backslash.
#define GESSO_CLASSES(GESSO_ROW)                                                                 \
    GESSO_ROW(ImageServices, L"Image.ImageServices")                                             \
    GESSO_ROW(ImageInfoEditor, L"Image.ImageInfoEditor")                                         \
    GESSO_ROW(MetadataEntry, L"Image.MetadataEntry")                                             \
    GESSO_ROW(Region, L"Image.Region")                                                           \
    GESSO_ROW(AlgorithmClass, L"Image.AlgorithmClass")                                           \
    GESSO_ROW(CoordinatesConvertersCreator, L"Image.CoordinatesConvertersCreator")               \
    GESSO_ROW(CompoundCoordinatesConverter, L"Image.CompoundCoordinatesConverter")               \
    GESSO_ROW(ImageFileServices, L"Image.Private.ImageFileServices")                             \
    GESSO_ROW(ImageTransformationServices, L"Image.ImageTransformationServices")                 \
    GESSO_ROW(ColorityLayersSplittingParams, L"Image.ColorityLayersSplittingParams")             \
    GESSO_ROW(ReplacePaintRegions, L"Image.ReplacePaintRegions")                                 \
    GESSO_ROW(StretchTransformer, L"Image.StretchTransformer")                                   \
    GESSO_ROW(StretchParams, L"Image.StretchParams")                                             \
    GESSO_ROW(RotationalImageTransformer, L"Image.RotationalImageTransformer")                   \
    GESSO_ROW(RotationParams, L"Image.RotationParams")                                           \
    GESSO_ROW(MainBinarizer, L"Image.MainBinarizer")                                             \
    GESSO_ROW(BinarizationParams, L"Image.BinarizationParams")                                   \
    GESSO_ROW(TextureSmoother, L"Image.TextureSmoother")                                         \
    GESSO_ROW(RemovePerspectiveDistortion, L"Image.RemovePerspectiveDistortion")                 \
    GESSO_ROW(SheetCropHypotesesGeneratorNew, L"Image.SheetCropHypotesesGeneratorNew")           \
    GESSO_ROW(SheetCropHypotesesGeneratorParamsNew, L"Image.SheetCropHypotesesGeneratorParamsNew") \
    GESSO_ROW(Image, L"Image.Private.Image")                                                     \
    GESSO_ROW(ImageMetadata, L"Image.Private.ImageMetadata")

// This first declaration sets C linkage and export; the definition below inherits both, so the
// symbol keeps its plain name.
extern "C" LOAM_API int32_t __LoamObjUsed;
int32_t __LoamObjUsed = 0;

namespace {

// Fills both callback parameters of RegisterModule, as this module has nothing to do in either.
void Nothing() {}

class CRegistration {
public:
    CRegistration(LObj::TCreateFunction create, const std::type_info& type, const wchar_t* name) : type(type)
    {
        LObj::RegisterCreateObjectFunction(create, type, name);
    }
    ~CRegistration() { LObj::UnregisterCreateObjectFunction(type); }
    // A copy would withdraw the same type a second time when destroyed.
    CRegistration(const CRegistration&) = delete;
    CRegistration& operator=(const CRegistration&) = delete;

private:
    // The key for withdrawal. Objects obtained from typeid last until the program ends, so the
    // reference is still good in the destructor.
    const std::type_info& type;
};

} // namespace

// Opens the namespaces itself, so it must be expanded at global scope, ahead of the unnamed
// namespace that uses the functions. The row for Region declares CreateRegion and TypeOfRegion.
#define GESSO_DECLARE_ROW(Id, Name)                    \
    namespace Gesso {                                  \
    namespace Registry {                               \
    LObj::CPtr<LObj::IObject> Create##Id();            \
    const std::type_info& TypeOf##Id();                \
    }                                                  \
    }
GESSO_CLASSES(GESSO_DECLARE_ROW)

namespace {
// The create function is only passed along, while TypeOf is called at once during static
// initialisation. For Region this defines registrationRegion with the name L"Image.Region".
#define GESSO_REGISTER_ROW(Id, Name) \
    CRegistration registration##Id(Gesso::Registry::Create##Id, Gesso::Registry::TypeOf##Id(), Name);
GESSO_CLASSES(GESSO_REGISTER_ROW)
} // namespace

extern "C" LOAM_API int LoamModuleEntry(void* instance, int reason)
{
    if (reason == DLL_PROCESS_ATTACH) {
        LObj::RegisterModule(instance, Nothing, Nothing);
        // Answering FALSE to an attach makes the platform give up the load, so a module with a
        // static part error does not stay in use.
        return LObj::HasStaticPartError() ? FALSE : TRUE;
    }
    if (reason == DLL_PROCESS_DETACH) {
        LObj::UnregisterModule(instance);
    }
    // Thread notifications also end up here and need no work.
    return TRUE;
}
