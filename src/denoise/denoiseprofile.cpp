// The denoise profile, registered as "Image.DenoiseProfile".
#include "denoiseprofile.h"
#include "frame/registration.h"
#include "toolset/objectmodel.h"

namespace Image {

// Joins three separately created channel objects into one profile and passes emptiness, clearing
// and storing on to them.
CDenoiseProfile::CDenoiseProfile()
{
    for (LObj::CPtr<IDenoiseProfileChannel>& channel : channels) {
        channel = CreateObject<IDenoiseProfileChannel>(L"Image.DenoiseProfileChannel");
    }
}

LObj::CPtr<const IDenoiseProfileChannel> CDenoiseProfile::GetChannel(int index) const
{
    if (index < 0 || index > 2) {
        LObj::GenerateInternalError("denoiseprofile", 124);
    }
    // A const profile gives out pointers to const, so its values cannot be changed through them.
    return LObj::CPtr<const IDenoiseProfileChannel>(channels[index].Ptr());
}

LObj::CPtr<IDenoiseProfileChannel> CDenoiseProfile::GetChannel(int index)
{
    if (index < 0 || index > 2) {
        LObj::GenerateInternalError("denoiseprofile", 104);
    }
    // This is the profile's own channel, not a copy. BuildProfile relies on that when it writes
    // its values.
    return channels[index];
}

bool CDenoiseProfile::IsEmpty() const
{
    for (const LObj::CPtr<IDenoiseProfileChannel>& channel : channels) {
        if (!channel->IsEmpty()) {
            return false;
        }
    }
    return true;
}

void CDenoiseProfile::Clear()
{
    for (LObj::CPtr<IDenoiseProfileChannel>& channel : channels) {
        channel->Clear();
    }
}

void CDenoiseProfile::Serialize(LObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // The channels follow each other in index order with no tag between them, so this order is
    // part of the archive format.
    for (LObj::CPtr<IDenoiseProfileChannel>& channel : channels) {
        channel->Serialize(archive);
    }
}

} // namespace Image

TESSEL_REGISTERED_CLASS(CDenoiseProfile)
