// The result image of a fetcher: the lazy image the image services make for the fetcher's colority,
// over the fetcher's own result info.
#pragma once
#include "toolset/objectmodel.h"

namespace Image {

inline LObj::CPtr<IImage> CreateLazyImage(IImageServices* services, const IImageInfo* info, IGrayImageFetcher* fetcher)
{
    return services->CreateGrayImage(info, fetcher);
}
inline LObj::CPtr<IImage> CreateLazyImage(IImageServices* services, const IImageInfo* info, IRGBImageFetcher* fetcher)
{
    return services->CreateRGBImage(info, fetcher);
}
inline LObj::CPtr<IImage> CreateLazyImage(IImageServices* services, const IImageInfo* info, IRLEImageFetcher* fetcher)
{
    return services->CreateBWImage(info, fetcher);
}

template <class TFetcher> LObj::CPtr<IImage> LazyImage(const LObj::CPtr<TFetcher>& fetcher)
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    return CreateLazyImage(services.Ptr(), fetcher->GetResultImageInfo(), fetcher.Ptr());
}

// A fetcher fresh from new: held from here on, so that a failure on the way frees it.
template <class TFetcher> LObj::CPtr<IImage> LazyImage(TFetcher* fetcher)
{
    return LazyImage(LObj::CPtr<TFetcher>(fetcher));
}

} // namespace Image
