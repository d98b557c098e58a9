// The denoise family's process-wide tables: square roots, gradient directions and small byte maps, and the two
// rounding-offset tables of the pyramid. Built once under a lock, read by any thread, given back at unload.
// The position in the offset tables belongs to the calling thread's current run (ResetRandomSequence).
#pragma once
#include <cstdint>

namespace Image {

class CDenoiseLookupTables {
public:
    static constexpr int OffsetTableSize = 65536;
    // The offset tables repeat their first entries past their end, so that a run of this many from any index
    // is read in one load.
    static constexpr int OffsetRunSlack = 16;

    // The one object; its tables exist from the first Build or StartRandomSequence until the module unloads.
    static CDenoiseLookupTables& Instance();

    // The five lookup tables; concurrent first users wait for the one build.
    void Build();
    bool IsBuilt() const;
    // The two offset tables (from crt_rand after crt_srand(1)); StartRandomSequence builds them itself.
    void BuildOffsets();

    // A run's sequence starts as after a fresh build: cursor 0, running index 0 (this thread only).
    static void ResetRandomSequence();
    // Running index = T32[cursor], the cursor moves on; returns the running index, where the next line
    // takes its consecutive offsets from.
    int StartRandomSequence();
    static int GetCursor();

    // Gives every table back; only while no run can use them.
    void Reset();

    const uint8_t* SquareRoot() const { return squareRoot; }      // 10,000 entries, floor(sqrt(i))
    const uint8_t* Direction() const { return direction; }        // (gx + 255) + 512 * (gy + 255), codes 0..3
    const uint8_t* DistanceFrom127() const { return distance127; } // 256 entries
    const uint8_t* DivisionByThree() const { return divideBy3; }   // 768 entries
    const uint8_t* ShiftedClamp() const { return shiftedClamp; }  // 512 entries, clamp(i - 128, 0, 255)
    const uint8_t* Offsets16() const { return offsets16; }        // 65,536 entries, r & 15
    const uint8_t* Offsets32() const { return offsets32; }        // 65,536 entries, r & 31

    ~CDenoiseLookupTables();

private:
    CDenoiseLookupTables() = default;
    CDenoiseLookupTables(const CDenoiseLookupTables&) = delete;
    CDenoiseLookupTables& operator=(const CDenoiseLookupTables&) = delete;

    uint8_t* squareRoot = nullptr;
    uint8_t* direction = nullptr;
    uint8_t* distance127 = nullptr;
    uint8_t* divideBy3 = nullptr;
    uint8_t* shiftedClamp = nullptr;
    uint8_t* offsets16 = nullptr;
    uint8_t* offsets32 = nullptr;
};

// The direction code of a gradient (gx, gy): 0 nearly horizontal gradient, 2 nearly vertical, 1 and 3 diagonals.
int DenoiseDirectionCode(int gx, int gy);

} // namespace Image
