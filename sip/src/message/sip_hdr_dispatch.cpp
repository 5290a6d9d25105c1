/*
 * Checks a header line against its kind's table row and a working length limit, then runs the
 * kind's parse operation. RFC822ToSipHeader first requires the line's name to resolve to the same
 * long kind as the requested kind, so "v" and "Via" both pass for either Via kind, and then hands
 * over to sipHdrValueParse.
 */
#include "message/sip_hdr_dispatch.h"

#include "cx/cx_log.h"
#include "message/sip_hdr_kind.h"

#include <cstring>

namespace {
bool withinWorkingLimit(const SipHdrLine* line) {
    if (std::strlen(line->name) > SIP_HDR_ELEM_MAX) return false;
    for (const SipHdrValue* v = line->first; v; v = v->next) {
        // strnlen stops one past the limit, so a very long element is not scanned to its end.
        if (strnlen(v->text, SIP_HDR_ELEM_MAX + 1) > SIP_HDR_ELEM_MAX) return false;
    }
    return true;
}
} // namespace

int sipHdrValueParse(const SipHdrLine* line, int kind, void** record) {
    const SipHdrKindInfo* info = sipHdrKindInfo(kind);
    // Returns 2 before *record is touched.
    if (!info || !record) return 2;
    *record = nullptr;
    if (!info->ops) {
        cxLogPrintf(1, "<RFC822ToSipHeader>: Header Not Supported! \n ");
        return 0;
    }
    // A kind without a parser returns 0 even for a null line, because that check comes first.
    if (!line) return 2;
    if (!withinWorkingLimit(line)) {
        cxLogPrintf(1, "<RFC822ToSipHeader> %s header longer than the working limit, kept raw\n", info->name);
        return 0;
    }
    // Any parse result other than 1 becomes 0.
    return info->ops->parse(line, kind, record) == 1 ? 1 : 0;
}

int RFC822ToSipHeader(const SipHdrLine* line, int kind, void** record) {
    const SipHdrKindInfo* info = sipHdrKindInfo(kind);
    if (!info) return 2;
    if (info->ops && line && line->name && record) {
        int named = sipHdrTypeOfText(line->name, static_cast<int>(std::strlen(line->name)));
        // The comparison is by long kind, so a compact name matches its long kind. The check is
        // skipped when the kind has no ops or the line, name or record is null, and
        // sipHdrValueParse then handles those cases.
        if (sipHdrLongKind(named) != info->longKind) return 2;
    }
    return sipHdrValueParse(line, kind, record);
}
