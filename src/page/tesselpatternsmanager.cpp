// The model cache: the holder's creation under the process-wide critical section, the package folder, and the
// loader that reads one archived object from the model file.
#include "tesselpatternsmanager.h"
#include "frame/moduleinstance.h"
#include "toolset/objectmodel.h"

namespace Image {

namespace {

const wchar_t* const modelName = L"RQSPreprocessing.imodel";
const int loaderBufferSize = 4096;

} // namespace

CTesselPatternsManager::~CTesselPatternsManager()
{
    PatternsManagerHolder().Detach(this);
}

void CTesselPatternsManager::AddModelPackages(LML::CModelDataLocator& locator)
{
    locator.AddPackage(GetModuleSharedFilesFolder(L"Image.Patterns", L""));
}

CPatternsManagerHolder::CPatternsManagerHolder()
{
    InitializeCriticalSection(&lock);
}

CPatternsManagerHolder::~CPatternsManagerHolder()
{
    // Emptied before the count drops, so the manager's destructor finds nothing to detach.
    CTesselPatternsManager* held = manager;
    manager = nullptr;
    if (held != nullptr) {
        static_cast<LObj::IObject*>(held)->ReleaseRef();
    }
    DeleteCriticalSection(&lock);
}

LObj::CPtr<LObj::IObject> CPatternsManagerHolder::Get()
{
    EnterCriticalSection(&lock);
    struct CLeave {
        CRITICAL_SECTION* section;
        ~CLeave() { LeaveCriticalSection(section); }
    } leave { &lock };
    if (manager == nullptr) {
        const LObj::CMemoryManagerSwitcher defaultManager;
        CTesselPatternsManager* created = new CTesselPatternsManager();
        static_cast<LObj::IObject*>(created)->AddRef();
        manager = created;
    }
    return LObj::CPtr<LObj::IObject>(static_cast<LObj::IObject*>(manager));
}

void CPatternsManagerHolder::Detach(const CTesselPatternsManager* destroyed)
{
    EnterCriticalSection(&lock);
    if (manager == destroyed) {
        manager = nullptr;
    }
    LeaveCriticalSection(&lock);
}

LObj::CPtr<CTesselPatternsManager> GetPatternsManager()
{
    return CreateObject<CTesselPatternsManager>(L"Image.TesselPatternsManager");
}

LObj::CPtr<IRQSImagePatchClassifier> LoadClassifier(CTesselPatternsManager* manager)
{
    const LML::CModelDataCache::TLoader loader = [](LObj::CBaseFile& file, LObj::CPtr<LObj::IObject>& object) {
        LObj::CArchive archive(file, LObj::CArchive::D_Load, loaderBufferSize);
        object = archive.ReadObject();
    };
    LObj::CPtr<LObj::IObject> object;
    CheckedPointer(manager)->getData(modelName, 1, loader, object);
    if (object == nullptr) {
        return LObj::CPtr<IRQSImagePatchClassifier>();
    }
    IRQSImagePatchClassifier* classifier = dynamic_cast<IRQSImagePatchClassifier*>(object.Ptr());
    if (classifier == nullptr) {
        // Reported as the preprocessing transformer's, the one caller whose model this is.
        LObj::GenerateInternalError("rqspreprocessingtransformer", 88);
        return LObj::CPtr<IRQSImagePatchClassifier>();
    }
    return LObj::CPtr<IRQSImagePatchClassifier>(classifier);
}

} // namespace Image

// The registered create function hands out the one manager rather than a new object.
namespace Tessel {
namespace Registry {
LObj::CPtr<LObj::IObject> Create_CTesselPatternsManager() { return Image::PatternsManagerHolder().Get(); }
const std::type_info& Type_CTesselPatternsManager() { return typeid(Image::CTesselPatternsManager); }
} // namespace Registry
} // namespace Tessel
