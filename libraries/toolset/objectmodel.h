// Checked creation by name, reader and writer access, small image and archive helpers.
#pragma once
#include <type_traits>
#include "tesselapi.h"

namespace Image {

// A raw pointer dereferenced like a counted one, without touching its count: null is the counted
// pointer's report ("object", 344, or 480 for a const interface), which throws even in record mode, since the
// caller goes on to use the pointer.
template <class T> T* CheckedPointer(T* object)
{
    if (object == nullptr) {
        LObj::Detail::FailInternal("object", std::is_const<T>::value ? 480 : 344);
    }
    return object;
}

// Creation by registered name with an interface check ("errors", 140 on failure).
template <class T> LObj::CPtr<T> CreateObject(const LObj::CUnicodeString& name)
{
    LObj::CPtr<LObj::IObject> object = LObj::DoCreateObject(name);
    T* typed = dynamic_cast<T*>(object.Ptr());
    if (typed == nullptr) {
        LObj::ReportFailedCast();
    }
    return LObj::CPtr<T>(typed);
}

template <class T> void CreateObject(LObj::CPtr<T>& result, const LObj::CUnicodeString& name)
{
    result = CreateObject<T>(name);
}

using LObj::CheckCast;

LObj::CPtr<IGrayImageReader> GetGrayReader(const IImage* image);
LObj::CPtr<IRGBImageReader> GetRGBReader(const IImage* image);
LObj::CPtr<IRLEImageReader> GetRLEReader(const IImage* image);
LObj::CPtr<IGrayImageWriter> GetGrayWriter(IImage* image);
LObj::CPtr<IRGBImageWriter> GetRGBWriter(IImage* image);
LObj::CPtr<IRLEImageWriter> GetRLEWriter(IImage* image);
void GetGrayReader(const IImage* image, LObj::CPtr<IGrayImageReader>& reader);
void GetRGBReader(const IImage* image, LObj::CPtr<IRGBImageReader>& reader);
void GetRLEReader(const IImage* image, LObj::CPtr<IRLEImageReader>& reader);
void GetGrayWriter(IImage* image, LObj::CPtr<IGrayImageWriter>& writer);
void GetRGBWriter(IImage* image, LObj::CPtr<IRGBImageWriter>& writer);
void GetRLEWriter(IImage* image, LObj::CPtr<IRLEImageWriter>& writer);

// The same, chosen by the reader or writer type, for row templates over the pixel type.
inline void GetImageReader(const IImage* image, LObj::CPtr<IGrayImageReader>& reader) { GetGrayReader(image, reader); }
inline void GetImageReader(const IImage* image, LObj::CPtr<IRGBImageReader>& reader) { GetRGBReader(image, reader); }
inline void GetImageReader(const IImage* image, LObj::CPtr<IRLEImageReader>& reader) { GetRLEReader(image, reader); }
inline void GetImageWriter(IImage* image, LObj::CPtr<IGrayImageWriter>& writer) { GetGrayWriter(image, writer); }
inline void GetImageWriter(IImage* image, LObj::CPtr<IRGBImageWriter>& writer) { GetRGBWriter(image, writer); }
inline void GetImageWriter(IImage* image, LObj::CPtr<IRLEImageWriter>& writer) { GetRLEWriter(image, writer); }

LObj::CPtr<IImageInfoEditor> CreateImageInfoEditor();
void CreateImageInfoEditor(LObj::CPtr<IImageInfoEditor>& result);
LObj::CPtr<IRegion> CreateRegion();
void CreateRegion(LObj::CPtr<IRegion>& result);
LObj::CPtr<IRegion> CreateRegionFromRect(const LObj::CRect& rect);
void CreateRegionFromRect(LObj::CPtr<IRegion>& result, const LObj::CRect& rect);

// Empty writable images (rows aligned to 4) carrying the source info's metadata.
LObj::CPtr<IImage> CreateEmptyRGBImage(const IImageInfo* sourceInfo, const CSize& size, int resolution);
LObj::CPtr<IImage> CreateEmptyGrayImage(const IImageInfo* sourceInfo, const CSize& size, int resolution);
void CreateEmptyRGBImage(LObj::CPtr<IImage>& result, const IImageInfo* sourceInfo, const CSize& size, int resolution);
void CreateEmptyGrayImage(LObj::CPtr<IImage>& result, const IImageInfo* sourceInfo, const CSize& size, int resolution);

// The horizontal resolution; internal error ("image.imageinfo", 33) unless both are equal.
int GetResolution(const IImageInfo* info);

// Internal error at (file, line) unless the image (not null) has the info's width and height.
void CheckSameSize(const IImageInfo* info, const IImage* image, const char* file, int line);

// Halves away from zero; beyond the int range it saturates, and NaN gives 0.
int RoundToInt(double x);

// Loads a stored object of interface T into member; another interface raises ERR_BAD_ARCHIVE.
template <class T> void ReadTypedObject(LObj::CArchive& archive, LObj::CPtr<T>& member)
{
    LObj::CPtr<LObj::IObject> object = archive.ReadObject();
    T* typed = dynamic_cast<T*>(object.Ptr());
    member = typed;
    if (object != nullptr && typed == nullptr) {
        LObj::GenerateCheck(LObj::ERR_BAD_ARCHIVE, archive.UnicodeName(), L"", L"");
    }
}

// Loads a flag strictly: a byte of 2 or more raises ERR_BAD_ARCHIVE.
LObj::CArchive& ReadArchiveBool(LObj::CArchive& archive, bool& value);
// Stores or loads a flag as one byte.
void SerializeBool(LObj::CArchive& archive, bool& value);

// Stores or loads an enumeration as a small value, checked (unsigned) against its largest value:
// a store beyond it is an internal error at (file, line); both directions then raise ERR_BAD_ARCHIVE.
void SerializeEnumValue(LObj::CArchive& archive, int& value, unsigned maxValue, const char* file, int line);
template <class E> void SerializeEnum(LObj::CArchive& archive, E& value, unsigned maxValue, const char* file, int line)
{
    int raw = static_cast<int>(value);
    SerializeEnumValue(archive, raw, maxValue, file, line);
    value = static_cast<E>(raw);
}

// Stores or loads a number as its raw bytes, unchecked.
template <class T> void SerializeRaw(LObj::CArchive& archive, T& value)
{
    if (archive.IsStoring()) {
        archive.Write(&value, sizeof(T));
    } else {
        archive.Read(&value, sizeof(T));
    }
}

// Stores with WriteObject or loads with ReadTypedObject.
template <class T> void SerializeObject(LObj::CArchive& archive, LObj::CPtr<T>& member)
{
    if (archive.IsStoring()) {
        archive.WriteObject(member.Ptr());
    } else {
        ReadTypedObject(archive, member);
    }
}

} // namespace Image
