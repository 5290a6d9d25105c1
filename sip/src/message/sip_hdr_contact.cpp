// Contact: each value element gives one entry; an element cut inside an unquoted expiry date or a
// comment is joined back with the following ones.
#include "message/sip_addr_scan.h"
#include "message/sip_chain.h"
#include "message/sip_contact.h"
#include "message/sip_decimal.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_param_list.h"

#include <cstdlib>
#include <string>

namespace {
using sipText::View;

// A case-insensitive prefix check against the seven three-letter day names.
bool startsWithWeekday(View v) {
    for (View day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
        if (sipText::startsWithNoCase(v, day)) return true;
    }
    return false;
}

// True when the element holds "expires" followed later by "=" and a weekday name: an unquoted date
// that the comma of the date has cut.
bool cutInsideDate(View element) {
    size_t expires = element.find("expires");
    if (expires == sipText::npos) return false;
    // The "=" is searched for after the seven characters of "expires"; the search for "expires"
    // itself is case-sensitive.
    size_t eq = element.find('=', expires + 7);
    return eq != sipText::npos && startsWithWeekday(sipText::trim(element.substr(eq + 1)));
}

void freeAddr(SipContactAddr* a) {
    while (a) {
        SipContactAddr* next = a->next;
        sipNameAddrFree(a->addr);
        std::free(a->expiresDate);
        sipParamFree(a->params);
        std::free(a->comment);
        std::free(a);
        a = next;
    }
}

// An expiry piece: seconds, or a date when the value holds a comma. False when the piece is no expiry
// after all (no "=", or a date that does not parse): it is then kept as an ordinary parameter.
bool takeExpiry(SipContactAddr* a, View piece) {
    size_t eq = piece.find('=');
    if (eq == sipText::npos) return false;
    View value = sipText::trim(piece.substr(eq + 1));
    // A leading quote is dropped, and without a comma the value is seconds; 'expires="3600"' still
    // gives 3600 because the digit scan stops at the closing quote.
    if (!value.empty() && value.front() == '"') value.remove_prefix(1);
    if (value.find(',') == sipText::npos) {
        a->expires = sipDecimalToInt(value);
        return true;
    }
    if (!value.empty() && value.back() == '"') value.remove_suffix(1);
    SipDate date;
    // The view is copied into a std::string so that sipDateParse gets a terminated string.
    if (sipDateParse(std::string(value).c_str(), &date) != 1) return false;
    SipDate* copy = sipDateDup(&date);
    if (!copy) return false;
    // A later date replaces an earlier one, and expires -1 then marks the entry as dated.
    std::free(a->expiresDate);
    a->expiresDate = copy;
    a->expires = -1;
    return true;
}

// One entry from one (joined) element; null when it does not parse.
SipContactAddr* parseEntry(View element) {
    if (!sipText::quotesClosed(element)) return nullptr;
    auto* a = static_cast<SipContactAddr*>(std::calloc(1, sizeof(SipContactAddr)));
    if (!a) return nullptr;
    // -1 means no expiry in seconds, so putEntries writes the date instead, if there is one.
    a->expires = -1;
    a->addrCount = 1;
    // A comment ends the element: it must close at the very end.
    size_t open = sipText::findComment(element);
    bool ok = true;
    if (open != sipText::npos) {
        View comment = element.substr(open);
        // The comment must run to the very end of the element; its text is stored without the
        // parentheses and is cut off before the address is split.
        ok = sipText::commentLength(comment) == comment.size();
        if (ok) ok = (a->comment = sipText::dup(comment.substr(1, comment.size() - 2))) != nullptr;
        element = element.substr(0, open);
    }
    SipAddrParts parts = sipAddrSplit(element);
    SipParamList params(&a->params, &a->paramCount);
    sipText::splitUnquoted(parts.params, ';', [&](View piece) {
        if (!ok) return;
        // A piece mentioning "expires" that takeExpiry does not accept falls through and is kept
        // as an ordinary parameter.
        if (piece.find("expires") != sipText::npos && takeExpiry(a, piece)) return;
        ok = params.addText(piece);
    });
    // The address is parsed only when every piece succeeded; any failure frees the whole entry.
    if (ok) a->addr = sipNameAddrParse(parts.addr);
    if (!ok || !a->addr) {
        freeAddr(a);
        return nullptr;
    }
    return a;
}

SipContact* parseContact(const SipHdrValue* v) {
    auto* c = static_cast<SipContact*>(std::calloc(1, sizeof(SipContact)));
    if (!c) return nullptr;
    std::string element;
    while (v) {
        element = std::string(sipText::trim(v->text));
        v = v->next;
        // A cut date takes back exactly one following element, with its comma restored.
        if (v && cutInsideDate(element)) {
            element.append(",").append(v->text);
            v = v->next;
        }
        if (sipText::findComment(element) != sipText::npos) {
            // An open comment keeps absorbing elements until its parentheses balance or the values
            // run out, and parseEntry then judges the joined text.
            while (v && !sipText::parensBalanced(element)) {
                element.append(",").append(v->text);
                v = v->next;
            }
        }
        SipContactAddr* a = parseEntry(sipText::trim(element));
        // One bad entry discards the whole contact, including the entries already built.
        if (!a) {
            sipContactFree(c);
            return nullptr;
        }
        sipChainAppend(c, a);
    }
    return c;
}

SipContactAddr* dupAddr(const SipContactAddr* a) {
    auto* copy = static_cast<SipContactAddr*>(std::calloc(1, sizeof(SipContactAddr)));
    if (!copy) return nullptr;
    copy->addrCount = a->addrCount;
    copy->addr = sipNameAddrDup(a->addr);
    copy->expires = a->expires;
    copy->expiresDate = sipDateDup(a->expiresDate);
    copy->paramCount = a->paramCount;
    copy->params = sipParamDup(a->params);
    copy->comment = a->comment ? sipText::dup(a->comment) : nullptr;
    // A failure is counted only where the source field had a value.
    if ((a->addr && !copy->addr) || (a->expiresDate && !copy->expiresDate) || (a->params && !copy->params) ||
        (a->comment && !copy->comment)) {
        freeAddr(copy);
        return nullptr;
    }
    return copy;
}

bool appendCopies(SipContact* to, const SipContact* from) {
    return sipChainAppendCopies(to, from, dupAddr);
}

void putEntries(SipHdrWriter& out, const SipContact* c) {
    for (const SipContactAddr* a = c->first; a; a = a->next) {
        out.begin("Contact");
        sipNameAddrPut(out, a->addr);
        // Seconds are written when set, otherwise a quoted date; each address gets its own Contact
        // line.
        if (a->expires != -1) {
            out.put(";expires=").putInt(a->expires);
        } else if (a->expiresDate) {
            out.put(";expires=\"");
            sipDatePut(out, a->expiresDate);
            out.put('"');
        }
        sipParamPut(out, a->params, ';', SIP_PARAM_EQ_VALUED);
        if (a->comment) out.put('(').put(a->comment).put(')');
        out.end();
    }
}

int parse(const SipHdrLine* line, int, void** value) {
    *value = parseContact(line->first);
    return *value ? 1 : 0;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    putEntries(out, static_cast<const SipContact*>(value));
    return out.finish(length);
}

void* dup(const void* value) {
    return sipContactDup(static_cast<const SipContact*>(value));
}

void release(void* value) {
    sipContactFree(static_cast<SipContact*>(value));
}

void chain(void* to, void* from) {
    // The splice must come first: sipContactFree frees every address that from still lists, and
    // then its record.
    sipChainSplice(static_cast<SipContact*>(to), static_cast<SipContact*>(from), false);
    sipContactFree(static_cast<SipContact*>(from));
}
} // namespace

