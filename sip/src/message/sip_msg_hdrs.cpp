/*
 * Stores, fetches and prints the headers of a message. Each kind is first mapped by sipHdrLongKind
 * to its long kind. Its table entry's store then decides where the value goes: int and index kinds
 * go into the four inline ints, text and record kinds into an owned slot pointer, and headers that
 * are not modelled into one raw DxStr. Take takes over the parser's values, AddCopy duplicates
 * values and hands them to Take, Get lends them out, and Print walks a caller's kind order.
 */
#include "message/sip_msg_hdrs.h"

#include "cx/cx_log.h"
#include "message/sip_hdr_index.h"
#include "message/sip_hdr_kind.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <new>

namespace {
// Only these four long kinds have an inline field. Any other kind gives null, which is how
// sipMsgHdrsPrint tells inline kinds from slot kinds.
int* inlineInt(SipMsgHdrs* hdrs, int longKind) {
    switch (longKind) {
    case SIP_HDR_CONTENT_LENGTH:
        return &hdrs->contentLength;
    case SIP_HDR_MAX_FORWARDS:
        return &hdrs->maxForwards;
    case SIP_HDR_HIDE:
        return &hdrs->hide;
    case SIP_HDR_PRIORITY:
        return &hdrs->priority;
    default:
        return nullptr;
    }
}

// Reuses the non-const lookup; nothing is written through the result.
const int* inlineInt(const SipMsgHdrs* hdrs, int longKind) {
    return inlineInt(const_cast<SipMsgHdrs*>(hdrs), longKind);
}

// A chain kind is printed whole however many entries it has: its text goes through a buffer of the
// length it needs. False when it still does not print (an entry beyond a limit of its own).
bool printLong(const SipHdrKindInfo* info, const void* value, int length, DxStr* out) {
    // A length of 0 or less means the first print reported none. INT_MAX is the capped length
    // finish gives for an over-long text, and length + 1 would overflow.
    if (length <= 0 || length == INT_MAX) return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
    // The exact-size print must still return 1; an entry the printer refuses gives 0 here too.
    if (!buffer || info->ops->print(info->kind, value, buffer.get(), length + 1, &length) != 1) return false;
    dxStrCatN(out, buffer.get(), length);
    return true;
}

// Hide and Priority mark absence with their index "none" value, the other two inline ints with -1.
// So a contentLength of 0 still prints.
int absentValue(int longKind) {
    return longKind == SIP_HDR_HIDE || longKind == SIP_HDR_PRIORITY ? sipHdrIndexNone(longKind) : -1;
}

// An index outside its words stores the "none" value.
int checkedIndex(int longKind, long index) {
    // With a "none" value of N, both -1 and N + 1 store N, which reads as absent.
    int none = sipHdrIndexNone(longKind);
    return index >= 0 && index <= none ? static_cast<int>(index) : none;
}
} // namespace

void sipMsgHdrsInit(SipMsgHdrs* hdrs) {
    for (void*& s : hdrs->slot)
        s = nullptr;
    hdrs->contentLength = 0;
    hdrs->maxForwards = -1;
    hdrs->hide = SIP_HIDE_NONE;
    hdrs->priority = SIP_PRIORITY_NONE;
    hdrs->unknown = nullptr;
}

void sipMsgHdrsClear(SipMsgHdrs* hdrs) {
    for (int kind = 0; kind < SIP_HDR_LONG_COUNT; ++kind) {
        // Inline kinds never fill their slot, so only the text and record values are released,
        // each through its own kind's ops.
        if (hdrs->slot[kind]) sipHdrKindInfo(kind)->ops->release(hdrs->slot[kind]);
    }
    dxStrFree(hdrs->unknown);
    // Re-initialising after the frees leaves no dangling pointers and makes the struct ready for
    // reuse.
    sipMsgHdrsInit(hdrs);
}

void sipMsgHdrsTake(SipMsgHdrs* hdrs, int kind, void* value) {
    const SipHdrKindInfo* info = sipHdrKindInfo(sipHdrLongKind(kind));
    // When a kind is rejected here, its value is neither stored nor released.
    if (!info || info->kind >= SIP_HDR_LONG_COUNT || !value) return;
    const SipHdrOps* ops = info->ops;
    switch (info->store) {
    // The parser's int arrives on the heap: it is copied inline and then released.
    case SIP_STORE_INT:
        *inlineInt(hdrs, info->kind) = *static_cast<int*>(value);
        ops->release(value);
        return;
    case SIP_STORE_INDEX:
        *inlineInt(hdrs, info->kind) = checkedIndex(info->kind, *static_cast<int*>(value));
        ops->release(value);
        return;
    case SIP_STORE_TEXT:
    case SIP_STORE_RECORD:
        break;
    }
    void*& slot = hdrs->slot[info->kind];
    // A chain kind appends to what is already there, so repeated Via lines all stay.
    if (info->repeat == SIP_REPEAT_CHAIN && slot) {
        ops->chain(slot, value);
        return;
    }
    // For a replace kind the newest value wins: two such lines keep the second.
    if (slot) ops->release(slot);
    slot = value;
}

