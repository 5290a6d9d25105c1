/*
 * Parses, copies, edits and prints SIP URLs of the form sip:user:passwd@host:port;params?headers.
 * User, password and host are owned heap texts; flags record whether user, password and port are
 * present, while the host is present when its pointer is set. Parameters and headers are
 * fixed-size records held by pointer in two growable arrays that sipURLNew creates. parseInto
 * splits the text after "sip:" into these parts, and sipURLToStr writes them back in that order,
 * caching the result in the URL's text field. Every record added is a copy whose fixed fields end
 * in a terminator.
 */
#include "message/sip_url.h"

#include "message/sip_decimal.h"
#include "message/sip_text_view.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
using sipText::View;

// Initial slot count and growth step of the parameter and header arrays.
constexpr int kArrayCapacity = 10;
constexpr int kArrayStep = 10;

// Copies the whole record, fixed character fields included; the copy is later released with free,
// as sipURLFree does through dxArrayFree.
template <typename T>
T* copyRecord(const T& record) {
    auto* copy = static_cast<T*>(std::malloc(sizeof(T)));
    if (!copy) return nullptr;
    *copy = record;
    // A caller's record may fill its fields to the last character: the copy is always terminated.
    copy->name[SIP_URL_FIELD_MAX - 1] = '\0';
    copy->value[SIP_URL_FIELD_MAX - 1] = '\0';
    return copy;
}

// Element copiers for dxArrayDup, which passes untyped pointers.
void* copyParam(void* p) {
    return copyRecord(*static_cast<SipURLParam*>(p));
}

void* copyHdr(void* h) {
    return copyRecord(*static_cast<SipURLHdr*>(h));
}

// Copies v into a fixed field; false when it does not fit.
bool toField(char (&field)[SIP_URL_FIELD_MAX], View v) {
    // A text of SIP_URL_FIELD_MAX - 1 characters still fits with its terminator; a longer one
    // fails instead of being cut short.
    if (v.size() >= static_cast<size_t>(SIP_URL_FIELD_MAX)) return false;
    if (!v.empty()) std::memcpy(field, v.data(), v.size());
    field[v.size()] = '\0';
    return true;
}

// The old text is freed only after the copy succeeds, so a failed copy leaves the field as it was.
bool setOwned(char*& field, View v) {
    char* copy = sipText::dup(v);
    if (!copy) return false;
    std::free(field);
    field = copy;
    return true;
}

// Each ";"-separated piece: a name, or a name "=" a value.
bool addParams(SipURL* url, View text) {
    // Once ok turns false, split still visits the later pieces but none is copied or added; the
    // pieces before the failure stay in the URL.
    bool ok = true;
    sipText::split(text, ';', [&](View piece) {
        SipURLParam p{};
        // Without "=", substr(0, npos) takes the whole piece as the name and the record keeps an
        // empty value and no value flag; "lr" gives name lr, "transport=udp" gives transport and
        // udp.
        size_t eq = piece.find('=');
        ok = ok && toField(p.name, piece.substr(0, eq));
        if (ok && eq != sipText::npos) {
            p.flags = SIP_URL_PARAM_VALUE;
            ok = toField(p.value, piece.substr(eq + 1));
        }
        // The record goes at the current size, that is, at the end.
        ok = ok && sipURLAddParamAt(url, p, sipURLGetParamSize(url)) == 0;
    });
    return ok;
}

// Each "&"-separated piece: a name "=" a value (empty without "=").
bool addHdrs(SipURL* url, View text) {
    bool ok = true;
    sipText::split(text, '&', [&](View piece) {
        SipURLHdr h{};
        // Header records have no value flag: "x" gives name x with an empty value, which prints as
        // "x=".
        size_t eq = piece.find('=');
        ok = ok && toField(h.name, piece.substr(0, eq)) &&
             (eq == sipText::npos || toField(h.value, piece.substr(eq + 1))) &&
             sipURLAddHdrAt(url, h, sipURLGetHdrSize(url)) == 0;
    });
    return ok;
}

