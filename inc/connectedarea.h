// An 8-connected black area of a bitonal image, as a node of the framework's intrusive tree: its bounding
// rectangle, the link to the area it was merged into, and its run, pixel and vertical-overlap counts.
// Also the run record that labels one black run with its area.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "tesselapi.h"

class TESSEL_API CConnectedArea : public LObj::CTree<CConnectedArea, LObj::CTreeBase, LObj::CTreeBase> {
public:
    CConnectedArea() = default;

    // The end of the merged-into chain: the area this one is now part of.
    CConnectedArea* GetFinalArea()
    {
        CConnectedArea* area = this;
        while (area->MergedInto != nullptr) {
            area = area->MergedInto;
        }
        return area;
    }

    static void* operator new(size_t bytes) { return LObj::doAlloc(bytes); }
    static void operator delete(void* p) { LObj::doFree(p); }

    // Right and bottom exclusive; inverted until the first run is added.
    LObj::CRect Rect = LObj::CRect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    CConnectedArea* MergedInto = nullptr;
    int32_t RunCount = 0;
    int32_t PixelCount = 0;
    // Black pixels of the area whose upper neighbour is black.
    int32_t VerticalOverlap = 0;
};

// One run of a line as its 32-bit word (start in the low half, end in the high half) and its area.
// A line's records end with a terminator record: the terminator word and no area.
struct CConnectedAreaRun {
    // The line terminator (32767, -1) as one word, and its first half.
    static constexpr uint32_t TerminatorWord = 0xFFFF7FFFu;
    static constexpr int16_t LineEnd = 32767;

    // Plain data, so that large buffers of records need no initialisation.
    uint32_t Run;
    CConnectedArea* Area;

    // Both halves read unsigned, so a terminator's end (65535) lies beyond every start.
    int Start() const { return static_cast<int>(Run & 0xFFFFu); }
    int End() const { return static_cast<int>(Run >> 16); }
    bool IsTerminator() const { return Area == nullptr; }

    static uint32_t ReadWord(const int16_t* position)
    {
        uint32_t word;
        std::memcpy(&word, position, sizeof(word));
        return word;
    }
};
