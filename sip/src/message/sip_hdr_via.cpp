// Via: protocol "/" version "/" transport, the sent-by, then ";"-separated parameters of which hidden,
// ttl, maddr, received and branch are kept, and an optional comment in parentheses.
#include "message/sip_chain.h"
#include "message/sip_decimal.h"
#include "message/sip_hdr_dispatch.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_req.h"
#include "message/sip_text_view.h"
#include "message/sip_via.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
using sipText::View;

// Frees every entry in the chain and every owned text in it. free does nothing with null, so texts
// that were never set are fine.
void freeVia(SipVia* v) {
    while (v) {
        SipVia* next = v->next;
        for (char* text :
             {v->protocol, v->version, v->transport, v->sentBy, v->maddr, v->received, v->branch, v->comment})
            std::free(text);
        std::free(v);
        v = next;
    }
}

// Replaces an owned text with a copy of value. False when memory runs out.
bool setText(char*& field, View value) {
    // The copy is made first, so field keeps its old text when dup fails.
    char* copy = sipText::dup(value);
    if (!copy) return false;
    std::free(field);
    field = copy;
    return true;
}

// One parameter piece. Unknown parameters are dropped, with or without a value: rport (RFC 3581), a
// parameter without "=" that every current peer sends, among them.
bool takeParam(SipVia* via, View piece) {
    // A piece without "=" is a flag; only "hidden" is kept. For known valued names a repeated
    // parameter replaces the earlier one, so the last maddr, received, branch or ttl wins.
    piece = sipText::trim(piece);
    size_t eq = piece.find('=');
    if (eq == sipText::npos) {
        if (sipText::equalsNoCase(piece, "hidden")) via->hidden = 1;
        return true;
    }
    View name = sipText::trim(piece.substr(0, eq));
    View value = sipText::trim(piece.substr(eq + 1));
    if (sipText::equalsNoCase(name, "ttl")) {
        // Stored as sipDecimalToInt returns it. The initial -1 is what marks ttl as absent.
        via->ttl = sipDecimalToInt(value);
        return true;
    }
    if (sipText::equalsNoCase(name, "maddr")) return setText(via->maddr, value);
    if (sipText::equalsNoCase(name, "received")) return setText(via->received, value);
    if (sipText::equalsNoCase(name, "branch")) return setText(via->branch, value);
    return true;
}

// Cuts a comment off the end of text into the entry (store false: checked only). False when it does
// not close at the very end.
bool cutComment(View& text, SipVia* via, bool store) {
    // The comment starts at the first "(" and commentLength must cover all the remaining text, so
    // "host (a) x" fails. With store false the comment is still cut from text but not kept.
    size_t open = text.find('(');
    if (open == sipText::npos) return true;
    View comment = text.substr(open);
    if (sipText::commentLength(comment) != comment.size()) return false;
    // The substr drops the parentheses, so "(relay)" stores "relay".
    if (store && !setText(via->comment, comment.substr(1, comment.size() - 2))) return false;
    text = sipText::trim(text.substr(0, open));
    return true;
}

