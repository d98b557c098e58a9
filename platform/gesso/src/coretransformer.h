// Common steps of the image core's own transformers: the source size, the result info (the source's metadata
// and attached object with a new size and resolutions), the converter appended to a given chain, the call log.
#pragma once
#include <string>
#include <gesso/test_hooks.h>
#include <gesso/transformer.h>

namespace Gesso {

class CCoreTransformer : public Image::IImageTransformer {
protected:
    static CSize SizeOf(const Image::IImage* image);
    static LObj::CPtr<Image::IImageInfo> ResultInfo(const Image::IImage* source, const CSize& size, int xRes, int yRes);
    static LObj::CPtr<Image::IImageInfo> ResultInfo(const Image::IImage* source, const CSize& size);
    // Appends CreateCoordinatesConverter(source size, params) when a chain is given.
    void AppendConverter(const Image::IImage* image, const LObj::IObject* params,
        Image::ICompoundCoordinatesConverter* converters);
    static void Log(const char* name, const Image::IImage* source, const CSize& resultSize, const std::string& params,
        bool chainGiven);
    static LObj::CPtr<Image::ICoordinatesConvertersCreator> Creator();
};

// Transformers whose result has the source's size and pixel positions: the identity converter.
class CSameSizeTransformer : public CCoreTransformer {
public:
    LObj::CPtr<Image::ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize,
        const LObj::IObject* params) override;
    bool GetResultSize(const CSize& sourceSize, const LObj::IObject* params, CSize& resultSize) override;
};

} // namespace Gesso
