// The change codes of the sweep line.
#include "sweepline.h"

int CombineSweepLineChanges(int a, int b)
{
    switch (b) {
    case SLC_None:
        return a;
    case SLC_Both:
        return SLC_Both;
    case SLC_Ended:
    case SLC_Started:
        if (a < 0 || a > SLC_Both) {
            LObj::GenerateInternalError("sweepline", b == SLC_Ended ? 139 : 155);
            return SLC_None;
        }
        // The codes are bit flags, Ended 1 and Started 2, so the or joins them: Ended and Started
        // give 3, Both, and repeats change nothing.
        return a | b;
    default:
        LObj::GenerateInternalError("sweepline", 160);
        return SLC_None;
    }
}
