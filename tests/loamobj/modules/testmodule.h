// What the loader test modules share: their event log, kept by the framework so it outlives them,
// and the static objects a real module builds.
#pragma once
#include <loamobj/loamobj.h>

namespace LoaderTest {

// The log is a framework setting: ";"-separated events, read by the tests.
inline void NoteEvent(const wchar_t* event)
{
    LObj::CSetupBase log(L"LoaderTest", L"Events", 0, 0);
    log.SetString(log.GetString() + event + L";");
}

template <class T> LObj::CPtr<LObj::IObject> Create()
{
    return LObj::CPtr<LObj::IObject>(static_cast<LObj::IObject*>(new T));
}

// One registry row: registered while the library is built, withdrawn while it is finalised.
class CRegistration {
public:
    CRegistration(LObj::TCreateFunction create, const std::type_info& type, const wchar_t* name) : type(type), name(name)
    {
        LObj::RegisterCreateObjectFunction(create, type, name);
        NoteEvent((L"register " + std::wstring(name)).c_str());
    }
    ~CRegistration()
    {
        LObj::UnregisterCreateObjectFunction(type);
        NoteEvent((L"withdraw " + std::wstring(name)).c_str());
    }
    CRegistration(const CRegistration&) = delete;
    CRegistration& operator=(const CRegistration&) = delete;

private:
    const std::type_info& type;
    const wchar_t* name;
};

inline void DoNothing() {}

// The module entry of a real module, noting "<who> entry attach" and "<who> entry detach".
inline int ModuleEntry(const std::wstring& who, void* instance, int reason)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        NoteEvent((who + L" entry attach").c_str());
        LObj::RegisterModule(instance, DoNothing, DoNothing);
        LObj::EndStaticPart();
        return LObj::HasStaticPartError() ? FALSE : TRUE;
    case DLL_PROCESS_DETACH:
        NoteEvent((who + L" entry detach").c_str());
        LObj::BeginStaticPart();
        LObj::UnregisterModule(instance);
        return TRUE;
    default:
        return TRUE;
    }
}

} // namespace LoaderTest
