// The containers against their standard equivalents, and their range checks.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include <crt/crt.h>
#include <gtest/gtest.h>
#include <loamobj/loamobj.h>
#include <loamobj/test_hooks.h>
#include "reports.h"

namespace {

// Random operations run side by side on a container and its standard counterpart, and the two are
// compared after each step, so the first step at which they part is the one that fails. The random
// generator is seeded at the start of such a test, which makes a failure repeatable. Other tests
// fix what the standard types do not define: growth steps, return to the inline buffer, error
// codes, ownership, and deletion during iteration. Arrays and trees are also checked for what they
// free, through the live allocation count or a log written by destructors.
template <class TArray> std::vector<std::string> Contents(const TArray& array)
{
    return std::vector<std::string>(array.begin(), array.end());
}

// Random operations on a framework array and a vector must leave both alike.
template <class TArray> void CompareWithVector(int inlineRoom)
{
    crt_srand(11);
    TArray array;
    std::vector<std::string> reference;
    for (int step = 0; step < 3000; ++step) {
        const std::string value = std::to_string(crt_rand());
        const int size = static_cast<int>(reference.size());
        // Three of the eight cases append, which keeps the arrays long enough for the buffer to
        // grow.
        switch (crt_rand() % 8) {
        case 0:
        case 1:
        case 2:
            array.Add(value);
            reference.push_back(value);
            break;
        case 3: {
            // Up to and including the size: inserting at the end is allowed.
            const int at = crt_rand() % (size + 1);
            array.InsertAt(at, value);
            reference.insert(reference.begin() + at, value);
            break;
        }
        case 4:
            if (size > 0) {
                const int at = crt_rand() % size;
                // From 0 to all that is left: at position 3 of 5 elements the count is 0, 1 or 2,
                // so an empty deletion is tried as well.
                const int count = crt_rand() % (size - at + 1);
                array.DeleteAt(at, count);
                reference.erase(reference.begin() + at, reference.begin() + at + count);
            }
            break;
        case 5: {
            // May shrink or grow the array; elements added this way are empty strings, as with
            // resize.
            const int n = crt_rand() % 40;
            array.SetSize(n);
            reference.resize(static_cast<size_t>(n));
            break;
        }
        case 6:
            if (size > 0) {
                // Adding an element of the array itself, also when the add grows the buffer.
                array.Add(array[size - 1]);
                reference.push_back(reference.back());
            }
            break;
        default:
            if (crt_rand() % 20 == 0) {
                array.DeleteAll();
                reference.clear();
                // An array with inline room must be back in its inline buffer once it is emptied.
                if (inlineRoom > 0) {
                    ASSERT_EQ(array.BufferSize(), inlineRoom);
                }
            }
            break;
        }
        ASSERT_EQ(Contents(array), reference) << "step " << step;
        ASSERT_GE(array.BufferSize(), array.Size());
    }
    TArray copy(array);
    EXPECT_EQ(Contents(copy), reference);
    TArray moved(std::move(copy));
    EXPECT_EQ(Contents(moved), reference);
    // The moved-from array is empty and still usable, as the next line assigns to it.
    EXPECT_TRUE(copy.IsEmpty());
    copy = moved;
    moved = std::move(copy);
    EXPECT_EQ(Contents(moved), reference);
}

TEST(ContainersTest, ArraysBehaveLikeVectors)
{
    const int64_t before = LObj::Test::GetLiveAllocationCount();
    CompareWithVector<LObj::CArray<std::string>>(0);
    CompareWithVector<LObj::CFastArray<std::string, 5>>(5);
    // The arrays are gone when CompareWithVector returns, so a buffer lost in a copy, move or
    // growth shows up here.
    EXPECT_EQ(LObj::Test::GetLiveAllocationCount(), before);
}

TEST(ContainersTest, ArraysGrowByHalf)
{
    LObj::CArray<int> array;
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        array.Add(i);
        if (capacities.empty() || capacities.back() != array.BufferSize()) {
            capacities.push_back(array.BufferSize());
        }
    }
    // A full buffer grows by half, but by at least 8: 8 to 16 and 16 to 24, then 24 + 12 = 36, and
    // 81 + 40 = 121.
    EXPECT_EQ(capacities, (std::vector<int>{8, 16, 24, 36, 54, 81, 121}));
    array.SetSize(1000);
    // SetSize takes exactly the room it needs, without the growth step.
    EXPECT_EQ(array.BufferSize(), 1000);
    EXPECT_EQ(array[999], 0);
    // A smaller buffer request is ignored rather than cutting off elements.
    array.SetBufferSize(10);
    EXPECT_EQ(array.BufferSize(), 1000);

