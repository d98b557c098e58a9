// Images of the image core: infos and metadata, readers, writers, fetchers and the image services.
#pragma once
#include <cstdint>
#include <loamobj/object.h>
#include <loamobj/types.h>
#include <loamobj/unicodestring.h>
#include "types.h"

namespace Image {

class IRegion;

class GESSO_API IMetadataEntry : public virtual LObj::IObject {
public:
    virtual bool IsEmpty() const = 0;
    virtual void Clear() = 0;
    virtual bool GetInt64(int64_t& value) const = 0;
    virtual void SetInt64(int64_t value) = 0;
    virtual bool GetString(LObj::CUnicodeString& value) const = 0;
    virtual void SetString(const LObj::CUnicodeString& value) = 0;
};

// Immutable once attached to an info.
class GESSO_API IImageMetadata : public virtual LObj::IObject {
public:
    virtual int GetCount() const = 0;
    virtual LObj::CUnicodeString GetKey(int index) const = 0;
    virtual const IMetadataEntry* GetEntry(int index) const = 0;
    virtual const IMetadataEntry* FindEntry(const LObj::CUnicodeString& key) const = 0; // null when absent
};

class GESSO_API IImageInfo : public virtual LObj::IObject {
public:
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetHorizontalResolution() const = 0;
    virtual int GetVerticalResolution() const = 0;
    virtual LObj::CPtr<LObj::IObject> GetAttachedObject() const = 0; // passed on unread; may be null
    virtual const IImageMetadata* GetMetadata() const = 0;           // may be null
};

class GESSO_API IImage : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<IImageInfo> GetImageInfo() const = 0;
    virtual int GetColority() const = 0;
    virtual LObj::CPtr<LObj::IObject> GetReader() const = 0;
    virtual LObj::CPtr<LObj::IObject> GetWriter() = 0; // null unless the image is writable
};

class GESSO_API IImageInfoEditor : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<IImageInfo> CreateEditableCopy(const IImageInfo* info, bool deep, bool reserved) = 0;
    virtual void SetOrientation(IImageInfo* info, int code) = 0; // 0 removes, 1..8 sets
    virtual void SetSize(IImageInfo* info, int width, int height) = 0;
    virtual void SetSize(IImageInfo* info, const CSize& size) = 0;
    virtual void SetWidth(IImageInfo* info, int width) = 0;
    virtual void SetHeight(IImageInfo* info, int height) = 0;
    virtual void SetResolution(IImageInfo* info, int x, int y) = 0;
    virtual void SetHorizontalResolution(IImageInfo* info, int resolution) = 0;
    virtual void SetVerticalResolution(IImageInfo* info, int resolution) = 0;
    // Views sharing the source's pixels; only the info differs.
    virtual LObj::CPtr<IImage> SetImageResolution(const IImage* image, int resolution) = 0;
    virtual LObj::CPtr<IImage> SetMetadataEntry(const IImage* image, const LObj::CUnicodeString& key,
        const IMetadataEntry* entry) = 0;
    virtual LObj::CPtr<IImage> RemoveMetadataEntry(const IImage* image, const LObj::CUnicodeString& key) = 0;
};

// Row access. Rows may be taken in any order and held together; each take is given back once.
class GESSO_API IGrayImageReader : public virtual LObj::IObject {
public:
    virtual const CGrayColor* GetLine(int y) = 0;
    virtual void ReleaseLine(int y) = 0;
};

class GESSO_API IRGBImageReader : public virtual LObj::IObject {
public:
    virtual const CRGBColor* GetLine(int y) = 0;
    virtual void ReleaseLine(int y) = 0;
};

class GESSO_API IRLEImageReader : public virtual LObj::IObject {
public:
    virtual const int16_t* GetLine(int y) = 0;
    virtual void ReleaseLine(int y) = 0;
};

// A writer's buffer holds the row's current contents; ReleaseLine commits.
class GESSO_API IGrayImageWriter : public virtual LObj::IObject {
public:
    virtual CGrayColor* GetLineBuffer(int y) = 0;
    virtual void ReleaseLine(int y) = 0;
};

class GESSO_API IRGBImageWriter : public virtual LObj::IObject {
public:
    virtual CRGBColor* GetLineBuffer(int y) = 0;
    virtual void ReleaseLine(int y) = 0;
};