// For "SIP/2.0/UDP h:5060;branch=z1" this gives protocol "SIP", version "2.0", transport "UDP",
// sent-by "h:5060" and branch "z1". Returns null and frees the entry on any failure.
SipVia* parseEntry(View element) {
    if (!sipText::quotesClosed(element)) return nullptr;
    auto* via = static_cast<SipVia*>(std::calloc(1, sizeof(SipVia)));
    if (!via) return nullptr;
    // -1 tells print that no ttl was given.
    via->ttl = -1;
    size_t slash1 = element.find('/');
    size_t slash2 = slash1 == sipText::npos ? sipText::npos : element.find('/', slash1 + 1);
    // Fewer than two slashes fail the entry.
    bool ok = slash2 != sipText::npos;
    if (ok) {
        ok = setText(via->protocol, sipText::trim(element.substr(0, slash1))) &&
             setText(via->version, sipText::trim(element.substr(slash1 + 1, slash2 - slash1 - 1)));
    }
    size_t at = slash2 + 1;
    while (ok && at < element.size() && element[at] == ' ')
        ++at;
    // The transport ends at the first blank, "(" or ";" after the blanks that follow the second
    // slash. A transport longer than SIP_VIA_TRANSPORT_MAX fails the entry.
    size_t end = ok ? element.find_first_of(" (;", at) : 0;
    if (end == sipText::npos) end = element.size();
    ok = ok && end - at <= static_cast<size_t>(SIP_VIA_TRANSPORT_MAX) &&
         setText(via->transport, element.substr(at, end - at));

    // rest still holds the blank that follows the transport; the trim at the sent-by removes it.
    View rest = ok ? element.substr(end) : View{};
    size_t semi = rest.find(';');
    // A ";" after a "(" lies inside the comment, so "h (a;b)" is read as sent-by and comment with
    // no parameters.
    if (semi != sipText::npos && rest.find('(') < semi) semi = sipText::npos; // inside the comment
    View sentBy = rest.substr(0, semi);
    View params = semi == sipText::npos ? View{} : rest.substr(semi + 1);
    // This comment is checked and cut from the sent-by but not stored in the entry.
    if (ok && semi == sipText::npos) ok = cutComment(sentBy, via, false); // a comment without parameters
    ok = ok && setText(via->sentBy, sipText::trim(sentBy));
    if (ok && semi != sipText::npos) {
        params = sipText::trim(params);
        // When there are parameters, a trailing comment is taken from the end of the parameter
        // text and stored, as in "branch=z1 (relay)".
        ok = cutComment(params, via, true);
        // Once ok is false, later pieces are no longer passed to takeParam.
        sipText::splitUnquoted(params, ';', [&](View piece) { ok = ok && takeParam(via, piece); });
    }
    if (!ok) {
        freeVia(via);
        return nullptr;
    }
    return via;
}

// The line splits elements at commas outside quotes but not outside parentheses. A comment that
// contains a comma therefore arrives as several elements, and they are joined back with "," until
// the parentheses balance. The result is all or nothing: one bad entry discards the list.
SipViaList* parseVias(const SipHdrValue* v) {
    auto* list = static_cast<SipViaList*>(std::calloc(1, sizeof(SipViaList)));
    if (!list) return nullptr;
    std::string joined;
    while (v) {
        View element = v->text;
        v = v->next;
        if (element.find('(') != sipText::npos && !sipText::parensBalanced(element)) {
            joined = element;
            while (v && !sipText::parensBalanced(joined)) {
                joined.append(",").append(v->text);
                v = v->next;
            }
            element = joined;
        }
        // An element whose parentheses are still unbalanced after the last element was joined
        // fails the whole list.
        SipVia* via = sipText::parensBalanced(element) ? parseEntry(sipText::trim(element)) : nullptr;
        if (!via) {
            sipViaListFree(list);
            return nullptr;
        }
        sipChainAppend(list, via);
    }
    return list;
}

// Copies one entry without its next link. Texts that are present are copied with strdup and absent
// ones stay null.
SipVia* dupVia(const SipVia* v) {
    auto* copy = static_cast<SipVia*>(std::calloc(1, sizeof(SipVia)));
    if (!copy) return nullptr;
    copy->hidden = v->hidden;
    copy->ttl = v->ttl;
    char* const* from[] = {&v->protocol, &v->version,  &v->transport, &v->sentBy,
                           &v->maddr,    &v->received, &v->branch,    &v->comment};
    char** to[] = {&copy->protocol, &copy->version,  &copy->transport, &copy->sentBy,
                   &copy->maddr,    &copy->received, &copy->branch,    &copy->comment};
    for (size_t i = 0; i < std::size(from); ++i) {
        if (*from[i] && !(*to[i] = strdup(*from[i]))) {
            freeVia(copy);
            return nullptr;
        }
    }
    return copy;
}

