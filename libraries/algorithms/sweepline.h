// A sweep line over rectangular regions: walks rows downwards and keeps the regions active on the current row
// (top <= y < bottom), saying whether some ended or started since the row before. A move back starts over.
#pragma once
#include <loamobj/loamobj.h>
#include <loamobj/sort.h>

// What changed on a move: 0 nothing, 1 some region ended, 2 some region started, 3 both.
enum TSweepLineChange { SLC_None = 0, SLC_Ended = 1, SLC_Started = 2, SLC_Both = 3 };

// a | b for changes 0..3; anything else is an internal error ("sweepline", 139, 155, 160).
int CombineSweepLineChanges(int a, int b);

// TRegion starts with its bounding rectangle: an LObj::CRect member Rect (bottom exclusive).
template <class TRegion> class CSweepLine {
public:
    explicit CSweepLine(LObj::CArray<TRegion>* activeRegions) : active(activeRegions) {}

    void SetRegions(const LObj::CArray<TRegion>& regions)
    {
        events.DeleteAll();
        for (const TRegion& region : regions) {
            // A region of no rows would be added after its row's removal test and never leave.
            if (region.Rect.top >= region.Rect.bottom) {
                continue;
            }
            events.Add(CEvent{region, 0, region.Rect.top});
            events.Add(CEvent{region, 1, region.Rect.bottom});
        }
        LObj::Sort(events, &CompareEventsByRow);
        nextEvent = 0;
        currentRow = -1;
        active->DeleteAll();
    }

    TSweepLineChange MoveToRow(int row)
    {
        if (row < 0) {
            LObj::GenerateInternalError("sweepline", 169);
            return SLC_None;
        }
        if (row == currentRow) {
            return SLC_None;
        }
        int change = SLC_None;
        int from = currentRow + 1;
        if (currentRow < 0 || row < currentRow) {
            nextEvent = 0;
            active->DeleteAll();
            from = 0;
        }
        for (int y = from; y <= row; ++y) {
            change = CombineSweepLineChanges(change, StepRow(y));
        }
        currentRow = row;
        return static_cast<TSweepLineChange>(change);
    }

    TSweepLineChange StepRow(int row)
    {
        while (nextEvent < events.Size() && events[nextEvent].Row < row) {
            ++nextEvent;
        }
        const bool removed = RemoveEndedRegions(row);
        const bool added = AddStartedRegions(row);
        return static_cast<TSweepLineChange>((removed ? SLC_Ended : 0) | (added ? SLC_Started : 0));
    }

    bool RemoveEndedRegions(int row)
    {
        bool removed = false;
        for (int i = active->Size() - 1; i >= 0; --i) {
            if ((*active)[i].Rect.bottom == row) {
                active->DeleteAt(i);
                removed = true;
            }
        }
        return removed;
    }

    bool AddStartedRegions(int row)
    {
        bool added = false;
        for (int i = nextEvent; i < events.Size() && events[i].Row <= row; ++i) {
            if (events[i].Kind == 0) {
                active->Add(events[i].Region);
                added = true;
            }
        }
        return added;
    }

    int GetCurrentRow() const { return currentRow; }

private:
    struct CEvent {
        TRegion Region;
        int Kind; // 0 start, 1 end
        int Row;
    };
    // The sign of row(a) - row(b), without the overflow of the difference.
    static int CompareEventsByRow(const CEvent& a, const CEvent& b) { return (a.Row > b.Row) - (a.Row < b.Row); }

    LObj::CArray<CEvent> events;
    int nextEvent = 0;
    LObj::CArray<TRegion>* active;
    int currentRow = -1;
};
