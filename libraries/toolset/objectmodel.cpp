// Reader and writer access, regions, empty images, rounding and the archive helpers.
#include "objectmodel.h"
#include <climits>

namespace Image {

namespace {

// The image's row object under the asked interface; null or another interface is a failed cast.
template <class T> LObj::CPtr<T> CastRowObject(const LObj::CPtr<LObj::IObject>& object)
{
    T* typed = dynamic_cast<T*>(object.Ptr());
    if (typed == nullptr) {
        LObj::ReportFailedCast();
    }
    // Should the report return, this is a null pointer.
    return LObj::CPtr<T>(typed);
}

template <class T> LObj::CPtr<T> ReaderOf(const IImage* image)
{
    // The null test has to come before GetReader, which is called through the pointer. T only
    // selects the interface asked of whatever row object the image hands out.
    return CastRowObject<T>(CheckedPointer(image)->GetReader());
}

template <class T> LObj::CPtr<T> WriterOf(IImage* image)
{
    // The same path for writing; it needs a non-const image.
    return CastRowObject<T>(CheckedPointer(image)->GetWriter());
}

} // namespace

// None of these getters converts pixels: asking for a gray reader where the image's reader has
// another interface ends in the failed cast.
LObj::CPtr<IGrayImageReader> GetGrayReader(const IImage* image) { return ReaderOf<IGrayImageReader>(image); }
LObj::CPtr<IRGBImageReader> GetRGBReader(const IImage* image) { return ReaderOf<IRGBImageReader>(image); }
LObj::CPtr<IRLEImageReader> GetRLEReader(const IImage* image) { return ReaderOf<IRLEImageReader>(image); }
LObj::CPtr<IGrayImageWriter> GetGrayWriter(IImage* image) { return WriterOf<IGrayImageWriter>(image); }
LObj::CPtr<IRGBImageWriter> GetRGBWriter(IImage* image) { return WriterOf<IRGBImageWriter>(image); }
LObj::CPtr<IRLEImageWriter> GetRLEWriter(IImage* image) { return WriterOf<IRLEImageWriter>(image); }

// These forms assign only once the value form has returned, so when that throws the caller's old
// pointer stays in place.
void GetGrayReader(const IImage* image, LObj::CPtr<IGrayImageReader>& reader) { reader = GetGrayReader(image); }
void GetRGBReader(const IImage* image, LObj::CPtr<IRGBImageReader>& reader) { reader = GetRGBReader(image); }
void GetRLEReader(const IImage* image, LObj::CPtr<IRLEImageReader>& reader) { reader = GetRLEReader(image); }
void GetGrayWriter(IImage* image, LObj::CPtr<IGrayImageWriter>& writer) { writer = GetGrayWriter(image); }
void GetRGBWriter(IImage* image, LObj::CPtr<IRGBImageWriter>& writer) { writer = GetRGBWriter(image); }
void GetRLEWriter(IImage* image, LObj::CPtr<IRLEImageWriter>& writer) { writer = GetRLEWriter(image); }

LObj::CPtr<IImageInfoEditor> CreateImageInfoEditor()
{
    // The string is looked up at run time, so a misspelt name still compiles and shows up only
    // when the object is created.
    return CreateObject<IImageInfoEditor>(L"Image.ImageInfoEditor");
}

void CreateImageInfoEditor(LObj::CPtr<IImageInfoEditor>& result)
{
    result = CreateImageInfoEditor();
}

LObj::CPtr<IRegion> CreateRegion()
{
    return CreateObject<IRegion>(L"Image.Region");
}

void CreateRegion(LObj::CPtr<IRegion>& result)
{
    result = CreateRegion();
}

LObj::CPtr<IRegion> CreateRegionFromRect(const LObj::CRect& rect)
{
    LObj::CPtr<IRegion> region = CreateRegion();
    region->SetRect(rect);
    return region;
}

void CreateRegionFromRect(LObj::CPtr<IRegion>& result, const LObj::CRect& rect)
{
    result = CreateRegionFromRect(rect);
}

namespace {

// An info of the given size with one resolution on both axes, carrying the source's metadata
// and its attached object.
LObj::CPtr<IImageInfo> CreateEmptyImageInfo(IImageServices* services, const IImageInfo* sourceInfo,
    const CSize& size, int resolution)
{
    // The check here also covers the plain use of sourceInfo in the next statement. The local
    // pointer holds the attached object while its raw pointer is passed on.
    const LObj::CPtr<LObj::IObject> attached = CheckedPointer(sourceInfo)->GetAttachedObject();
    // One resolution goes to both axes, so GetResolution accepts the new info.
    return services->CreateImageInfo(size.Width, size.Height, resolution, resolution, sourceInfo->GetMetadata(),
        attached.Ptr());
}

} // namespace

LObj::CPtr<IImage> CreateEmptyRGBImage(const IImageInfo* sourceInfo, const CSize& size, int resolution)
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> info = CreateEmptyImageInfo(services.Ptr(), sourceInfo, size, resolution);
    // The info supplies size, resolution and metadata; only this factory call differs from the
    // gray version.
    return services->CreateWritableRGBImage(info.Ptr(), 4);
}

