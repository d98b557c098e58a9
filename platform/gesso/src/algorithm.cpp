// "Image.AlgorithmClass": holds a transformer name and a parameter object for a run by name; every SetParams
// is written to the run-by-name log.
#include <loamobj/factory.h>
#include <gesso/transformer.h>
#include "calllog.h"
#include "registry.h"

namespace Gesso {

class CAlgorithm final : public Image::IAlgorithm {
public:
    void SetTransformerName(const LObj::CUnicodeString& name) override { transformer = name; }
    LObj::CUnicodeString GetTransformerName() const override { return transformer; }
    void SetParams(const LObj::IObject* object) override
    {
        params = object;
        LObj::CUnicodeString className;
        if (object != nullptr && !LObj::GetRegisteredName(object, className)) {
            className = LObj::CUnicodeString();
        }
        AppendRunByNameLog(Gesso::Test::CRunByNameEntry{transformer.ToUtf8(), className.ToUtf8()});
    }
    LObj::CPtr<const LObj::IObject> GetParams() const override { return params; }

private:
    LObj::CUnicodeString transformer;
    LObj::CPtr<const LObj::IObject> params;
};

} // namespace Gesso

GESSO_CREATE_FUNCTION(AlgorithmClass, Gesso::CAlgorithm)
