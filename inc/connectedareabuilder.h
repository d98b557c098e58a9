// Finds the 8-connected black areas of a bitonal image line by line. Every run is labelled with an area;
// areas that a later line joins are merged lazily (a link and a rectangle union, no relabelling).
//
// Two modes:
// - two-line: only the records of the last line are kept (two arrays used in turn); merged areas are
//   deleted at the end of the line that merged them;
// - buffer: the records of every line go one after another into a caller's buffer (one record per word of
//   each line); merged areas live until ResolveMergedAreas, since earlier records may still point to them.
// TArea is CConnectedArea or a descendant with storage of its own.
#pragma once
#include <algorithm>
#include <cstring>
#include "connectedarea.h"

template <class TArea> class CConnectedAreaBuilder {
public:
    // New areas are appended to tree as its last children. buffer: room for the records of every line to
    // be added, or null for the two-line mode. firstRow: the row of the first line, for callers that start
    // inside an image.
    CConnectedAreaBuilder(LObj::CTreeBase& tree, int width, CConnectedAreaRun* buffer, int firstRow = 0)
        : tree(&tree), buffer(buffer), lineIndex(firstRow)
    {
        if (buffer == nullptr) {
            const int most = (std::max(width, 0) + 3) / 2;
            lineRecords[0].SetSize(most);
            lineRecords[1].SetSize(most);
            current = lineRecords[0].GetPtr();
        } else {
            lineRecords[1].SetSize(1);
            current = buffer;
        }
        previous = lineRecords[1].GetPtr();
        previous->Run = CConnectedAreaRun::TerminatorWord;
    }
    CConnectedAreaBuilder(const CConnectedAreaBuilder&) = delete;
    CConnectedAreaBuilder& operator=(const CConnectedAreaBuilder&) = delete;

    // Labels the line as the next row; returns the position behind its terminator.
    const int16_t* AddLine(const int16_t* line)
    {
        bool merged = false;
        const int16_t* end = LabelLine(previous, line, current, merged, lineIndex);
        if (merged) {
            MergeLinkedAreas();
        }
        if (buffer != nullptr) {
            previous = current;
            current += (end - line) / 2;
        } else {
            mergedAreas.DeleteAll();
            std::swap(previous, current);
        }
        ++lineIndex;
        return end;
    }

    // The labelling step of AddLine: previous holds the records of the line above (in order, ended by a
    // terminator record); current receives those of this line.
    const int16_t* LabelLine(const CConnectedAreaRun* previous, const int16_t* line, CConnectedAreaRun* current,
        bool& merged, int row)
    {
        merged = false;
        const CConnectedAreaRun* above = previous;
        for (; line[0] != CConnectedAreaRun::LineEnd; line += 2, ++current) {
            const int s = line[0];
            const int e = line[1];
            // Records that end before this run starts can touch no later run either.
            while (above->End() < s) {
                ++above;
            }
            CConnectedArea* area;
            int overlap = 0;
            if (above->Start() > e) {
                area = new TArea();
                tree->AddLast(area);
                ++areaCount;
            } else {
                area = above->Area;
                overlap = std::min(e, above->End()) - std::max(s, above->Start());
                const CConnectedAreaRun* next = above + 1;
                if (next->Start() <= e) {
                    CConnectedArea* runFinal = area->GetFinalArea();
                    do {
                        overlap += std::min(e, next->End()) - next->Start();
                        CConnectedArea* otherFinal = next->Area->GetFinalArea();
                        if (otherFinal != runFinal) {
                            otherFinal->MergedInto = runFinal;
                            merged = true;
                        }
                        ++next;
                    } while (next->Start() <= e);
                }
            }
            LObj::CRect& rect = area->Rect;
            rect.top = std::min(rect.top, row);
            rect.left = std::min(rect.left, s);
            rect.bottom = std::max(rect.bottom, row + 1);
            rect.right = std::max(rect.right, e);
            area->RunCount += 1;
            area->PixelCount += e - s;
            area->VerticalOverlap += overlap;
            current->Run = CConnectedAreaRun::ReadWord(line);
            current->Area = area;
        }
        current->Run = CConnectedAreaRun::TerminatorWord;
        current->Area = nullptr;
        return line + 2;
    }

    // Buffer mode: points every record written so far at its final area and deletes the merged areas.
    void ResolveMergedAreas()
    {
        if (mergedAreas.IsEmpty()) {
            return;
        }
        for (CConnectedAreaRun* record = FirstRecord(); record != current; ++record) {
            CConnectedArea* area = record->Area;
            if (area == nullptr || area->MergedInto == nullptr) {
                continue;
            }
            chain.DeleteAll();
            for (; area->MergedInto != nullptr; area = area->MergedInto) {
                chain.Add(area);
            }
            record->Area = area;
            for (CConnectedArea* link : chain) {
                link->MergedInto = area;
            }
        }
        mergedAreas.DeleteAll();
    }

    // Areas created less areas merged away: the number of final areas.
    int GetAreaCount() const { return areaCount; }
    // The row the next line will get.
    int GetLineIndex() const { return lineIndex; }
    bool HasMergedAreas() const { return !mergedAreas.IsEmpty(); }
    // The records of the line added last (the initial terminator record before the first line).
    const CConnectedAreaRun* GetLastLineRecords() const { return previous; }
    // Buffer mode: the number of records written to the buffer so far.
    int GetBufferPosition() const { return static_cast<int>(current - buffer); }
    // Buffer mode: drops the first count records of the buffer, moving the rest to its front; the records of
    // the line added last must stay.
    void RemoveFrontRecords(int count)
    {
        if (count <= 0) {
            return;
        }
        std::memmove(static_cast<void*>(buffer), buffer + count, sizeof(CConnectedAreaRun) * (current - buffer - count));
        previous -= count;
        current -= count;
    }

private:
    CConnectedAreaRun* FirstRecord() { return buffer != nullptr ? buffer : current; }

    // Folds every area of the line above that was linked to another during this line into its final area.
    void MergeLinkedAreas()
    {
        for (CConnectedAreaRun* record = current; record->Area != nullptr; ++record) {
            record->Area = record->Area->GetFinalArea();
        }
        for (const CConnectedAreaRun* record = previous; record->Area != nullptr; ++record) {
            CConnectedArea* area = record->Area;
            if (area->MergedInto == nullptr || area->GetParent() == &mergedAreas) {
                continue;
            }
            CConnectedArea* target = area->GetFinalArea();
            target->Rect.Union(area->Rect);
            target->RunCount += area->RunCount;
            target->PixelCount += area->PixelCount;
            target->VerticalOverlap += area->VerticalOverlap;
            --areaCount;
            mergedAreas.AddFirst(area);
        }
    }

    int areaCount = 0;
    LObj::CTreeBase* tree;
    CConnectedAreaRun* buffer;
    CConnectedAreaRun* current = nullptr;
    CConnectedAreaRun* previous = nullptr;
    int lineIndex;
    LObj::CTreeBase mergedAreas;
    LObj::CArray<CConnectedArea*> chain;
    LObj::CFastArray<CConnectedAreaRun, 64> lineRecords[2];
};