    LObj::CFastArray<double, 4> fast;
    // The address of the inline buffer, kept to tell later whether the elements are inside the
    // object or on the heap.
    const double* inside = fast.GetPtr();
    std::vector<int> fastCapacities{fast.BufferSize()};
    for (int i = 0; i < 20; ++i) {
        fast.Add(i);
        if (fastCapacities.back() != fast.BufferSize()) {
            fastCapacities.push_back(fast.BufferSize());
        }
    }
    // The same rule with a least step of 4, the inline room: 4, 8, 12, then 12 + 6 and 18 + 9.
    EXPECT_EQ(fastCapacities, (std::vector<int>{4, 8, 12, 18, 27}));
    EXPECT_NE(fast.GetPtr(), inside);
    fast.DeleteAll();
    EXPECT_EQ(fast.GetPtr(), inside);
    EXPECT_EQ(fast.BufferSize(), 4);
}

TEST(ContainersTest, BadIndexesAreInternalErrors)
{
    LObj::CArray<int> array;
    array.Add(1);
    EXPECT_INTERNAL_ERROR(array[1], "loamobj", 300);
    EXPECT_INTERNAL_ERROR(array[-1], "loamobj", 300);
    EXPECT_INTERNAL_ERROR(LObj::CArray<int>().Last(), "loamobj", 300);
    EXPECT_INTERNAL_ERROR(array.InsertAt(2, 5), "loamobj", 301);
    EXPECT_INTERNAL_ERROR(array.DeleteAt(0, 2), "loamobj", 302);
    EXPECT_INTERNAL_ERROR(array.DeleteAt(-1), "loamobj", 302);
    EXPECT_INTERNAL_ERROR(array.SetSize(-1), "loamobj", 303);
    LObj::CFastArray<int, 2> fast;
    // The index is checked against the size, not the buffer: there is room for two elements but
    // none is in use.
    EXPECT_INTERNAL_ERROR(fast[0], "loamobj", 300);
    // None of the refused calls above may have changed the array.
    EXPECT_EQ(array.Size(), 1);
}

TEST(ContainersTest, PointerArraysOwnTheirElements)
{
    // Shared with the elements so that it can still be read after the last of them is destroyed.
    auto counter = std::make_shared<int>(0);
    struct CCounted {
        std::shared_ptr<int> counter;
        ~CCounted() { ++*counter; }
    };
    {
        LObj::CPointerArray<CCounted> array;
        for (int i = 0; i < 5; ++i) {
            array.Add(new CCounted{counter});
        }
        CCounted* second = array[1];
        array.DeleteAt(0);
        EXPECT_EQ(*counter, 1);
        // Only pointers move up when an element is deleted; the elements stay where they are, and
        // addresses taken earlier remain good.
        EXPECT_EQ(array[0], second);
        EXPECT_EQ(array.Size(), 4);
    }
    // One destroyed by DeleteAt and the other four with the array, each exactly once.
    EXPECT_EQ(*counter, 5);
}

TEST(ContainersTest, MapsBehaveLikeStdMaps)
{
    crt_srand(5);
    LObj::CMap<int, int> map;
    std::unordered_map<int, int> reference;
    for (int step = 0; step < 5000; ++step) {
        // Few keys for 5000 steps, so that sets often overwrite and deletes often hit.
        const int key = crt_rand() % 300;
        const int value = crt_rand();
        switch (crt_rand() % 3) {
        case 0:
            map.Set(key, value);
            reference[key] = value;
            break;
        case 1:
            ASSERT_EQ(map.Delete(key), reference.erase(key) == 1);
            break;
        default: {
            int found = -1;
            const bool has = reference.count(key) != 0;
            ASSERT_EQ(map.Lookup(key, found), has);
            ASSERT_EQ(map.Has(key), has);
            if (has) {
                ASSERT_EQ(found, reference[key]);
                ASSERT_EQ(map.Get(key), reference[key]);
            }
        }
        }
        ASSERT_EQ(map.Size(), static_cast<int>(reference.size()));
    }
    map.Set(1000, 1);
    // Get returns a reference to the stored value, so assigning through it changes the map.
    map.Get(1000) = 7;
    EXPECT_EQ(map.Get(1000), 7);
    // Get needs a key that is present; Lookup and Has are the ways to ask about one that may not
    // be.
    EXPECT_INTERNAL_ERROR(map.Get(-1), "map", 1);
    map.DeleteAll();
    EXPECT_EQ(map.Size(), 0);
}

