// The model cache of page analysis, registered as "Image.TesselPatternsManager": one manager for the process over
// the machine-learning library's model data cache, looking models up in the module's shared-files package
// "Image.Patterns"; the classifier "RQSPreprocessing.imodel" loaded once and then shared by every thread.
#pragma once
#include <crt/crt.h>
#include "irqsimagepatchclassifier.h"

namespace Image {

class CTesselPatternsManager : public virtual LObj::IObject, private LML::CModelDataCache {
public:
    // Forgets the holder's pointer to this manager, releasing nothing.
    ~CTesselPatternsManager() override;
    using LML::CModelDataCache::getData;

private:
    // The package folder of "Image.Patterns" in the module's shared files.
    void AddModelPackages(LML::CModelDataLocator& locator) override;
};

// The process-wide holder of the one manager and the lock its creation takes. One instance lives in the module's
// static part (frame/registry.cpp): the lock is initialised at load; at unload the holder is emptied first and the
// lock deleted after, so the manager's destructor still finds both.
class CPatternsManagerHolder {
public:
    CPatternsManagerHolder();
    ~CPatternsManagerHolder();
    CPatternsManagerHolder(const CPatternsManagerHolder&) = delete;
    CPatternsManagerHolder& operator=(const CPatternsManagerHolder&) = delete;

    // The one manager with one more reference, created under the lock on first use (on the default memory
    // manager); a failed creation leaves the holder empty.
    LObj::CPtr<LObj::IObject> Get();
    // Empties the holder without a release when it points to the manager being destroyed.
    void Detach(const CTesselPatternsManager* manager);

private:
    CRITICAL_SECTION lock;
    CTesselPatternsManager* manager = nullptr; // one reference while set
};

// The instance built at load.
CPatternsManagerHolder& PatternsManagerHolder();

// "Image.TesselPatternsManager" by name, the one manager.
LObj::CPtr<CTesselPatternsManager> GetPatternsManager();
// The classifier of the model file, loaded once; null when the cache yields nothing, an internal error when the
// file holds another object.
LObj::CPtr<IRQSImagePatchClassifier> LoadClassifier(CTesselPatternsManager* manager);

} // namespace Image
