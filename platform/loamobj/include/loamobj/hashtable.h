// A hash set of values (pointers, integers) with iteration by position.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include "errors.h"

namespace LObj {

// A position in a CHashTable; NotFound ends an iteration.
typedef int TPosition;
// Zero is free to mark the end because slot 0 has position 1.
const TPosition NotFound = 0;

// Open addressing with tombstones, so DeleteAt during an iteration moves nothing.
template <class T> class CHashTable {
public:
    bool Add(const T& value)
    {
        if (Find(value) != NotFound) {
            return false;
        }
        // At most half the slots may be full or deleted, so probing always meets an empty slot and
        // stops. With 16 slots, a ninth used slot triggers this: nine live values need 32 slots,
        // but if most were deleted, the table is rebuilt at 16 without the tombstones. An empty
        // table also gets its first slots here.
        if ((used + 1) * 2 > static_cast<int>(slots.size())) {
            Rehash(count + 1);
        }
        size_t i = Home(value);
        while (states[i] == S_Full) {
            i = (i + 1) & (slots.size() - 1);
        }
        // A reused tombstone was already counted in used.
        if (states[i] == S_Empty) {
            ++used;
        }
        slots[i] = value;
        states[i] = S_Full;
        ++count;
        return true;
    }
    bool Has(const T& value) const { return Find(value) != NotFound; }
    bool Delete(const T& value)
    {
        const TPosition position = Find(value);
        if (position == NotFound) {
            return false;
        }
        Remove(position - 1);
        return true;
    }
    int Size() const { return count; }
    bool IsEmpty() const { return count == 0; }
    void DeleteAll()
    {
        slots.clear();
        states.clear();
        count = 0;
        used = 0;
    }

    TPosition GetFirstPosition() const { return NextFull(0); }
    TPosition GetNextPosition(TPosition position) const
    {
        CheckPosition(position);
        // The position is the slot index plus one, so it is already the index of the next slot to
        // scan: slot 4 has position 5, and the scan goes on at slot 5.
        return NextFull(static_cast<size_t>(position));
    }
    const T& GetValue(TPosition position) const
    {
        CheckPosition(position);
        return slots[static_cast<size_t>(position - 1)];
    }
    // Gives the position that follows the deleted one.
    TPosition DeleteAt(TPosition position)
    {
        CheckPosition(position);
        Remove(static_cast<size_t>(position - 1));
        // The other values stay in their slots, so a loop can delete and go on. Add may rehash,
        // after which old positions no longer hold.
        return NextFull(static_cast<size_t>(position));
    }

private:
    enum TState : uint8_t { S_Empty = 0, S_Full = 1, S_Deleted = 2 };

    size_t Home(const T& value) const
    {
        // Pointers are aligned, so their low bits say little: mix before masking.
        const uint64_t hash = static_cast<uint64_t>(std::hash<T>()(value)) * 0x9E3779B97F4A7C15ull;
        // The mask works only for a power-of-two size, which Rehash keeps, and the table must have
        // slots before this is called.
        return static_cast<size_t>(hash >> 32) & (slots.size() - 1);
    }
    // Positions are slot indexes plus one.
    TPosition Find(const T& value) const
    {
        if (slots.empty()) {
            return NotFound;
        }
        size_t i = Home(value);
        // Deleted slots are passed over, because the value may have been placed beyond one while
        // it was still full. Only an empty slot proves that the value is absent.
        while (states[i] != S_Empty) {
            if (states[i] == S_Full && slots[i] == value) {
                return static_cast<TPosition>(i + 1);
            }
            i = (i + 1) & (slots.size() - 1);
        }
        return NotFound;
    }
    TPosition NextFull(size_t from) const
    {
        for (size_t i = from; i < states.size(); ++i) {
            if (states[i] == S_Full) {
                return static_cast<TPosition>(i + 1);
            }
        }
        return NotFound;
    }
    void CheckPosition(TPosition position) const
    {
        if (position <= 0 || static_cast<size_t>(position) > states.size() || states[position - 1] != S_Full) {
            Detail::FailInternal("loamobj", 340);
        }
    }
    void Remove(size_t i)
    {
        states[i] = S_Deleted;
        // Overwriting the slot lets go of whatever the old value held. The used count stays, since
        // the tombstone still lengthens probes.
        slots[i] = T();
        --count;
    }
    void Rehash(int needed)
    {
        size_t capacity = 16;
        // Starts at 16 and doubles until the needed values fill at most half: 9 values give 32.
        while (capacity < static_cast<size_t>(needed) * 2) {
            capacity *= 2;
        }
        std::vector<T> oldSlots(capacity);
        std::vector<uint8_t> oldStates(capacity, S_Empty);
        oldSlots.swap(slots);
        oldStates.swap(states);
        count = 0;
        used = 0;
        for (size_t i = 0; i < oldStates.size(); ++i) {
            if (oldStates[i] == S_Full) {
                // Add cannot start another rehash here, as the new capacity has room for all the
                // old values and one more. Only full slots are carried over, which drops the
                // tombstones.
                Add(oldSlots[i]);
            }
        }
    }

    std::vector<T> slots;
    std::vector<uint8_t> states;
    int count = 0; // full slots
    int used = 0;  // full and deleted slots
};

} // namespace LObj
