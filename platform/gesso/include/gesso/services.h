// Image statistics, layer split, paint regions and the image core's worker objects.
#pragma once
#include <cstdint>
#include <loamobj/array.h>
#include <loamobj/object.h>
#include "converters.h"
#include "image.h"
#include "region.h"
#include "types.h"

namespace Image {

class GESSO_API IColorityLayersSplittingParams : public virtual LObj::IObject {
public:
    virtual void SetIndices(const LObj::CArray<int32_t>& indices) = 0;
    virtual const LObj::CArray<int32_t>& GetIndices() const = 0;
};

class GESSO_API IImageTransformationServices : public virtual LObj::IObject {
public:
    // Bin i = brightness i.
    virtual void CalculateHistogram(const IImage* image, int channel, int32_t histogram[256]) = 0;
    virtual void CalculateChannelHistograms(const IImage* image, int32_t red[256], int32_t green[256],
        int32_t blue[256]) = 0;
    virtual void SplitColorityLayers(const IImage* image, const IColorityLayersSplittingParams* params,
        LObj::CPtr<IImage>& first, LObj::CPtr<IImage>& second, LObj::CPtr<IImage>& third) = 0;
};

class GESSO_API IPaintRegion : public virtual LObj::IObject {
public:
    virtual const IRegion* GetRegion() const = 0;
    virtual CColor GetColor() const = 0;
    virtual int GetExpansion() const = 0;
};

class GESSO_API IPaintRegions : public virtual LObj::IObject {
public:
    virtual int GetCount() const = 0;
    virtual const IPaintRegion* GetItem(int index) const = 0;
};

class GESSO_API IReplacePaintRegions : public virtual IPaintRegions {
public:
    virtual void AddRegion(const IRegion* region, const CColor& colour, int expansion) = 0;
    virtual void RemoveAll() = 0;
};

class GESSO_API IRemovePerspectiveDistortion : public virtual LObj::IObject {
public:
    virtual void SetTopLeftPoint(const LObj::CPoint& p) = 0;
    virtual void SetTopRightPoint(const LObj::CPoint& p) = 0;
    virtual void SetBottomLeftPoint(const LObj::CPoint& p) = 0;
    virtual void SetBottomRightPoint(const LObj::CPoint& p) = 0;
    virtual void SetAspectRatio(double ratio) = 0;
    virtual void SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
    virtual void Transform(LObj::CPtr<IImage>& result, const IImage* image, ICompoundCoordinatesConverter* converters) = 0;
    virtual void CreateCoordinatesConverter(LObj::CPtr<ICoordinatesConverter>& result, const CSize& sourceSize) = 0;
    virtual void SetTargetSize(CSize size) = 0;
};

class GESSO_API ISheetCropHypothesis : public virtual LObj::IObject {
public:
    virtual const LObj::CArray<LObj::CPoint>& GetPoints() const = 0;
};

// The page-line finder's settings: the least height of a letter in pixels at the image's resolution, and how
// much darker than the local paper (ink density) a pixel must be to count as ink.
class GESSO_API ISheetCropHypotesesGeneratorParamsNew : public virtual LObj::IObject {
public:
    virtual int GetMinLetterHeight() const = 0;
    virtual void SetMinLetterHeight(int pixels) = 0;
    virtual int GetThreshold() const = 0;
    virtual void SetThreshold(int inkDensity) = 0;
};

class GESSO_API ISheetCropHypotesesGeneratorNew : public virtual LObj::IObject {
public:
    virtual void Run(const IImage* image, const ISheetCropHypotesesGeneratorParamsNew* params) = 0;
    virtual void GetHypotheses(bool kind, double* a, double* b, double* c,
        LObj::CArray<LObj::CPtr<ISheetCropHypothesis>>& out) = 0;
};

// "Image.Private.ImageFileServices": reading and writing image files, chosen by extension.
// Files hold brightness; memory holds ink density for gray and B, G, R for colour.
class GESSO_API IImageFileServices : public virtual LObj::IObject {
public:
    // A file without a resolution gets 300 dpi.
    virtual LObj::CPtr<IImage> LoadImage(const LObj::CUnicodeString& path) = 0;
    virtual void SaveImage(const IImage* image, const LObj::CUnicodeString& path) = 0;
};

} // namespace Image