TEST(ContainersTest, HashTablesBehaveLikeSetsAndAllowDeletionWhileIterating)
{
    crt_srand(9);
    LObj::CHashTable<const int*> table;
    std::set<const int*> reference;
    // Only the addresses serve as keys, the numbers are not read.
    static int pool[512];
    for (int step = 0; step < 20000; ++step) {
        const int* value = &pool[crt_rand() % 512];
        // Two adds for one delete on average, so the table fills up while deletions keep leaving
        // gaps.
        if (crt_rand() % 3 != 0) {
            ASSERT_EQ(table.Add(value), reference.insert(value).second);
        } else {
            ASSERT_EQ(table.Delete(value), reference.erase(value) == 1);
        }
        ASSERT_EQ(table.Has(value), reference.count(value) == 1);
        ASSERT_EQ(table.Size(), static_cast<int>(reference.size()));
    }
    // Each value once by position; every second one removed on the way.
    std::set<const int*> seen, kept;
    bool drop = false;
    for (LObj::TPosition pos = table.GetFirstPosition(); pos != LObj::NotFound;) {
        const int* value = table.GetValue(pos);
        // The insertion fails if the walk gives a value twice.
        EXPECT_TRUE(seen.insert(value).second);
        if ((drop = !drop)) {
            // DeleteAt returns the position to go on from, as the deleted one can no longer be
            // asked for its successor. A deletion must not move entries across the walk, or some
            // would be missed or seen again.
            pos = table.DeleteAt(pos);
        } else {
            kept.insert(value);
            pos = table.GetNextPosition(pos);
        }
    }
    EXPECT_EQ(seen, reference);
    EXPECT_EQ(table.Size(), static_cast<int>(kept.size()));
    for (const int* value : kept) {
        EXPECT_TRUE(table.Has(value));
    }
    EXPECT_INTERNAL_ERROR(table.GetValue(LObj::NotFound), "loamobj", 340);
    EXPECT_INTERNAL_ERROR(table.GetValue(1 << 20), "loamobj", 340);
    table.DeleteAll();
    EXPECT_EQ(table.GetFirstPosition(), LObj::NotFound);
}

// A node that notes its destruction, as pooled nodes would give their blocks back.
class CNode : public LObj::CTree<CNode, LObj::CTreeBase, LObj::CTreeBase> {
public:
    // The log is borrowed and has to outlive the node, which is why the tree test declares it
    // before the tree's block.
    CNode(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    ~CNode() override
    {
        // Every node is still in its parent's list when it goes: children go before their parent detaches.
        log->push_back(name + (GetParent() != nullptr ? "" : " (detached)"));
    }
    std::string name;

private:
    std::vector<std::string>* log;
};

// Walks the list in both directions and expects the same order, so that a broken backward link is
// noticed even when the forward ones are right. The casts hold because the lists here contain only
// CNode objects.
std::vector<std::string> ChildNames(const LObj::CTreeBase& list)
{
    std::vector<std::string> names;
    for (CNode* node = static_cast<CNode*>(list.GetFirst()); node != nullptr; node = node->GetNext()) {
        names.push_back(node->name);
    }
    std::vector<std::string> backwards;
    for (CNode* node = static_cast<CNode*>(list.GetLast()); node != nullptr; node = node->GetPrev()) {
        backwards.insert(backwards.begin(), node->name);
    }
    EXPECT_EQ(names, backwards);
    return names;
}

TEST(ContainersTest, TreesKeepOrderMoveNodesAndDeleteDepthFirst)
{
    std::vector<std::string> log;
    {
        // The root owns what is added to it: leaving the block destroys the nodes that are still
        // there.
        LObj::CTreeBase root;
        EXPECT_TRUE(root.IsEmpty());
        CNode* a = new CNode("a", &log);
        CNode* b = new CNode("b", &log);
        CNode* c = new CNode("c", &log);
        root.AddLast(b);
        root.AddFirst(a);
        root.AddLast(c);
        EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(b->GetParent(), &root);
        b->AddLast(new CNode("b1", &log));
        b->AddLast(new CNode("b2", &log));
        // Adding a node that has a parent moves it.
        a->AddLast(c);
        EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(ChildNames(*a), (std::vector<std::string>{"c"}));
        EXPECT_EQ(c->GetParent(), a);
        // From here until it is added again the node belongs to no list, and nobody would delete
        // it.
        c->Detach();
        EXPECT_EQ(c->GetParent(), nullptr);
        EXPECT_TRUE(a->IsEmpty());
        root.AddLast(c);
        // Adding a node below itself would close a cycle; both the indirect and the direct case
        // are refused, and the tree stays as it was.
        EXPECT_INTERNAL_ERROR(b->GetFirst()->AddLast(b), "loamobj", 330);
        EXPECT_INTERNAL_ERROR(b->AddLast(b), "loamobj", 330);
        EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b", "c"}));
        // Deleting a node directly takes it out of its parent's list first, so the root does not
        // delete it a second time.
        delete a;
        EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "c"}));
    }
    // A parent is logged before its children because its own destructor body runs before the base
    // class deletes them. No entry says "(detached)", so each node still had its parent at that
    // point.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b1", "b2", "c"}));
}

TEST(ContainersTest, SortIsAscendingAndStable)
{
    crt_srand(2);
    LObj::CArray<std::pair<int, int>> array;
    std::vector<std::pair<int, int>> reference;
    for (int i = 0; i < 1000; ++i) {
        // Only 20 different keys for 1000 items, with the insertion order as second member, so
        // equal keys are common and a lost order is visible.
        const std::pair<int, int> item(crt_rand() % 20, i);
        array.Add(item);
        reference.push_back(item);
    }
    // Compares the keys alone; including the second member would hide an unstable sort.
    LObj::Sort<std::pair<int, int>>(array, [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        return a.first < b.first ? -1 : a.first > b.first ? 1 : 0;
    });
    std::stable_sort(reference.begin(), reference.end(),
        [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    // With both end iterators given, a difference in length fails as well.
    EXPECT_TRUE(std::equal(array.begin(), array.end(), reference.begin(), reference.end()));
}

} // namespace