void putEntries(SipHdrWriter& out, const SipViaList* list) {
    for (const SipVia* v = list->first; v; v = v->next) {
        // This is the same length limit that parseEntry applies to the transport.
        if (v->transport && std::strlen(v->transport) > static_cast<size_t>(SIP_VIA_TRANSPORT_MAX))
            out.refuse();
        out.begin("Via").put(v->protocol).put('/').put(v->version).put('/').put(v->transport);
        out.put(' ').put(v->sentBy);
        // Parameters are printed in this fixed order, whatever the input order was. Unknown
        // parameters were dropped at parse and never print.
        if (v->hidden == 1) out.put(";hidden");
        if (v->ttl >= 0) out.put(";ttl=").putInt(v->ttl);
        if (v->maddr) out.put(";maddr=").put(v->maddr);
        if (v->received) out.put(";received=").put(v->received);
        if (v->branch) out.put(";branch=").put(v->branch);
        // The comment follows the last parameter, or the sent-by, with no blank before "(".
        if (v->comment) out.put('(').put(v->comment).put(')');
        out.end();
    }
}

int parse(const SipHdrLine* line, int, void** value) {
    *value = parseVias(line->first);
    return *value ? 1 : 0;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    putEntries(out, static_cast<const SipViaList*>(value));
    return out.finish(length);
}

void* dup(const void* value) {
    return sipViaListDup(static_cast<const SipViaList*>(value));
}

void release(void* value) {
    sipViaListFree(static_cast<SipViaList*>(value));
}

void chain(void* to, void* from) {
    // The splice flag is false here. sipReqAddViaHdrTop passes true to put its new entries on top.
    sipChainSplice(static_cast<SipViaList*>(to), static_cast<SipViaList*>(from), false);
    sipViaListFree(static_cast<SipViaList*>(from));
}
} // namespace

const SipHdrOps kSipHdrOpsVia = {parse, print, dup, release, chain};

// Returns null for a null list or when any entry fails to copy, freeing the partial copy.
SipViaList* sipViaListDup(const SipViaList* list) {
    if (!list) return nullptr;
    auto* copy = static_cast<SipViaList*>(std::calloc(1, sizeof(SipViaList)));
    if (copy && !sipChainAppendCopies(copy, list, dupVia)) {
        sipViaListFree(copy);
        return nullptr;
    }
    return copy;
}

void sipViaListFree(SipViaList* list) {
    if (!list) return;
    freeVia(list->first);
    std::free(list);
}

// text must be a whole header line such as "Via: SIP/2.0/UDP h". The function returns -1 when text
// does not parse, names a header other than Via, or holds a bad entry. Otherwise the new entries
// go before any existing ones and the request is marked modified.
int sipReqAddViaHdrTop(SipReq* req, const char* text) {
    if (!req || !text) return -1;
    SipHdrLine* line = sipHdrLineNew();
    if (!line) return -1;
    void* parsed = nullptr;
    if (sipHdrLineParseText(text, static_cast<int>(std::strlen(text)), line) == 1 &&
        sipHdrTypeOfText(line->name, static_cast<int>(std::strlen(line->name))) == SIP_HDR_VIA)
        RFC822ToSipHeader(line, SIP_HDR_VIA, &parsed);
    sipHdrLineFree(line);
    auto* vias = static_cast<SipViaList*>(parsed);
    if (!vias) return -1;
    // A reference to the slot, so an empty slot can take the parsed list directly.
    auto*& slot = reinterpret_cast<SipViaList*&>(req->hdrs.slot[SIP_HDR_VIA]);
    if (slot) {
        sipChainSplice(slot, vias, true);
        sipViaListFree(vias);
    } else {
        slot = vias;
    }
    req->modified = 1;
    return 0;
}

// Removes only the topmost entry. Returns -1 when the request has no Via entry.
int sipReqDelViaHdrTop(SipReq* req) {
    auto* vias = req ? static_cast<SipViaList*>(req->hdrs.slot[SIP_HDR_VIA]) : nullptr;
    if (!vias || !vias->first) return -1;
    freeVia(sipChainTakeFirst(vias));
    if (!vias->first) { // the last one: the request has no Via any more
        sipViaListFree(vias);
        req->hdrs.slot[SIP_HDR_VIA] = nullptr;
    }
    req->modified = 1;
    return 0;
}
