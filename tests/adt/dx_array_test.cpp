/*
 * Tests a growable array that stores elements by kind: string elements are copied in, int elements
 * get a cell of their own, and pointer elements are kept as given. Each test builds an array with
 * dxArrayNew, fills it with dxArrayAddAt, reads it with dxArrayGetAt and dxArrayDelAt, and ends
 * with dxArrayFree, which takes an optional function applied to stored pointers. The growth test
 * traces the capacity after every add. The dup test checks that dxArrayDup keeps capacity, step
 * and kind while it copies or shares the elements.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "adt/dx_array.h"

namespace {

// Counts the calls made through countFree, so a test can check how many stored pointers
// dxArrayFree handed over; each test sets it to 0 before use.
int g_freed = 0;
void countFree(void* p) {
    ++g_freed;
    // Every pointer handed here was made with new int, in the test or in copyInt, so delete
    // matches it.
    delete static_cast<int*>(p);
}
// Copy function for dxArrayDup: the new element is a fresh int ten times the source, so 4 becomes
// 40 and a deep copy is told apart from a shared pointer.
void* copyInt(void* p) { return new int(*static_cast<int*>(p) * 10); }

TEST(DxArray, ZeroCapacityMeansTenAndAZeroStepNeverGrows) {
    DxArray* a = dxArrayNew(0, 0, DX_ELEM_INT);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->capacity, 10);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(dxArrayAddAt(a, &i, i), 0);
    int eleventh = 11;
    // Position 10 equals the size, which is a valid place to append, so the -1 comes from a full
    // array whose step of 0 allows no growth, not from the position.
    EXPECT_EQ(dxArrayAddAt(a, &eleventh, 10), -1);
    EXPECT_EQ(dxArrayGetSize(a), 10);
    dxArrayFree(a, nullptr);
}

TEST(DxArray, GrowthSequences) {
    struct Case {
        int capacity, step;
        std::vector<int> capacities; // capacity after adding 1, 2, ... elements
    };
    const Case cases[] = {
        {10, 10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 30}},
        {2, 1, {2, 2, 4, 4, 8}}, // step too small for the need: the capacity doubles
        {1, 5, {1, 6, 6, 6, 6, 6, 11}},
    };
    for (const Case& c : cases) {
        DxArray* a = dxArrayNew(c.capacity, c.step, DX_ELEM_PTR);
        for (size_t i = 0; i < c.capacities.size(); ++i) {
            // The array passes itself as the element; a pointer kind stores it unread, so only the
            // number of adds matters. Position i is always the current size, so each add appends.
            ASSERT_EQ(dxArrayAddAt(a, a, static_cast<int>(i)), 0);
            // Traced: with capacity 1 and step 5 the second add grows it to 6 and the seventh to
            // 11; with 10 and 10 the eleventh goes to 20 and the twenty-first to 30.
            EXPECT_EQ(a->capacity, c.capacities[i]) << "capacity " << c.capacity << " step " << c.step
                                                    << " after " << i + 1;
        }
        dxArrayFree(a, nullptr);
    }
}

TEST(DxArray, AddAtShiftsAndPositionsOutOfRangeAre1001) {
    DxArray* a = dxArrayNew(4, 4, DX_ELEM_STR);
    EXPECT_EQ(dxArrayAddAt(a, (void*)"b", 0), 0);
    EXPECT_EQ(dxArrayAddAt(a, (void*)"a", 0), 0);
    EXPECT_EQ(dxArrayAddAt(a, (void*)"c", 2), 0); // at size: appends
    // Position 4 lies past the size of 3 even though the capacity is 4, and it is refused with the
    // same DX_NULL_ARG code as a null array.
    EXPECT_EQ(dxArrayAddAt(a, (void*)"x", 4), DX_NULL_ARG);
    EXPECT_EQ(dxArrayAddAt(a, (void*)"x", -1), DX_NULL_ARG);
    EXPECT_EQ(dxArrayAddAt(nullptr, (void*)"x", 0), DX_NULL_ARG);
    ASSERT_EQ(dxArrayGetSize(a), 3);
    EXPECT_STREQ((char*)dxArrayGetAt(a, 0), "a");
    EXPECT_STREQ((char*)dxArrayGetAt(a, 1), "b");
    EXPECT_STREQ((char*)dxArrayGetAt(a, 2), "c");
    // Reading outside 0 to size - 1 yields null rather than an error code.
    EXPECT_EQ(dxArrayGetAt(a, 3), nullptr);
    EXPECT_EQ(dxArrayGetAt(a, -1), nullptr);
    dxArrayFree(a, nullptr);
}

TEST(DxArray, KindsDecideOwnership) {
    char text[] = "hello";
    DxArray* strs = dxArrayNew(2, 2, DX_ELEM_STR);
    dxArrayAddAt(strs, text, 0);
    text[0] = 'J'; // the array holds its own copy
    EXPECT_STREQ((char*)dxArrayGetAt(strs, 0), "hello");
    EXPECT_NE(dxArrayGetAt(strs, 0), (void*)text);

    int value = 7;
    DxArray* ints = dxArrayNew(2, 2, DX_ELEM_INT);
    dxArrayAddAt(ints, &value, 0);
    dxArrayAddAt(ints, nullptr, 1); // a null int element is 0
    value = 8;
    EXPECT_EQ(*(int*)dxArrayGetAt(ints, 0), 7);
    EXPECT_EQ(*(int*)dxArrayGetAt(ints, 1), 0);

    // A removed cell belongs to the caller.
    int* cell = (int*)dxArrayDelAt(ints, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, 7);
    // The cell is released with std::free, so the array must have made it with the C allocator.
    std::free(cell);
    EXPECT_EQ(dxArrayGetSize(ints), 1);

    g_freed = 0;
    DxArray* ptrs = dxArrayNew(2, 2, DX_ELEM_PTR);
    int* owned = new int(3);
    dxArrayAddAt(ptrs, owned, 0);
    EXPECT_EQ(dxArrayGetAt(ptrs, 0), owned);
    // The pointer kind hands each element to the free function: one stored pointer gives one call.
    dxArrayFree(ptrs, countFree);
    EXPECT_EQ(g_freed, 1);

    dxArrayFree(strs, nullptr);
    dxArrayFree(ints, nullptr);
}

TEST(DxArray, DelAtMovesTheRestDown) {
    DxArray* a = dxArrayNew(5, 5, DX_ELEM_INT);
    for (int i = 0; i < 5; ++i) dxArrayAddAt(a, &i, i);
    // Removing index 1 from 0..4 moves the rest down to 0, 2, 3, 4, so index 3 then holds 4.
    std::free(dxArrayDelAt(a, 1));
    std::free(dxArrayDelAt(a, 3)); // was index 4
    ASSERT_EQ(dxArrayGetSize(a), 3);
    EXPECT_EQ(*(int*)dxArrayGetAt(a, 0), 0);
    EXPECT_EQ(*(int*)dxArrayGetAt(a, 1), 2);
    EXPECT_EQ(*(int*)dxArrayGetAt(a, 2), 3);
    // Index 3 now equals the size of 3, so there is nothing there to remove.
    EXPECT_EQ(dxArrayDelAt(a, 3), nullptr);
    EXPECT_EQ(dxArrayDelAt(a, -1), nullptr);
    EXPECT_EQ(dxArrayDelAt(nullptr, 0), nullptr);
    dxArrayFree(a, nullptr);

    DxArray* empty = dxArrayNew(1, 1, DX_ELEM_PTR);
    // An empty array gives null even for position 0.
    EXPECT_EQ(dxArrayDelAt(empty, 0), nullptr);
    dxArrayFree(empty, nullptr);
}

TEST(DxArray, DupCopiesShapeAndElements) {
    DxArray* a = dxArrayNew(3, 7, DX_ELEM_STR);
    dxArrayAddAt(a, (void*)"one", 0);
    dxArrayAddAt(a, (void*)"two", 1);
    DxArray* d = dxArrayDup(a, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->capacity, 3);
    EXPECT_EQ(d->growthStep, 7);
    EXPECT_EQ(d->kind, DX_ELEM_STR);
    ASSERT_EQ(dxArrayGetSize(d), 2);
    EXPECT_STREQ((char*)dxArrayGetAt(d, 1), "two");
    // The copy holds its own string storage, which is why freeing the source next leaves it
    // readable.
    EXPECT_NE(dxArrayGetAt(d, 1), dxArrayGetAt(a, 1));
    dxArrayFree(a, nullptr);
    EXPECT_STREQ((char*)dxArrayGetAt(d, 0), "one"); // independent of the source
    dxArrayFree(d, nullptr);

    int v = 4;
    DxArray* p = dxArrayNew(2, 2, DX_ELEM_PTR);
    dxArrayAddAt(p, &v, 0);
    // Without a copy function, a pointer-kind dup shares the caller's pointers.
    DxArray* shared = dxArrayDup(p, nullptr);
    EXPECT_EQ(dxArrayGetAt(shared, 0), &v);
    DxArray* deep = dxArrayDup(p, copyInt);
    EXPECT_EQ(*(int*)dxArrayGetAt(deep, 0), 40);
    g_freed = 0;
    dxArrayFree(deep, countFree);
    EXPECT_EQ(g_freed, 1);
    dxArrayFree(shared, nullptr);
    dxArrayFree(p, nullptr);

    EXPECT_EQ(dxArrayDup(nullptr, nullptr), nullptr);
    // Kind 9 matches none of the kinds: the array is still made, but dup returns null and adds
    // fail with -1.
    DxArray* bad = dxArrayNew(1, 1, 9);
    EXPECT_EQ(dxArrayDup(bad, nullptr), nullptr);
    EXPECT_EQ(dxArrayAddAt(bad, &v, 0), -1);
    dxArrayFree(bad, nullptr);
}

} // namespace
