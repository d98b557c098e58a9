// The row fetcher of the gray and RGB transposition: result row r is source column r. Each fetch holds
// every source row and fills its strip of result rows tile by tile, so that reads and writes stay in cache.
#pragma once
#include <vector>
#include "toolset/objectmodel.h"
#include "toolset/simpletransformationbase.h"

namespace Image {

// out[j][i] = rows[i][column + j] for i < rowCount and j < columnCount: columnCount source columns, read
// down rowCount source rows, become the first rowCount pixels of columnCount result rows.
void TransposeColumns(const CGrayColor* const* rows, CGrayColor* const* out, int rowCount, int column, int columnCount);
void TransposeColumns(const CRGBColor* const* rows, CRGBColor* const* out, int rowCount, int column, int columnCount);
// The plain per-pixel road, the reference of the tiled ones.
template <class TColor>
void TransposeColumnsScalar(const TColor* const* rows, TColor* const* out, int rowCount, int column, int columnCount)
{
    for (int j = 0; j < columnCount; ++j) {
        TColor* line = out[j];
        for (int i = 0; i < rowCount; ++i) {
            line[i] = rows[i][column + j];
        }
    }
}

template <class TColor> class CTransposeImage : public CPixelTraits<TColor>::Fetcher {
public:
    explicit CTransposeImage(const IImage* image) : sourceImage(image)
    {
        if (image == nullptr) {
            LObj::GenerateInternalError("transposeimageimpl", 17);
            return;
        }
        const LObj::CPtr<IImageInfo> info = image->GetImageInfo();
        sourceWidth = info->GetWidth();
        sourceHeight = info->GetHeight();
        resultWidth = sourceHeight;
        resultHeight = sourceWidth;
        rowsPerStrip = CPixelTraits<TColor>::StripRows(resultWidth);
        const LObj::CPtr<IImageInfoEditor> editor = CreateImageInfoEditor();
        resultImageInfo = editor->CreateEditableCopy(info.Ptr(), true, false);
        editor->SetSize(resultImageInfo.Ptr(), resultWidth, resultHeight);
        // Columns become rows, so the two resolutions change places.
        editor->SetResolution(resultImageInfo.Ptr(), info->GetVerticalResolution(), info->GetHorizontalResolution());
    }

    const IImageInfo* GetResultImageInfo() const { return resultImageInfo.Ptr(); }

    void Fetch(int row, typename CPixelTraits<TColor>::Writer* writer) override
    {
        if (row < 0 || row >= resultHeight) {
            LObj::GenerateInternalError("transposeimageimpl", 39);
            return;
        }
        if (resultWidth != sourceHeight) {
            LObj::GenerateInternalError("transposeimageimpl", 40);
            return;
        }
        if (sourceWidth != resultHeight) {
            LObj::GenerateInternalError("transposeimageimpl", 41);
            return;
        }
        CheckedPointer(writer);
        LObj::CPtr<typename CPixelTraits<TColor>::Reader> reader;
        GetImageReader(sourceImage.Ptr(), reader);
        std::vector<const TColor*> rows(static_cast<size_t>(sourceHeight));
        for (int y = 0; y < sourceHeight; ++y) {
            rows[y] = reader->GetLine(y);
        }
        const int first = StripBegin(row, rowsPerStrip);
        const int end = std::min(resultHeight, first + rowsPerStrip);
        // The filled rows are left to the image, which keeps what a fetch wrote without a commit.
        std::vector<TColor*> out(static_cast<size_t>(end - first));
        for (int r = first; r < end; ++r) {
            out[r - first] = writer->GetLineBuffer(r);
        }
        TransposeColumns(rows.data(), out.data(), sourceHeight, first, end - first);
        for (int y = 0; y < sourceHeight; ++y) {
            reader->ReleaseLine(y);
        }
    }

private:
    LObj::CPtr<const IImage> sourceImage;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int resultWidth = 0;
    int resultHeight = 0;
    int rowsPerStrip = 1;
    LObj::CPtr<IImageInfo> resultImageInfo;
};

typedef CTransposeImage<CGrayColor> CTransposeGrayImage;
typedef CTransposeImage<CRGBColor> CTransposeRGBImage;

} // namespace Image
