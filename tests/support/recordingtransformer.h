// A stand-in transformer for unit tests of run-by-name code: registered under a module name, it hands each run
// to the test's hook (which may fail it) and gives back the source, so a test sees which names ran, with which
// parameters and whether a chain came along. Registrations go when their owner does.
#pragma once
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>
#include "common/keepgeometry.h"

namespace TestSupport {

struct CRecordedRun {
    std::string Name;
    const LObj::IObject* Params;
    bool ChainGiven;
};

// Called by every recording transformer; a test sets it before its runs.
inline std::function<void(const CRecordedRun&)>& RecordingHook()
{
    static std::function<void(const CRecordedRun&)> hook;
    return hook;
}

// TName names the registered class: a type with `static constexpr const wchar_t* Value`, one per name, since
// the registry keys on the type as well.
template <class TName> class CRecordingTransformer : public Image::CKeepGeometry<> {
public:
    void Transform(LObj::CPtr<Image::IImage>& result, const Image::IImage* image, const LObj::IObject* params,
        Image::ICompoundCoordinatesConverter* converters) override
    {
        if (RecordingHook()) {
            RecordingHook()({ LObj::CUnicodeString(TName::Value).ToUtf8(), params, converters != nullptr });
        }
        result = const_cast<Image::IImage*>(image);
    }
};

class CTestRegistrations {
public:
    CTestRegistrations() = default;
    CTestRegistrations(const CTestRegistrations&) = delete;
    CTestRegistrations& operator=(const CTestRegistrations&) = delete;
    ~CTestRegistrations()
    {
        for (const std::type_info* type : types) {
            LObj::UnregisterCreateObjectFunction(*type);
        }
    }
    template <class C> void Add(const wchar_t* name)
    {
        LObj::RegisterCreateObjectFunction(Create<C>, typeid(C), name);
        types.push_back(&typeid(C));
    }
    template <class TName> void AddRecording() { Add<CRecordingTransformer<TName>>(TName::Value); }

private:
    template <class C> static LObj::CPtr<LObj::IObject> Create()
    {
        return LObj::CPtr<LObj::IObject>(static_cast<LObj::IObject*>(new C()));
    }
    std::vector<const std::type_info*> types;
};

} // namespace TestSupport
