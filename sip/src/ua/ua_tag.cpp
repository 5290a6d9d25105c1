// The tag rule of From and To.
#include "ua/ua_tag.h"

#include "adt/base64.h"
#include "ua/ua_lock.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Copies text, or an empty string for null, and upper-cases each byte; the cast to unsigned char
// keeps bytes above 127 valid input for std::toupper.
std::string upper(const char* text) {
    std::string out(text ? text : "");
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

int uaTagText(const char* uri, char* out, int size) {
    if (!out || size <= 0) return -1;
    // A null or empty URI makes every such tag the same, because it is encoded from the fixed text
    // instead.
    const char* source = uri && *uri ? uri : "KIV_SIP_UA";
    size_t n = std::strlen(source);
    // Four characters per three bytes, a line feed per 76 characters, the terminator.
    std::vector<char> coded(4 * (n / 3 + 1) + n / 57 + 8);
    if (base64encode(source, coded.data(), static_cast<int>(coded.size())) < 0) return -1;
    std::string tag;
    // The encoder breaks its output into lines and pads it with "=", so a 58-byte URI yields 76
    // characters, a line feed and "YQ=="; the tag keeps only the 80 code characters.
    for (const char* p = coded.data(); *p; ++p) {
        if (*p == '=' || *p == '\r' || *p == '\n') continue;
        // "/" is not a token character: strict peers refuse a tag holding one.
        tag += *p == '/' ? '_' : *p;
    }
    // The tag needs one byte more than its length for the terminator, so a 16-character tag needs
    // size of at least 17.
    if (static_cast<int>(tag.size()) >= size) return -1;
    std::memcpy(out, tag.c_str(), tag.size() + 1);
    return static_cast<int>(tag.size());
}

SipPartyHdr* uaTagPartyDup(const SipPartyHdr* party) {
    UaLock lock;
    if (!party) return nullptr;
    SipPartyHdr* copy = sipPartyHdrDup(party);
    if (!copy) return nullptr;
    // Rebuild the parameter chain with upper-case names (a parameter's texts share its allocation).
    SipParam* head = nullptr;
    SipParam** tail = &head;
    bool tagged = false;
    // The chain is rebuilt from the original's parameters, so the copy's own chain (from
    // sipPartyHdrDup) is released and replaced at the end.
    for (const SipParam* p = party->params; p; p = p->next) {
        std::string name = upper(p->name);
        // The names are upper-cased first, so "tag", "Tag" and "TAG" all count as a tag and stop a
        // second one being added.
        tagged = tagged || name == "TAG";
        if (!(*tail = sipParamNew(name.c_str(), p->value))) {
            sipParamFree(head);
            sipPartyHdrFree(copy);
            return nullptr;
        }
        tail = &(*tail)->next;
    }
    if (!tagged) {
        const char* uri = copy->addr ? copy->addr->url : nullptr;
        // The tag text has no line breaks or padding, so it is at most four characters per three
        // bytes. The extra 32 also covers the fallback text: with no URI, 10 bytes give 16
        // characters in a 36-byte buffer.
        std::vector<char> tag(4 * (std::strlen(uri ? uri : "") / 3 + 1) + 32);
        if (uaTagText(uri, tag.data(), static_cast<int>(tag.size())) < 0 ||
            !(*tail = sipParamNew("tag", tag.data()))) {
            sipParamFree(head);
            sipPartyHdrFree(copy);
            return nullptr;
        }
    }
    // This is only reached once the new chain is complete, so a failure above leaves the copy's
    // original chain to sipPartyHdrFree.
    sipParamFree(copy->params);
    copy->params = head;
    copy->paramCount = sipParamCount(head);
    return copy;
}

namespace {
template <typename Msg, typename Get, typename Add>
int tagHeader(Msg* msg, int kind, Get get, Add add) {
    UaLock lock;
    if (!msg) return -1;
    // A message without that header gives null here, uaTagPartyDup returns null, and the result is
    // -1.
    auto* party = static_cast<SipPartyHdr*>(get(msg, kind));
    SipPartyHdr* tagged = uaTagPartyDup(party);
    if (!tagged) return -1;
    // The tagged copy is freed right after, whichever result add gave.
    int result = add(msg, kind, tagged) == 0 ? 0 : -1;
    sipPartyHdrFree(tagged);
    return result;
}
} // namespace

int uaReqTagFrom(SipReq* req) {
    return tagHeader(req, SIP_HDR_FROM, sipReqGetHdr, sipReqAddHdr);
}

int uaRspTagTo(SipRsp* rsp) {
    return tagHeader(rsp, SIP_HDR_TO, sipRspGetHdr, sipRspAddHdr);
}
