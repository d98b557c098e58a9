// Row-by-row access to an image of any origin through its reader, and whole-image byte planes for the
// image core's own transformers.
#pragma once
#include <cstdint>
#include <vector>
#include <gesso/image.h>
#include "image.h"

namespace Gesso {

// One row held at a time; the previous one is given back when the next is asked, and the last at the end.
class CImageRows {
public:
    explicit CImageRows(const Image::IImage* image);
    ~CImageRows() { Give(); }
    CImageRows(const CImageRows&) = delete;
    CImageRows& operator=(const CImageRows&) = delete;

    int Colority() const { return colority; }
    int Width() const { return width; }
    int Height() const { return height; }
    const uint8_t* Row(int y);     // gray and RGB bytes
    const int16_t* Line(int y);    // bitonal; a malformed line of a foreign image is an internal error

private:
    void Give();

    int colority;
    int width;
    int height;
    LObj::CPtr<LObj::IObject> reader;
    Image::IGrayImageReader* gray = nullptr;
    Image::IRGBImageReader* rgb = nullptr;
    Image::IRLEImageReader* rle = nullptr;
    bool own = false; // the image core's own images give valid lines
    int held = -1;
};

// An image's pixels in one array: channels 1 (gray ink, or bitonal with 255 = black) or 3 (B, G, R).
struct CPlane {
    int Width = 0;
    int Height = 0;
    int Channels = 1;
    std::vector<uint8_t> Data;
    uint8_t* Row(int y) { return Data.data() + static_cast<size_t>(y) * Width * Channels; }
    const uint8_t* Row(int y) const { return Data.data() + static_cast<size_t>(y) * Width * Channels; }
};
CPlane ReadPlane(const Image::IImage* image);

// A finished writable image of the info's size made from a plane: gray and RGB bytes as they are,
// bitonal black where a byte is not 0.
LObj::CPtr<Image::IImage> ImageFromPlane(int colority, const CPlane& plane, const Image::IImageInfo* info);

// Copies every row of source into a writable store of the same colority and size.
void CopyRows(const Image::IImage* source, CImageStore* target);

// A new writable store and its image, of the info's size.
LObj::CPtr<CImage> NewWritableImage(int colority, const Image::IImageInfo* info, int rowAlignment = 4);

} // namespace Gesso
