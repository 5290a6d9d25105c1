/*
 * Tests a doubly linked list whose elements are stored by kind: PutTail appends, GetHead and GetAt
 * unlink an element and hand it to the caller, and PeekAt reads without unlinking.
 * expectConsistent walks the next links, checks each prev link and matches the count against size,
 * head and tail, so every removal can be checked for sound links. Null lists and bad positions
 * give null, -1 or DX_NULL_ARG. A per-list trace switch makes a bad position write one log line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "adt/dx_lst.h"
#include "cx/log_capture.h"

namespace {

// Walks the links both ways and checks them against size, head and tail.
void expectConsistent(DxLst* l) {
    int forward = 0;
    DxLstElm* last = nullptr;
    for (DxLstElm* e = l->head; e; e = e->next) {
        EXPECT_EQ(e->prev, last);
        last = e;
        ++forward;
    }
    EXPECT_EQ(last, l->tail);
    EXPECT_EQ(forward, l->size);
    // Only an empty list is checked for null ends; otherwise the walk above already ties the tail
    // to the last element.
    if (l->size == 0) {
        EXPECT_EQ(l->head, nullptr);
        EXPECT_EQ(l->tail, nullptr);
    }
}

TEST(DxLst, PutTailAndGetHeadAreFifo) {
    DxLst* l = dxLstNew(DX_ELEM_STR);
    for (const char* t : {"a", "b", "c"}) ASSERT_EQ(dxLstPutTail(l, (void*)t), 0);
    EXPECT_EQ(dxLstGetSize(l), 3);
    expectConsistent(l);
    for (const char* t : {"a", "b", "c"}) {
        char* got = (char*)dxLstGetHead(l);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, t);
        std::free(got); // the copy now belongs to us
        expectConsistent(l);
    }
    // Once all three are taken, the head read gives null.
    EXPECT_EQ(dxLstGetHead(l), nullptr);
    dxLstFree(l, nullptr);
}

TEST(DxLst, GetAtRemovesFromEveryPosition) {
    struct Case {
        int position;
        const char* remaining;
    };
    // Taking the first, a middle and the last of 0..4 covers the head, inner and tail unlinks; the
    // digits left are read back in order.
    const Case cases[] = {{0, "1234"}, {2, "0134"}, {4, "0123"}};
    for (const Case& c : cases) {
        DxLst* l = dxLstNew(DX_ELEM_INT);
        for (int i = 0; i < 5; ++i) dxLstPutTail(l, &i);
        int* cell = (int*)dxLstGetAt(l, c.position);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(*cell, c.position);
        std::free(cell);
        expectConsistent(l);
        std::string rest;
        // PeekAt leaves the list unchanged, so the size used as the loop bound stays valid.
        for (int i = 0; i < dxLstGetSize(l); ++i) rest += std::to_string(*(int*)dxLstPeekAt(l, i));
        EXPECT_EQ(rest, c.remaining);
        dxLstFree(l, nullptr);
    }
}

TEST(DxLst, EmptyingAndRefillingKeepsHeadAndTail) {
    DxLst* l = dxLstNew(DX_ELEM_PTR);
    int a = 1, b = 2;
    dxLstPutTail(l, &a);
    // For the pointer kind the caller's own pointer comes back, with no copy to free.
    EXPECT_EQ(dxLstGetAt(l, 0), &a);
    EXPECT_EQ(dxLstGetSize(l), 0);
    expectConsistent(l);
    dxLstPutTail(l, &b);
    EXPECT_EQ(l->head, l->tail);
    EXPECT_EQ(l->head->data, &b);
    expectConsistent(l);
    dxLstFree(l, nullptr);
}

TEST(DxLst, BadArguments) {
    DxLst* l = dxLstNew(DX_ELEM_PTR);
    int a = 1;
    dxLstPutTail(l, &a);
    EXPECT_EQ(dxLstPutTail(nullptr, &a), DX_NULL_ARG);
    // A null list reports a size of -1, not 0.
    EXPECT_EQ(dxLstGetSize(nullptr), -1);
    EXPECT_EQ(dxLstGetHead(nullptr), nullptr);
    EXPECT_EQ(dxLstGetAt(nullptr, 0), nullptr);
    // With one element, position 1 is already past the end.
    EXPECT_EQ(dxLstGetAt(l, 1), nullptr);
    EXPECT_EQ(dxLstGetAt(l, -1), nullptr);
    EXPECT_EQ(dxLstPeekAt(l, 1), nullptr);
    EXPECT_EQ(dxLstPeekAt(nullptr, 0), nullptr);
    EXPECT_EQ(dxLstPeekAt(l, 0), &a);
    EXPECT_EQ(dxLstGetSize(l), 1);
    dxLstFree(l, nullptr);
    // Freeing a null list is accepted.
    dxLstFree(nullptr, nullptr);
}

int g_freed = 0;
// Only counts: the stored pointers are stack variables and must not be freed.
void countFree(void*) { ++g_freed; }

TEST(DxLst, FreeHandsPointersToTheFreeFunction) {
    DxLst* l = dxLstNew(DX_ELEM_PTR);
    int a = 1, b = 2;
    dxLstPutTail(l, &a);
    dxLstPutTail(l, &b);
    g_freed = 0;
    dxLstFree(l, countFree);
    EXPECT_EQ(g_freed, 2);
}

TEST(DxLst, TraceSwitchLogsABadPosition) {
    LogCapture log;
    DxLst* l = dxLstNew(DX_ELEM_PTR);
    EXPECT_EQ(dxLstGetAt(l, 3), nullptr); // quiet: the switch is off
    // trace is a plain field, set directly on the list.
    l->trace = 1;
    int a = 1;
    dxLstPutTail(l, &a);
    EXPECT_EQ(dxLstGetAt(l, 3), nullptr);
    dxLstFree(l, nullptr);

    std::string text = log.text();
    // The log line names the module and the function, then gives the reason after a colon.
    EXPECT_NE(text.find("] sip/src/adt/dx_lst,dxLstGetAt() "), std::string::npos) << text;
    EXPECT_NE(text.find(":position>=size_ or position<0.\n"), std::string::npos);
    EXPECT_EQ(text.find("[2 "), std::string::npos) << "only one line expected";
}

} // namespace
