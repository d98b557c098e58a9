// The common base of the simple row fetchers and the region-or-whole-image helper.
#include "simpletransformationbase.h"

namespace Image {

const IImage* CheckedSource(const IImage* source, const char* file, int line)
{
    if (source == nullptr) {
        LObj::GenerateInternalError(file, line);
    }
    return source;
}

// Until SetResultSize says otherwise, the result has the source's size. The strip height stays at
// one row unless the derived fetcher changes it.
CSimpleTransformationBase::CSimpleTransformationBase(const IImage* source) : source(source)
{
    if (source == nullptr) {
        LObj::GenerateInternalError("simpletransformationbase", 25);
    }
    LObj::CPtr<IImageInfo> info = this->source->GetImageInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    resultHeight = height;
    // Counted in int16 values, two to a word, and doubled as size_t so that the product is not
    // computed in int.
    widestLine = 2 * static_cast<size_t>(MaxRLELineWords(width));
    LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
    imageInfo = editor->CreateEditableCopy(info.Ptr(), false, false);
}

CSimpleTransformationBase::~CSimpleTransformationBase()
{
    // The kept reader goes before the source it reads from.
    bitonalReader.Release();
    imageInfo.Release();
    source.Release();
}

// Leaves width and height alone, as they still describe the source.
void CSimpleTransformationBase::SetResultSize(int resultWidth, int rows)
{
    CreateImageInfoEditor()->SetSize(imageInfo.Ptr(), resultWidth, rows);
    resultHeight = rows;
    // The info already has the true result width, so the parameter can be reused for the wider of
    // the two. With a source 1000 wide and a result 600 wide, scratch lines keep room for 1000.
    resultWidth = std::max(resultWidth, width);
    widestLine = std::max(widestLine, 2 * static_cast<size_t>(MaxRLELineWords(resultWidth)));
}

LObj::CPtr<IRegion> GetRegionOrWholeImage(const IRegion* region, const LObj::CRect& rect)
{
    if (region != nullptr) {
        // The caller's region itself, with a reference of its own.
        return LObj::CPtr<IRegion>(const_cast<IRegion*>(region));
    }
    return CreateRegionFromRect(rect);
}

void GetRegionOrWholeImage(LObj::CPtr<IRegion>& result, IRegion* region, const LObj::CRect* rect)
{
    // The rect is looked at only when there is no region, so it may be null otherwise.
    result = region != nullptr ? LObj::CPtr<IRegion>(region) : CreateRegionFromRect(*CheckedPointer(rect));
}

} // namespace Image
