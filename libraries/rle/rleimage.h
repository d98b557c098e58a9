// A whole bitonal image in one block of the framework allocator, the handle that holds it, and
// the operations on whole images (word count, transposition, validity, line-by-line combination).
//
// Block layout, one allocation: [count | capacity | height | width] [leading terminator]
// [capacity words of lines, one after another, free room behind the last] [guard word].
//
// Making a block by hand (e.g. copying the lines of an image):
//     CRLEImage image(CRLEImageData::Create(words));   // capacity in words; the handle takes the reference
//     int16_t* out = image.GetLines();
//     ... write each line, ending it with RLEWriteTerminator(out) ...
//     image.GetData()->SetSize(width, height);
#pragma once
#include <cstddef>
#include <cstdint>
#include <loamobj/object.h>
#include "rle/rleline.h"

class CRLEImageData : public LObj::CFastObject {
public:
    // Written behind the last capacity word when a block is made, and never again.
    static constexpr uint32_t GuardWord = 0xB10CD00Du;

    // A new block with room for capacity words: count 0, size 0 x 0, leading terminator and guard written.
    static CRLEImageData* Create(int capacity);
    // A new block with the source's capacity, size and every capacity word; count 0.
    static CRLEImageData* Clone(const CRLEImageData* source);

    int GetCapacity() const { return capacity; }
    int GetHeight() const { return height; }
    int GetWidth() const { return width; }
    void SetSize(int newWidth, int newHeight)
    {
        width = newWidth;
        height = newHeight;
    }

    // The first coordinate of line 0.
    int16_t* GetLines() { return reinterpret_cast<int16_t*>(Words() + 1); }
    const int16_t* GetLines() const { return reinterpret_cast<const int16_t*>(Words() + 1); }
    uint32_t GetLeadingWord() const { return Words()[0]; }
    uint32_t GetGuard() const { return Words()[capacity + 1]; }

private:
    explicit CRLEImageData(int capacity);
    ~CRLEImageData() override = default;

    // The leading terminator, then the capacity words, then the guard.
    uint32_t* Words() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* Words() const { return reinterpret_cast<const uint32_t*>(this + 1); }

    int32_t capacity;
    int32_t height = 0;
    int32_t width = 0;
};

// Table pointer, count, capacity, height, width; the words follow without a gap.
static_assert(sizeof(CRLEImageData) == 24, "block header layout");

// A handle holding one reference to a block, or none.
class CRLEImage {
public:
    CRLEImage() = default;
    explicit CRLEImage(CRLEImageData* block) : data(block) {}

    bool IsEmpty() const { return data.IsNull(); }
    void Release() { data.Release(); }
    void SetData(CRLEImageData* block) { data = block; }

    // Each reports the framework's null-pointer error on an empty handle.
    int GetHeight() const { return data->GetHeight(); }
    int GetWidth() const { return data->GetWidth(); }
    int16_t* GetLines() { return data->GetLines(); }
    const int16_t* GetLines() const { return data->GetLines(); }
    CRLEImageData* GetData() const { return &*data; }

    // Words the height lines take, terminators included; 0 for an empty handle.
    int GetUsedWordCount() const;
    static int GetUsedWordCount(const CRLEImage& image) { return image.GetUsedWordCount(); }

    // result: width = source height, height = source width, line x = the black runs of column x.
    static void Transpose(const CRLEImage& source, CRLEImage& result);

    bool IsValid() const;

private:
    LObj::CPtr<CRLEImageData> data;
};

// Steps of the transposition over height lines of the given width, one after another.
// counts has width + 1 entries and receives the vertical runs of every column.
void CountColumnRuns(const int16_t* firstLine, int* counts, int width, int height);
// Writes the vertical runs of column x at cursors[x] (advancing it), each column line ended.
void TransposeRLELines(const int16_t* firstLine, int16_t** cursors, int width, int height);

// result line y = operation(line y of a, line y of b); the shorter image lends empty lines.
void CombineRLEImages(CRLEImage& result, const CRLEImage& a, const CRLEImage& b, TRLELineOperation operation);
void CombineSameSizeRLEImages(CRLEImage& result, const CRLEImage& a, const CRLEImage& b,
    TRLELineOperation operation);
// Pixelwise AND and OR of two images of one size.
void IntersectRLEImages(CRLEImage& result, const CRLEImage& a, const CRLEImage& b);
void UniteRLEImages(CRLEImage& result, const CRLEImage& a, const CRLEImage& b);