class GESSO_API IRLEImageWriter : public virtual LObj::IObject {
public:
    // At least (width + 3) / 2 words, pre-filled with the row's current line.
    virtual int16_t* GetLineBuffer(int y) = 0;
    virtual int16_t* GetLineBufferOfSize(int y, int words) = 0;
    // end points just past the terminator.
    virtual void SetLineEnd(int y, const int16_t* end) = 0;
    virtual void ReleaseLine(int y) = 0;
    // Stores a finished line of length int16 values (terminator included) as row y's in one checked copy, for a
    // fetcher that builds a row whole or takes it from its source: no buffer, no second pass. The row must not
    // be taken by this writer.
    virtual void PutLine(int y, const int16_t* line, int length) = 0;
    // Room for row y's line of up to (width + 3) / 2 words, where the writer keeps it: a fetcher that builds a line
    // whole writes it there, and PutReservedLine(y, just past its terminator) checks and stores it, without a copy
    // where the image allows. One reservation at a time: reserving again gives the earlier one back unstored. The
    // row must not be taken by this writer.
    virtual int16_t* ReserveLine(int y) = 0;
    virtual void PutReservedLine(int y, const int16_t* end) = 0;
    // Stores row sourceY of the reader's image as row y, taken through the reader and given back: one copy, and
    // a line of the image core's own images, checked when it was stored, is not checked again.
    virtual void CopyLine(int y, IRLEImageReader* reader, int sourceY) = 0;
};

class GESSO_API IGrayImageFetcher : public virtual LObj::IObject {
public:
    virtual void Fetch(int row, IGrayImageWriter* writer) = 0;
};

class GESSO_API IRGBImageFetcher : public virtual LObj::IObject {
public:
    virtual void Fetch(int row, IRGBImageWriter* writer) = 0;
};

class GESSO_API IRLEImageFetcher : public virtual LObj::IObject {
public:
    virtual void Fetch(int row, IRLEImageWriter* writer) = 0;
};

class GESSO_API IImageServices : public virtual LObj::IObject {
public:
    virtual LObj::CPtr<IImageInfo> CreateImageInfo(int width, int height, int xRes, int yRes,
        const IImageMetadata* metadata, const LObj::IObject* attached) = 0;

    // Lazy images: rows come from the fetcher when read, each strip once.
    virtual LObj::CPtr<IImage> CreateGrayImage(const IImageInfo* info, IGrayImageFetcher* fetcher) = 0;
    virtual LObj::CPtr<IImage> CreateRGBImage(const IImageInfo* info, IRGBImageFetcher* fetcher) = 0;
    virtual LObj::CPtr<IImage> CreateBWImage(const IImageInfo* info, IRLEImageFetcher* fetcher) = 0;

    virtual LObj::CPtr<IImage> CreateWritableGrayImage(const IImageInfo* info, int rowAlignment = 4) = 0;
    virtual LObj::CPtr<IImage> CreateWritableGrayImage(int width, int height, int resolution, int rowAlignment = 4) = 0;
    virtual LObj::CPtr<IImage> CreateWritableRGBImage(const IImageInfo* info, int rowAlignment = 4) = 0;
    virtual LObj::CPtr<IImage> CreateWritableRGBImage(int width, int height, int resolution, int rowAlignment = 4) = 0;
    virtual LObj::CPtr<IImage> CreateWritableBWImage(const IImageInfo* info) = 0;
    virtual LObj::CPtr<IImage> CreateWritableBWImage(int width, int height, int resolution) = 0;

    virtual LObj::CPtr<IImage> CreateWritableCopy(const IImage* image, int rowAlignment = 4) = 0;
    virtual void CopyImageData(const IImage* source, IImage* target) = 0;

    // Read-only images of one colour.
    virtual LObj::CPtr<IImage> CreateFilledGrayImage(const IImageInfo* info, uint8_t ink) = 0;
    virtual LObj::CPtr<IImage> CreateFilledRGBImage(const IImageInfo* info, const CColor& colour) = 0;
    virtual LObj::CPtr<IImage> CreateFilledBWImage(const IImageInfo* info, int bwColor) = 0;
    virtual LObj::CPtr<IImage> CreateFilledBWImage(int width, int height, int resolution, int bwColor) = 0;

    virtual void CopyImageRegion(const IImage* source, IImage* target, const LObj::CPoint& offset,
        const IRegion* region) = 0;
    virtual CColor EstimateBackgroundColor(const IImage* image, int margin, int reserved) = 0;
    virtual void CalculateAdjustedSize(const IImageInfo* info, int mode, int horizontalResolution,
        int verticalResolution, const CSize& paperSize, CAdjustedSize& result) = 0;
    virtual int GetOrientation(const IImage* image) = 0;
};

} // namespace Image
