// The 2x enlargement fetcher of gray and RGB images: source pixels stay at the even positions, the pixels
// between them come from fixed 4-tap and 4 x 4 kernels in 15-bit fixed point, each summing to 32768.
#pragma once
#include "toolset/objectmodel.h"

namespace Image {

// Even result row: R1 at the even pixels, the 4-tap kernel between them. Odd result row: the 4-tap kernel
// down the four rows at the even pixels, the 4 x 4 kernel at the odd ones. Channels interleaved.
void StretchTwiceEvenRow(const uint8_t* r1, int width, uint8_t* out, int channels);
void StretchTwiceOddRow(const uint8_t* const rows[4], int width, uint8_t* out, int channels);

class CStretchTwiceFourierInterpolationBase {
public:
    CStretchTwiceFourierInterpolationBase(const IImage* image, int resultWidth, int resultHeight);

protected:
    LObj::CPtr<const IImage> sourceImage;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int resultWidth = 0;
    int resultHeight = 0;
};

template <class TFetcher, class TReader, class TWriter, class TColor>
class CStretchTwiceFourierInterpolation : public TFetcher, public CStretchTwiceFourierInterpolationBase {
public:
    CStretchTwiceFourierInterpolation(const IImage* image, int width, int height)
        : CStretchTwiceFourierInterpolationBase(image, width, height),
          rowsPerStrip(std::max(1, 260000 / (static_cast<int>(sizeof(TColor)) * std::max(1, width))))
    {
    }

    void Fetch(int row, TWriter* writer) override
    {
        if (row < 0 || row >= resultHeight) {
            LObj::GenerateInternalError("stretchtwicefourierinterpolation", 58);
            return;
        }
        LObj::CPtr<TReader> reader;
        GetImageReader(sourceImage.Ptr(), reader);
        const int channels = static_cast<int>(sizeof(TColor));
        const int first = row / rowsPerStrip * rowsPerStrip;
        const int end = std::min(resultHeight, first + rowsPerStrip);
        // Rows s - 1 .. s + 2; a slot clamped into the image shares its row and is not released.
        int index[4];
        bool owned[4];
        const uint8_t* rows[4];
        const int s = first / 2;
        for (int j = 0; j < 4; ++j) {
            Take(reader.Ptr(), s - 1 + j, j, index, owned, rows);
        }
        for (int j = 0; j < 4; ++j) {
            Share(j, index, owned, rows);
        }
        for (int y = first; y < end; ++y) {
            uint8_t* out = reinterpret_cast<uint8_t*>(CheckedPointer(writer)->GetLineBuffer(y));
            if (y % 2 == 0) {
                StretchTwiceEvenRow(rows[1], sourceWidth, out, channels);
            } else {
                StretchTwiceOddRow(rows, sourceWidth, out, channels);
                if (y / 2 < sourceHeight - 1 && y + 1 < end) {
                    Drop(reader.Ptr(), index[0], owned[0]);
                    for (int j = 0; j < 3; ++j) {
                        index[j] = index[j + 1];
                        owned[j] = owned[j + 1];
                        rows[j] = rows[j + 1];
                    }
                    Take(reader.Ptr(), y / 2 + 3, 3, index, owned, rows);
                    Share(3, index, owned, rows);
                }
            }
            writer->ReleaseLine(y);
        }
        for (int j = 0; j < 4; ++j) {
            Drop(reader.Ptr(), index[j], owned[j]);
        }
    }

private:
    void Take(TReader* reader, int y, int slot, int* index, bool* owned, const uint8_t** rows) const
    {
        index[slot] = std::min(std::max(y, 0), sourceHeight - 1);
        owned[slot] = index[slot] == y;
        rows[slot] = owned[slot] ? reinterpret_cast<const uint8_t*>(reader->GetLine(y)) : nullptr;
    }
    // A clamped slot points at the row of the slot that holds the same source row.
    static void Share(int slot, const int* index, const bool* owned, const uint8_t** rows)
    {
        for (int j = 0; j < 4 && !owned[slot]; ++j) {
            if (owned[j] && index[j] == index[slot]) {
                rows[slot] = rows[j];
                return;
            }
        }
    }
    static void Drop(TReader* reader, int index, bool owned)
    {
        if (owned) {
            reader->ReleaseLine(index);
        }
    }

    int rowsPerStrip;
};

typedef CStretchTwiceFourierInterpolation<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor>
    CStretchTwiceFourierInterpolationGray;
typedef CStretchTwiceFourierInterpolation<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor>
    CStretchTwiceFourierInterpolationRGB;

} // namespace Image
