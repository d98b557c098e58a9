// The common base of the simple row fetchers: the strip rule, one strip loop with the row kernel as a
// callable, and the region-or-whole-image helper.
#pragma once
#include <algorithm>
#include <atomic>
#include <type_traits>
#include "bitonallinescratch.h"
#include "objectmodel.h"
#include "pixeltraits.h"
#include "rle/rleline.h"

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
        CheckedPointer(writer);
        CHeldReader<Reader> reader(*this);
        const int end = StripEnd(row);
        if constexpr (std::is_same<TWriter, IRLEImageWriter>::value) {
            // Built in scratch and handed over whole: the writer's buffer would be filled with the old line
            // first and scanned again at its release.
            const CBitonalLineScratch scratch = BitonalScratch();
            int16_t* out = scratch.Data();
            for (int y = StripBegin(row); y < end; ++y) {
                const int from = sourceRow(y);
                const int16_t* lineEnd = kernel(reader->GetLine(from), out, y);
                reader->ReleaseLine(from);
                writer->PutLine(y, out, static_cast<int>(lineEnd - out));
            }
        } else {
            for (int y = StripBegin(row); y < end; ++y) {
                const int from = sourceRow(y);
                auto* out = writer->GetLineBuffer(y);
                kernel(reader->GetLine(from), out, y);
                reader->ReleaseLine(from);
                writer->ReleaseLine(y);
            }
        }
        reader.Finish();
    }

    // As FetchStrip for a bitonal kernel whose lines never pass the result's widest line: kernel(source line,
    // place, y) writes row y where the writer reserves it, so that the line is checked and kept without a copy.
    template <class TKernel>
    void FetchStripInPlace(int row, IRLEImageWriter* writer, const char* file, int rowLine, TKernel kernel) const
    {
        BitonalStrip(row, writer, file, rowLine, [writer, &kernel](IRLEImageReader* reader, int y) {
            const int16_t* line = reader->GetLine(y);
            int16_t* place = writer->ReserveLine(y);
            writer->PutReservedLine(y, kernel(line, place, y));
            reader->ReleaseLine(y);
        });
    }

    // Every bitonal row y of the strip holding row is the source's row sourceRow(y) unchanged, copied once (the
    // writer takes it through the reader).
    template <class TSourceRow>
    void CopyStrip(int row, IRLEImageWriter* writer, const char* file, int rowLine, TSourceRow sourceRow) const
    {
        BitonalStrip(row, writer, file, rowLine, [writer, &sourceRow](IRLEImageReader* reader, int y) {
            writer->CopyLine(y, reader, sourceRow(y));
        });
    }

    // Room for the widest source or result line.
    CBitonalLineScratch BitonalScratch() const { return CBitonalLineScratch(widestLine); }

    LObj::CPtr<const IImage> source;
    int width = 0;
    int height = 0;
    int rowsPerStrip = 1;
    LObj::CPtr<IImageInfo> imageInfo;

private:
    // writeRow(source reader, y) for every row y of the strip holding row, after the row and writer checks.
    template <class TWriteRow>
    void BitonalStrip(int row, IRLEImageWriter* writer, const char* file, int rowLine, TWriteRow writeRow) const;

    // A source reader kept over fetches: a fetcher writing one row per fetch would otherwise make and drop one
    // per row. Fetches of one image are serial; a fetcher serving several images at once makes its own.
    template <class TReader> class CHeldReader {
    public:
        explicit CHeldReader(const CSimpleTransformationBase& base) : base(base)
        {
            if constexpr (std::is_same<TReader, IRLEImageReader>::value) {
                if (!base.bitonalReaderBusy.exchange(true, std::memory_order_acquire)) {
                    held = true;
                    if (base.bitonalReader == nullptr) {
                        GetImageReader(base.source.Ptr(), base.bitonalReader);
                    }
                    reader = base.bitonalReader.Ptr();
                    return;
                }
            }
            GetImageReader(base.source.Ptr(), own);
            reader = own.Ptr();
        }
        ~CHeldReader()
        {
            if (held) {
                if (!finished) { // left by an exception: a row may be left taken, so start afresh
                    base.bitonalReader.Release();
                }
                base.bitonalReaderBusy.store(false, std::memory_order_release);
            }
        }
        CHeldReader(const CHeldReader&) = delete;
        CHeldReader& operator=(const CHeldReader&) = delete;
        TReader* operator->() const { return reader; }
        TReader* Get() const { return reader; }
        // The strip is done and every row given back (cheaper per fetch than counting uncaught exceptions).
        void Finish() { finished = true; }

    private:
        const CSimpleTransformationBase& base;
        LObj::CPtr<TReader> own;
        TReader* reader = nullptr;
        bool held = false;
        bool finished = false;
    };

    int resultHeight = 0;
    size_t widestLine = 0; // int16 values of the widest source or result line
    mutable LObj::CPtr<IRLEImageReader> bitonalReader;
    mutable std::atomic<bool> bitonalReaderBusy{false};
};

template <class TWriteRow>
void CSimpleTransformationBase::BitonalStrip(int row, IRLEImageWriter* writer, const char* file, int rowLine,
    TWriteRow writeRow) const
{
    if (row < 0 || row >= resultHeight) {
        LObj::GenerateInternalError(file, rowLine);
        return;
    }
    CheckedPointer(writer);
    CHeldReader<IRLEImageReader> reader(*this);
    const int end = StripEnd(row);
    for (int y = StripBegin(row); y < end; ++y) {
        writeRow(reader.Get(), y);
    }
    reader.Finish();
}

LObj::CPtr<IRegion> GetRegionOrWholeImage(const IRegion* region, const LObj::CRect& rect);
void GetRegionOrWholeImage(LObj::CPtr<IRegion>& result, IRegion* region, const LObj::CRect* rect);

} // namespace Image
