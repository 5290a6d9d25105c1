// Authorization, Proxy-Authorization, WWW-Authenticate and Proxy-Authenticate: one entry per header
// line, the scheme before the first space, then comma-separated parameters.
#include "message/sip_auth.h"
#include "message/sip_chain.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_param_list.h"

#include <cstdlib>
#include <cstring>

namespace {
using sipText::View;

// Frees the whole chain from e onward; this serves both credential and challenge entries.
template <typename Entry>
void freeEntries(Entry* e) {
    while (e) {
        Entry* next = e->next;
        std::free(e->scheme);
        sipParamFree(e->params);
        std::free(e);
        e = next;
    }
}

template <typename Entry>
Entry* newEntry(View scheme) {
    auto* e = static_cast<Entry*>(std::calloc(1, sizeof(Entry)));
    if (!e) return nullptr;
    e->scheme = sipText::dup(scheme);
    if (!e->scheme) {
        std::free(e);
        return nullptr;
    }
    return e;
}

// One entry from a line; null when the first value has no space after the scheme.
template <typename Entry>
Entry* parseEntry(const SipHdrLine* line) {
    // A line without values trims to empty, has no space and so yields null; this also means
    // line->first is non-null in the loop below.
    View first = sipText::trim(line->first ? line->first->text : "");
    size_t space = first.find(' ');
    if (space == sipText::npos) return nullptr;
    Entry* e = newEntry<Entry>(first.substr(0, space));
    if (!e) return nullptr;
    SipParamList params(&e->params, &e->paramCount);
    // The text after the scheme's space starts the parameters, and each later value adds more,
    // stopping at the first that fails; values 'Digest realm="a"' and 'nonce="b"' give scheme
    // Digest with parameters realm and nonce.
    bool ok = params.addText(first.substr(space + 1));
    for (const SipHdrValue* v = line->first->next; v && ok; v = v->next)
        ok = params.addText(v->text);
    if (!ok) {
        freeEntries(e);
        return nullptr;
    }
    return e;
}

template <typename Entry>
Entry* dupEntry(const Entry* from) {
    // A null scheme is copied as an empty string; a failed parameter copy frees the new entry.
    Entry* e = newEntry<Entry>(from->scheme ? from->scheme : "");
    if (!e) return nullptr;
    e->paramCount = from->paramCount;
    e->params = sipParamDup(from->params);
    if (from->params && !e->params) {
        freeEntries(e);
        return nullptr;
    }
    return e;
}

template <typename Entry>
void putEntry(SipHdrWriter& out, const char* name, const Entry* e, SipParamEq eq) {
    out.begin(name).put(e->scheme).put(' ');
    for (const SipParam* p = e->params; p; p = p->next) {
        if (p != e->params) out.put(',');
        out.put(p->name);
        // A parameter without a value prints as a bare name, unless eq forces "=" after it.
        if (p->value || eq == SIP_PARAM_EQ_ALWAYS) out.put('=').put(p->value);
    }
    out.end();
}

namespace cred {
int parse(const SipHdrLine* line, int, void** value) {
    *value = parseEntry<SipCredHdr>(line);
    return *value ? 1 : 0;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    // The name of the long kind is written whatever kind came in, and each entry of the chain gets
    // its own header line.
    const char* name = sipHdrKindInfo(sipHdrLongKind(kind))->name;
    for (const SipCredHdr* e = static_cast<const SipCredHdr*>(value); e; e = e->next)
        putEntry(out, name, e, SIP_PARAM_EQ_VALUED);
    return out.finish(length);
}

void* dup(const void* value) {
    return sipEntryChainDup(static_cast<const SipCredHdr*>(value), dupEntry<SipCredHdr>, sipCredHdrFree);
}

void release(void* value) {
    sipCredHdrFree(static_cast<SipCredHdr*>(value));
}

void chain(void* to, void* from) {
    // Credential chains are linked directly, with no list record to free afterwards.
    sipEntryChainLink(static_cast<SipCredHdr*>(to), static_cast<SipCredHdr*>(from));
}
} // namespace cred

namespace challenge {
int parse(const SipHdrLine* line, int, void** value) {
    SipChallengeHdr* e = parseEntry<SipChallengeHdr>(line);
    // The list is allocated only when the entry parsed; if that allocation fails, the entry is
    // freed (freeEntries accepts null).
    auto* list = e ? static_cast<SipChallengeList*>(std::calloc(1, sizeof(SipChallengeList))) : nullptr;
    if (!list) {
        freeEntries(e);
        return 0;
    }
    sipChainAppend(list, e);
    *value = list;
    return 1;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    int longKind = sipHdrLongKind(kind);
    // Proxy-Authenticate writes "=" after every parameter name.
    SipParamEq eq = longKind == SIP_HDR_PROXY_AUTHENTICATE ? SIP_PARAM_EQ_ALWAYS : SIP_PARAM_EQ_VALUED;
    for (const SipChallengeHdr* e = static_cast<const SipChallengeList*>(value)->first; e; e = e->next)
        putEntry(out, sipHdrKindInfo(longKind)->name, e, eq);
    return out.finish(length);
}

void* dup(const void* value) {
    auto* list = static_cast<SipChallengeList*>(std::calloc(1, sizeof(SipChallengeList)));
    // When a copy fails, the list is freed together with the entries already copied into it.
    if (list &&
        !sipChainAppendCopies(list, static_cast<const SipChallengeList*>(value), dupEntry<SipChallengeHdr>)) {
        sipChallengeListFree(list);
        return nullptr;
    }
    return list;
}

void release(void* value) {
    sipChallengeListFree(static_cast<SipChallengeList*>(value));
}

void chain(void* to, void* from) {
    // The splice must come first: sipChallengeListFree frees every entry that from still lists,
    // and only then its record.
    sipChainSplice(static_cast<SipChallengeList*>(to), static_cast<SipChallengeList*>(from), false);
    sipChallengeListFree(static_cast<SipChallengeList*>(from));
}
} // namespace challenge
} // namespace

const SipHdrOps kSipHdrOpsCred = {cred::parse, cred::print, cred::dup, cred::release, cred::chain};
const SipHdrOps kSipHdrOpsChallenge = {challenge::parse, challenge::print, challenge::dup, challenge::release,
                                       challenge::chain};

SipCredHdr* sipCredHdrNew(const char* scheme) {
    return scheme ? newEntry<SipCredHdr>(scheme) : nullptr;
}

void sipCredHdrFree(SipCredHdr* cred) {
    freeEntries(cred);
}

SipChallengeHdr* sipChallengeHdrNew(const char* scheme) {
    return scheme ? newEntry<SipChallengeHdr>(scheme) : nullptr;
}

void sipChallengeHdrFree(SipChallengeHdr* challenge) {
    freeEntries(challenge);
}

void sipChallengeListFree(SipChallengeList* list) {
    if (!list) return;
    freeEntries(list->first);
    std::free(list);
}