const SipHdrOps kSipHdrOpsContact = {parse, print, dup, release, chain};

SipContact* sipContactNewFromText(const char* text) {
    if (!text) return nullptr;
    SipHdrLine* line = sipHdrLineNew();
    if (!line) return nullptr;
    SipContact* c = nullptr;
    // The text is parsed as a header line into a temporary record, which is freed whether or not
    // the contact parsed.
    if (sipHdrLineParseText(text, static_cast<int>(std::char_traits<char>::length(text)), line) == 1)
        c = parseContact(line->first);
    sipHdrLineFree(line);
    return c;
}

int sipContactAsStr(const SipContact* contact, char* buffer, int size, int* length) {
    if (length) *length = 0;
    if (!contact) return 0;
    // A first pass with no buffer only measures; length reports the needed size even when the call
    // then fails.
    SipHdrWriter measure(nullptr, 0);
    putEntries(measure, contact);
    int needed = 0;
    measure.finish(&needed);
    if (length) *length = needed;
    // needed must stay below size, leaving at least one spare character; otherwise nothing is
    // written.
    if (measure.refused() || !buffer || needed >= size) return 0;
    SipHdrWriter out(buffer, size);
    putEntries(out, contact);
    return out.finish(nullptr);
}

int sipContactFree(SipContact* contact) {
    if (contact) {
        freeAddr(contact->first);
        std::free(contact);
    }
    // Returns 1 whether or not contact was null.
    return 1;
}

SipContact* sipContactDup(const SipContact* contact) {
    if (!contact) return nullptr;
    auto* copy = static_cast<SipContact*>(std::calloc(1, sizeof(SipContact)));
    // A partial copy is freed when any address fails to copy.
    if (copy && !appendCopies(copy, contact)) {
        sipContactFree(copy);
        return nullptr;
    }
    return copy;
}
