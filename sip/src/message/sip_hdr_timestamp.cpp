// Timestamp: a value and an optional delay after a space.
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_text_view.h"
#include "message/sip_timing.h"

#include <cstdlib>
#include <cstring>

namespace {
using sipText::View;

void freeTs(SipTimestamp* ts) {
    if (!ts) return;
    std::free(ts->value);
    std::free(ts->delay);
    std::free(ts);
}

// Copies value, and *delay when delay is given. A null delay leaves ts->delay null, and print then
// writes no delay. Returns null if any copy fails.
SipTimestamp* newTs(View value, const View* delay) {
    auto* ts = static_cast<SipTimestamp*>(std::calloc(1, sizeof(SipTimestamp)));
    if (!ts) return nullptr;
    ts->value = sipText::dup(value);
    ts->delay = delay ? sipText::dup(*delay) : nullptr;
    if (!ts->value || (delay && !ts->delay)) {
        freeTs(ts);
        return nullptr;
    }
    return ts;
}

// Only the first element is read. "54.2 1.5" splits at the first space into value "54.2" and delay
// "1.5". Text with no space becomes a value with no delay.
int parse(const SipHdrLine* line, int, void** value) {
    View text = sipText::trim(line->first ? line->first->text : "");
    size_t space = text.find(' ');
    if (space == sipText::npos) {
        *value = newTs(text, nullptr);
    } else {
        // A dot right beside the space, as in "54. 2" or "54 .2", makes parse return 0 instead of
        // splitting there.
        if ((space > 0 && text[space - 1] == '.') || (space + 1 < text.size() && text[space + 1] == '.'))
            return 0;
        // Trimmed so that a delay with trailing blanks is stored without them.
        View delay = sipText::trim(text.substr(space + 1));
        *value = newTs(text.substr(0, space), &delay);
    }
    return *value ? 1 : 0;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    const auto* ts = static_cast<const SipTimestamp*>(value);
    SipHdrWriter out(buffer, size);
    out.begin("Timestamp").put(ts->value);
    if (ts->delay) out.put(' ').put(ts->delay);
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    const auto* from = static_cast<const SipTimestamp*>(value);
    // A present delay becomes a view and a missing one a null pointer, so the copy keeps the same
    // shape. A null value is copied as empty text.
    View delay = from->delay ? from->delay : "";
    return newTs(from->value ? from->value : "", from->delay ? &delay : nullptr);
}

void release(void* value) {
    freeTs(static_cast<SipTimestamp*>(value));
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsTimestamp = {parse, print, dup, release, chain};