// The colon before the port: the first one, or the first after the "]" of an IPv6 reference.
size_t portColon(View hostPart) {
    // For "[::1]:5060" the search starts at the "]" at 4, passing the colons inside the address,
    // and returns 5; without a "]" the first colon counts.
    if (!hostPart.empty() && hostPart.front() == '[') {
        size_t close = hostPart.find(']');
        if (close != sipText::npos) return hostPart.find(':', close);
    }
    return hostPart.find(':');
}

bool parseInto(SipURL* url, View rest) {
    // Only the first "@" splits the user part from the host part.
    size_t at = rest.find('@');
    if (at != sipText::npos) {
        View userPart = rest.substr(0, at);
        // The first colon of the user part ends the user, so "a:b:c" gives user a and password
        // b:c.
        size_t colon = userPart.find(':');
        if (!setOwned(url->user, userPart.substr(0, colon))) return false;
        url->flags |= SIP_URL_USER;
        if (colon != sipText::npos) {
            if (!setOwned(url->passwd, userPart.substr(colon + 1))) return false;
            url->flags |= SIP_URL_PASSWD;
        }
        rest.remove_prefix(at + 1);
    }
    View hostPart = rest, params, hdrsAfterParams;
    bool hasParams = false, hasHdrs = false;
    // The first ";" ends the host part and a "?" after it starts the headers: "h;p?x=1" gives host
    // h, parameter p and header x=1.
    if (size_t semi = hostPart.find(';'); semi != sipText::npos) {
        params = hostPart.substr(semi + 1);
        hostPart = hostPart.substr(0, semi);
        hasParams = true;
        if (size_t q = params.find('?'); q != sipText::npos) {
            hdrsAfterParams = params.substr(q + 1);
            params = params.substr(0, q);
            hasHdrs = true;
        }
    }
    // Headers written before the parameters, or headers without parameters.
    if (size_t q = hostPart.find('?'); q != sipText::npos) {
        // These headers are added before any parameters and before headers written after the
        // parameters, so "h?x=1;p" keeps x=1 and adds p as a parameter.
        if (!addHdrs(url, hostPart.substr(q + 1))) return false;
        hostPart = hostPart.substr(0, q);
    }
    size_t colon = portColon(hostPart);
    if (colon != sipText::npos) {
        // The port flag is set whatever text follows the colon.
        url->port = sipDecimalToInt(hostPart.substr(colon + 1));
        url->flags |= SIP_URL_PORT;
        hostPart = hostPart.substr(0, colon);
    }
    // The host is stored even when it is empty.
    if (!setOwned(url->host, hostPart)) return false;
    if (hasParams && !addParams(url, params)) return false;
    return !hasHdrs || addHdrs(url, hdrsAfterParams);
}

// Appends an int in decimal.
void putInt(std::string& out, int value) {
    out += std::to_string(value);
}
} // namespace

SipURL* sipURLNew() {
    // calloc leaves every text null and flags and port zero.
    auto* url = static_cast<SipURL*>(std::calloc(1, sizeof(SipURL)));
    if (!url) return nullptr;
    url->params = dxArrayNew(kArrayCapacity, kArrayStep, DX_ELEM_PTR);
    url->hdrs = dxArrayNew(kArrayCapacity, kArrayStep, DX_ELEM_PTR);
    if (!url->params || !url->hdrs) {
        sipURLFree(url);
        return nullptr;
    }
    return url;
}

void sipURLFree(SipURL* url) {
    if (!url) return;
    std::free(url->user);
    std::free(url->passwd);
    std::free(url->host);
    std::free(url->text);
    dxArrayFree(url->params, std::free);
    dxArrayFree(url->hdrs, std::free);
    std::free(url);
}

