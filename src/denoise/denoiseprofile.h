// A denoise profile: three channels (0 Y, 1 Cb, 2 Cr), each made by name when the profile is made.
#pragma once
#include "idenoiseprofile.h"

namespace Image {

class CDenoiseProfile : public IDenoiseProfile {
public:
    CDenoiseProfile();
    LObj::CPtr<const IDenoiseProfileChannel> GetChannel(int index) const override;
    LObj::CPtr<IDenoiseProfileChannel> GetChannel(int index) override;
    bool IsEmpty() const override;
    void Clear() override;
    void Serialize(LObj::CArchive& archive) override;

private:
    // Destroyed last to first: channels 2, 1, 0.
    LObj::CPtr<IDenoiseProfileChannel> channels[3];
};

} // namespace Image