LObj::CPtr<IImage> CreateEmptyGrayImage(const IImageInfo* sourceInfo, const CSize& size, int resolution)
{
    const LObj::CPtr<IImageServices> services = CreateObject<IImageServices>(L"Image.ImageServices");
    const LObj::CPtr<IImageInfo> info = CreateEmptyImageInfo(services.Ptr(), sourceInfo, size, resolution);
    return services->CreateWritableGrayImage(info.Ptr(), 4);
}

void CreateEmptyRGBImage(LObj::CPtr<IImage>& result, const IImageInfo* sourceInfo, const CSize& size, int resolution)
{
    result = CreateEmptyRGBImage(sourceInfo, size, resolution);
}

void CreateEmptyGrayImage(LObj::CPtr<IImage>& result, const IImageInfo* sourceInfo, const CSize& size, int resolution)
{
    result = CreateEmptyGrayImage(sourceInfo, size, resolution);
}

int GetResolution(const IImageInfo* info)
{
    // Null is reported here, before the second read through info.
    const int resolution = CheckedPointer(info)->GetHorizontalResolution();
    if (info->GetVerticalResolution() != resolution) {
        LObj::GenerateInternalError("image.imageinfo", 33);
    }
    return resolution;
}

void CheckSameSize(const IImageInfo* info, const IImage* image, const char* file, int line)
{
    // Only the image is tested for null. info is dereferenced as it comes, so the caller must pass
    // a valid one.
    const LObj::CPtr<IImageInfo> other = CheckedPointer(image)->GetImageInfo();
    // Width and height alone are compared; images of different resolution or colour type still
    // pass.
    if (other->GetWidth() != info->GetWidth() || other->GetHeight() != info->GetHeight()) {
        LObj::GenerateInternalError(file, line);
    }
}

int RoundToInt(double x)
{
    // The later cast cuts towards zero, so half is added away from zero first: 2.5 becomes 3.0 and
    // gives 3, -2.5 becomes -3.0 and gives -3, 2.4 becomes 2.9 and gives 2.
    const double r = x > 0 ? x + 0.5 : x - 0.5;
    // Only NaN differs from itself. It must be caught before the cast, since it would fail both
    // range tests below.
    if (!(r == r)) {
        return 0;
    }
    // Converting a double outside the int range is undefined, so the limits are tested first;
    // infinities saturate the same way.
    return r >= double(INT_MAX) ? INT_MAX : r <= double(INT_MIN) ? INT_MIN : static_cast<int>(r);
}

LObj::CArchive& ReadArchiveBool(LObj::CArchive& archive, bool& value)
{
    uint8_t byte = 0;
    archive.Read(&byte, 1);
    if (byte >= 2) {
        // When this throws, value has not been touched yet.
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
    }
    value = byte != 0;
    return archive;
}

void SerializeBool(LObj::CArchive& archive, bool& value)
{
    if (archive.IsStoring()) {
        // Writing an explicit 1 or 0 keeps the stored byte independent of how bool is represented,
        // and within what ReadArchiveBool accepts.
        const uint8_t byte = value ? 1 : 0;
        archive.Write(&byte, 1);
    } else {
        ReadArchiveBool(archive, value);
    }
}

void SerializeEnumValue(LObj::CArchive& archive, int& value, unsigned maxValue, const char* file, int line)
{
    if (archive.IsStoring()) {
        archive.WriteSmallValue(value);
    } else {
        value = archive.ReadSmallValue();
    }
    // The unsigned cast lets one comparison reject negatives too: -1 becomes 4294967295. With
    // maxValue 3, the values 0 to 3 pass.
    if (static_cast<unsigned>(value) > maxValue) {
        if (archive.IsStoring()) {
            LObj::GenerateInternalError(file, line);
        }
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.Name(), L"", L"");
    }
}

} // namespace Image