SipURL* sipURLDup(SipURL* url) {
    if (!url) return nullptr;
    auto* copy = static_cast<SipURL*>(std::calloc(1, sizeof(SipURL)));
    if (!copy) return nullptr;
    // The cached text is not copied; the copy's text stays null until it is printed.
    copy->flags = url->flags;
    copy->port = url->port;
    bool ok = true;
    for (auto [from, to] : {std::pair{url->user, &copy->user}, std::pair{url->passwd, &copy->passwd},
                            std::pair{url->host, &copy->host}}) {
        // Only present texts are duplicated; a failure is remembered and the loop goes on, so the
        // single cleanup below handles every case.
        if (from && !(*to = strdup(from))) ok = false;
    }
    // Each record is copied through copyParam or copyHdr, so the two URLs never share records.
    copy->params = dxArrayDup(url->params, copyParam);
    copy->hdrs = dxArrayDup(url->hdrs, copyHdr);
    if (!ok || !copy->params || !copy->hdrs) {
        sipURLFree(copy);
        return nullptr;
    }
    return copy;
}

SipURL* sipURLNewFromTxt(const char* text) {
    // Four characters or fewer cannot hold "sip:" and a host; the length is checked again after
    // blanks are trimmed.
    if (!text || std::strlen(text) <= 4) return nullptr;
    View t = sipText::trim(text);
    // The prefix matches in any case, so "SIP:alice@h" parses.
    if (t.size() <= 4 || !sipText::startsWithNoCase(t, "sip:")) return nullptr;
    SipURL* url = sipURLNew();
    // Parsing starts after the four prefix characters; a failed parse frees the partial URL, and a
    // failed sipURLNew passes null through.
    if (url && !parseInto(url, t.substr(4))) {
        sipURLFree(url);
        return nullptr;
    }
    return url;
}

char* sipURLToStr(SipURL* url) {
    // A URL without a host prints nothing.
    if (!url || !url->host) return nullptr;
    std::string out = "sip:";
    if (url->flags & SIP_URL_USER) out += url->user;
    if (url->flags & SIP_URL_PASSWD) out.append(":").append(url->passwd);
    // "@" is written when either flag is set; user alice, password pw, host h and port 5060 give
    // "sip:alice:pw@h:5060".
    if (url->flags & (SIP_URL_USER | SIP_URL_PASSWD)) out += '@';
    out += url->host;
    if (url->flags & SIP_URL_PORT) {
        out += ':';
        putInt(out, url->port);
    }
    for (int i = 0; i < sipURLGetParamSize(url); ++i) {
        const SipURLParam* p = sipURLGetParamAt(url, i);
        out.append(";").append(p->name);
        if (p->flags & SIP_URL_PARAM_VALUE) out.append("=").append(p->value);
    }
    for (int i = 0; i < sipURLGetHdrSize(url); ++i) {
        const SipURLHdr* h = sipURLGetHdrAt(url, i);
        // The first header follows "?", the rest "&", and each prints with "=", even when its
        // value is empty.
        out.append(i == 0 ? "?" : "&").append(h->name).append("=").append(h->value);
    }
    char* text = sipText::dup(out);
    if (!text) return nullptr;
    // The new text replaces the one cached by the previous call, which is freed here, so a pointer
    // from an earlier call must not be used after a new call; the URL owns the result.
    std::free(url->text);
    url->text = text;
    return text;
}

int sipURLSetUser(SipURL* url, const char* user) {
    // A failed copy also returns DX_NULL_ARG and leaves the old user and flags in place.
    if (!url || !user || !setOwned(url->user, user)) return DX_NULL_ARG;
    url->flags |= SIP_URL_USER;
    return 0;
}

int sipURLSetPasswd(SipURL* url, const char* passwd) {
    if (!url || !passwd || !setOwned(url->passwd, passwd)) return DX_NULL_ARG;
    url->flags |= SIP_URL_PASSWD;
    return 0;
}

char* sipURLGetUser(SipURL* url) {
    return url && (url->flags & SIP_URL_USER) ? url->user : nullptr;
}

char* sipURLGetPasswd(SipURL* url) {
    return url && (url->flags & SIP_URL_PASSWD) ? url->passwd : nullptr;
}