void sipMsgHdrsAddCopy(SipMsgHdrs* hdrs, int kind, const void* value) {
    const SipHdrKindInfo* info = sipHdrKindInfo(sipHdrLongKind(kind));
    if (!info || info->kind >= SIP_HDR_LONG_COUNT) return;
    switch (info->store) {
    case SIP_STORE_INT:
        if (value) *inlineInt(hdrs, info->kind) = *static_cast<const int*>(value);
        return;
    // The index travels in the pointer value itself, so passing (void*)2 stores 2 and a null
    // pointer stores 0.
    case SIP_STORE_INDEX:
        *inlineInt(hdrs, info->kind) =
            checkedIndex(info->kind, static_cast<long>(reinterpret_cast<intptr_t>(value)));
        return;
    case SIP_STORE_TEXT:
    case SIP_STORE_RECORD:
        // Going through Take gives the duplicate the same chain or replace behaviour that a parsed
        // value gets.
        if (value) sipMsgHdrsTake(hdrs, info->kind, info->ops->dup(value));
        return;
    }
}

void* sipMsgHdrsGet(SipMsgHdrs* hdrs, int kind) {
    if (kind == SIP_HDR_UNKNOWN) return hdrs->unknown ? dxStrAsCStr(hdrs->unknown) : nullptr;
    const SipHdrKindInfo* info = sipHdrKindInfo(sipHdrLongKind(kind));
    if (!info || info->kind >= SIP_HDR_LONG_COUNT) return nullptr;
    switch (info->store) {
    case SIP_STORE_INT:
        return inlineInt(hdrs, info->kind);
    case SIP_STORE_INDEX:
        // This reverses AddCopy's encoding, with the index returned as the pointer value.
        return reinterpret_cast<void*>(static_cast<intptr_t>(*inlineInt(hdrs, info->kind)));
    case SIP_STORE_TEXT:
    case SIP_STORE_RECORD:
        break;
    }
    return hdrs->slot[info->kind];
}

void sipMsgHdrsAddRaw(SipMsgHdrs* hdrs, const char* text) {
    if (!text) return;
    // The raw DxStr is created on the first unmodelled line only, so null keeps meaning none.
    if (!hdrs->unknown) hdrs->unknown = dxStrNew();
    dxStrCat(hdrs->unknown, text);
}

void sipMsgHdrsAddRawLine(SipMsgHdrs* hdrs, const SipHdrLine* line) {
    if (!line) return;
    if (!hdrs->unknown) hdrs->unknown = dxStrNew();
    sipHdrLineToTxt(line, hdrs->unknown);
}

void sipMsgHdrsPrint(const SipMsgHdrs* hdrs, const SipHdrType* order, int count, DxStr* out,
                     const char* who) {
    char scratch[SIP_HDR_PRINT_MAX];
    for (int i = 0; i < count; ++i) {
        const SipHdrKindInfo* info = sipHdrKindInfo(order[i]);
        // Inline kinds have a null slot, so their value is taken from the inline int just below,
        // or null when it holds the absent marker.
        const void* value = hdrs->slot[info->kind];
        if (const int* inlined = inlineInt(hdrs, info->kind))
            value = *inlined != absentValue(info->kind) ? inlined : nullptr;
        if (!value) continue;
        int length = 0;
        // A failed print still sets length to the size the text needs. For example, a Via chain
        // needing 3000 characters fails here, and printLong then retries with a 3001-byte buffer.
        if (info->ops->print(info->kind, value, scratch, sizeof scratch, &length) == 1) {
            dxStrCatN(out, scratch, length);
        } else if (info->repeat == SIP_REPEAT_CHAIN && printLong(info, value, length, out)) {
            // a chain of many entries, each of which fits
        } else {
            cxLogPrintf(1, "%s %s header of %d characters does not fit, left out\n", who, info->name, length);
        }
    }
    // Raw lines go after every modelled header, whatever the order given.
    if (hdrs->unknown) dxStrCat(out, dxStrAsCStr(hdrs->unknown));
}
