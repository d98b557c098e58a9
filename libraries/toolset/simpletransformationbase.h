// The common base of the simple row fetchers: the strip rule, one strip loop with the row kernel as a
// callable, and the region-or-whole-image helper.
#pragma once
#include <algorithm>
#include <type_traits>
#include "objectmodel.h"
#include "pixeltraits.h"

namespace Image {

// The source itself, after the caller's own report of a missing one at (file, line).
const IImage* CheckedSource(const IImage* source, const char* file, int line);

// The result row's own source row: the same one, unless a fetcher says otherwise.
struct CSameRow {
    int operator()(int y) const { return y; }
};

// Non-polymorphic member base: the source, its size, the strip height (set by the derived fetcher)
// and an editable copy of the source's info for the result image.
class CSimpleTransformationBase {
public:
    explicit CSimpleTransformationBase(const IImage* source);
    ~CSimpleTransformationBase();
    CSimpleTransformationBase(const CSimpleTransformationBase&) = delete;
    CSimpleTransformationBase& operator=(const CSimpleTransformationBase&) = delete;

    // First and one-past-last row of the strip holding row.
    int StripBegin(int row) const { return Image::StripBegin(row, rowsPerStrip); }
    int StripEnd(int row) const { return std::min(resultHeight, StripBegin(row) + rowsPerStrip); }
    // The fetcher's own copy of the source's info, for the result image.
    const IImageInfo* GetResultImageInfo() const { return imageInfo.Ptr(); }

protected:
    // A result of another size than the source: its info and its rows.
    void SetResultSize(int resultWidth, int rows);

    // Every row y of the strip holding row (a row outside the result is the internal error at (file, rowLine)):
    // kernel(source row, the writer's buffer for y, y) fills the row, a bitonal kernel returning the end of
    // its line; the source row (sourceRow(y) of the source) is given back, the result row committed.
    // TReader is the writer's own colority unless given.
    template <class TReader = void, class TWriter, class TKernel, class TSourceRow = CSameRow>
    void FetchStrip(int row, TWriter* writer, const char* file, int rowLine, TKernel kernel,
        TSourceRow sourceRow = TSourceRow()) const
    {
        using Reader = std::conditional_t<std::is_void<TReader>::value,
            typename TPixelTraitsOf<TWriter>::Reader, TReader>;
        if (row < 0 || row >= resultHeight) {
            LObj::GenerateInternalError(file, rowLine);
            return;
        }
        LObj::CPtr<Reader> reader;
        GetImageReader(source.Ptr(), reader);
        CheckedPointer(writer);
        const int end = StripEnd(row);
        for (int y = StripBegin(row); y < end; ++y) {
            const int from = sourceRow(y);
            auto* out = writer->GetLineBuffer(y);
            if constexpr (std::is_same<TWriter, IRLEImageWriter>::value) {
                int16_t* lineEnd = kernel(reader->GetLine(from), out, y);
                reader->ReleaseLine(from);
                writer->SetLineEnd(y, lineEnd);
            } else {
                kernel(reader->GetLine(from), out, y);
                reader->ReleaseLine(from);
            }
            writer->ReleaseLine(y);
        }
    }

    LObj::CPtr<const IImage> source;
    int width = 0;
    int height = 0;
    int rowsPerStrip = 1;
    LObj::CPtr<IImageInfo> imageInfo;

private:
    int resultHeight = 0;
};

LObj::CPtr<IRegion> GetRegionOrWholeImage(const IRegion* region, const LObj::CRect& rect);
void GetRegionOrWholeImage(LObj::CPtr<IRegion>& result, IRegion* region, const LObj::CRect* rect);

} // namespace Image