int sipURLDelUser(SipURL* url) {
    if (!url) return DX_NULL_ARG;
    std::free(url->user);
    url->user = nullptr;
    // Clearing both the pointer and the flag makes sipURLGetUser return null afterwards.
    url->flags &= static_cast<uint16_t>(~SIP_URL_USER);
    return 0;
}

int sipURLDelPasswd(SipURL* url) {
    if (!url) return DX_NULL_ARG;
    std::free(url->passwd);
    url->passwd = nullptr;
    url->flags &= static_cast<uint16_t>(~SIP_URL_PASSWD);
    return 0;
}

int sipURLSetHost(SipURL* url, const char* host) {
    // The host has no flag; a set pointer alone marks it present, and sipURLToStr depends on it.
    if (!url || !host || !setOwned(url->host, host)) return DX_NULL_ARG;
    return 0;
}

char* sipURLGetHost(SipURL* url) {
    return url ? url->host : nullptr;
}

int sipURLDelHost(SipURL* url) {
    if (!url) return DX_NULL_ARG;
    std::free(url->host);
    url->host = nullptr;
    return 0;
}

int sipURLSetPort(SipURL* url, int port) {
    if (!url) return DX_NULL_ARG;
    url->port = port;
    url->flags |= SIP_URL_PORT;
    return 0;
}

int sipURLGetPort(SipURL* url) {
    // 0 stands for no port, so a port explicitly set to 0 reads the same as none.
    return url && (url->flags & SIP_URL_PORT) ? url->port : 0;
}

int sipURLDelPort(SipURL* url) {
    if (!url) return DX_NULL_ARG;
    // Only the flag is cleared; the stored number stays until the next set but is no longer
    // printed or returned.
    url->flags &= static_cast<uint16_t>(~SIP_URL_PORT);
    return 0;
}

// param arrives by value and is copied into a new record, so the caller may reuse its own;
// allocation and insertion failures give -1 here, while sipURLAddHdrAt gives DX_NULL_ARG.
int sipURLAddParamAt(SipURL* url, SipURLParam param, int position) {
    if (!url) return DX_NULL_ARG;
    SipURLParam* copy = copyRecord(param);
    if (!copy) return -1;
    if (dxArrayAddAt(url->params, copy, position) != 0) {
        std::free(copy);
        return -1;
    }
    return 0;
}

SipURLParam* sipURLGetParamAt(SipURL* url, int index) {
    return url ? static_cast<SipURLParam*>(dxArrayGetAt(url->params, index)) : nullptr;
}

int sipURLDelParamAt(SipURL* url, int index) {
    // The removed record is freed here; a null url or a null record from dxArrayDelAt gives
    // DX_NULL_ARG.
    void* record = url ? dxArrayDelAt(url->params, index) : nullptr;
    if (!record) return DX_NULL_ARG;
    std::free(record);
    return 0;
}

int sipURLGetParamSize(SipURL* url) {
    return url ? dxArrayGetSize(url->params) : 0;
}

int sipURLAddHdrAt(SipURL* url, SipURLHdr header, int position) {
    if (!url) return DX_NULL_ARG;
    SipURLHdr* copy = copyRecord(header);
    // Every failure in this function returns DX_NULL_ARG, and a copy the array did not take is
    // freed.
    if (!copy) return DX_NULL_ARG;
    if (dxArrayAddAt(url->hdrs, copy, position) != 0) {
        std::free(copy);
        return DX_NULL_ARG;
    }
    return 0;
}

SipURLHdr* sipURLGetHdrAt(SipURL* url, int index) {
    return url ? static_cast<SipURLHdr*>(dxArrayGetAt(url->hdrs, index)) : nullptr;
}

int sipURLDelHdrAt(SipURL* url, int index) {
    void* record = url ? dxArrayDelAt(url->hdrs, index) : nullptr;
    if (!record) return DX_NULL_ARG;
    std::free(record);
    return 0;
}

int sipURLGetHdrSize(SipURL* url) {
    return url ? dxArrayGetSize(url->hdrs) : 0;
}
