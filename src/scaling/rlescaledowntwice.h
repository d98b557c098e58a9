// The bitonal halving fetcher: a result pixel is black when at least the least black count of the four
// pixels of its 2 x 2 block are black, pixels beyond the source counting as white. Works on run lists.
#pragma once
#include "toolset/objectmodel.h"

namespace Image {

// Result line of the rows a and b (b may be the empty line) for a count of 1..4; returns the position
// behind its terminator. The result is a valid line of width (source width + 1) / 2. scratch holds two
// lines of the source width (4 * MaxRLELineWords(source width) values) and may not overlap out.
int16_t* RLEHalveLines(const int16_t* a, const int16_t* b, int minBlackCount, int16_t* out, int16_t* scratch);

class CRleScaleDownTwice : public IRLEImageFetcher {
public:
    CRleScaleDownTwice(const IImage* image, int resultWidth, int resultHeight, int minBlackCount);
    void Fetch(int row, IRLEImageWriter* writer) override;

private:
    LObj::CPtr<const IImage> sourceImage;
    int sourceWidth = 0;
    int sourceHeight = 0;
    int resultWidth = 0;
    int resultHeight = 0;
    int minBlackCount = 0;
};

} // namespace Image
