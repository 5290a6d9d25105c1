// Kinds whose grammar is not built yet: nothing parses, so their lines travel as raw text and no
// record of theirs ever reaches a message.
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"

namespace {
int parse(const SipHdrLine*, int, void** value) {
    if (value) *value = nullptr;
    return 0;
}

int print(int, const void*, char* buffer, int size, int* length) {
    return SipHdrWriter(buffer, size).finish(length);
}

void* dup(const void*) {
    return nullptr;
}

void release(void*) {}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsRaw = {parse, print, dup, release, chain};
