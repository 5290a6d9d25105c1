/*
 * Builds, copies, searches, counts and prints chains of parameters. Each parameter is one malloc
 * block: the struct, then its NUL-terminated name, then its optional value, so a single free
 * releases it. SipParamList appends parsed pieces through a tail pointer and raises an optional
 * count.
 */
#include "message/sip_param.h"

#include "adt/c_str.h"
#include "message/sip_param_list.h"

#include <cstdlib>
#include <cstring>

namespace {
// The name and value live in the parameter's own allocation.
SipParam* newParam(sipText::View name, const sipText::View* value) {
    // For example, name "tag" with value "x1" needs sizeof(SipParam) + 4 + 3 bytes. With no value
    // there are no value bytes and value stays null, which differs from an empty value: that takes
    // one byte and is non-null.
    size_t size = sizeof(SipParam) + name.size() + 1 + (value ? value->size() + 1 : 0);
    auto* p = static_cast<SipParam*>(std::malloc(size));
    if (!p) return nullptr;
    p->name = reinterpret_cast<char*>(p + 1);
    if (!name.empty()) std::memcpy(p->name, name.data(), name.size());
    p->name[name.size()] = '\0';
    p->value = nullptr;
    if (value) {
        p->value = p->name + name.size() + 1;
        if (!value->empty()) std::memcpy(p->value, value->data(), value->size());
        p->value[value->size()] = '\0';
    }
    p->next = nullptr;
    return p;
}

// The parameter of a text, or null when the text is blank (or memory runs out).
SipParam* fromText(sipText::View text) {
    text = sipText::trim(text);
    if (text.empty()) return nullptr;
    size_t eq = text.find('=');
    // "lr" gives a null value, while "ttl=" gives the empty value.
    if (eq == sipText::npos) return newParam(text, nullptr);
    sipText::View value = sipText::trim(text.substr(eq + 1));
    return newParam(sipText::trim(text.substr(0, eq)), &value);
}
} // namespace

SipParam* sipParamNew(const char* name, const char* value) {
    if (!name) return nullptr;
    // v is used only when value is non-null; a null value makes a parameter without "=".
    sipText::View v = value ? value : "";
    return newParam(name, value ? &v : nullptr);
}

SipParam* sipParamNewFromText(const char* text) {
    return text ? fromText(text) : nullptr;
}

void sipParamFree(SipParam* param) {
    while (param) {
        SipParam* next = param->next;
        std::free(param);
        param = next;
    }
}

SipParam* sipParamDup(const SipParam* param) {
    SipParam* first = nullptr;
    // Appending through a tail pointer keeps the copy in the original order; a failed node frees
    // the copies made so far.
    SipParam** tail = &first;
    for (; param; param = param->next) {
        *tail = sipParamNew(param->name, param->value);
        if (!*tail) {
            sipParamFree(first);
            return nullptr;
        }
        tail = &(*tail)->next;
    }
    return first;
}

const SipParam* sipParamFind(const SipParam* param, const char* name) {
    // A null name finds nothing. Matching ignores case and returns the first hit.
    for (; param && name; param = param->next) {
        if (cStrICmp(param->name, name) == 0) return param;
    }
    return nullptr;
}

int sipParamCount(const SipParam* param) {
    int n = 0;
    for (; param; param = param->next)
        ++n;
    return n;
}

bool SipParamList::addText(sipText::View text) {
    // Blank pieces such as the gap in ";;" are skipped and still count as success.
    if (sipText::trim(text).empty()) return true;
    SipParam* p = fromText(text);
    if (!p) return false;
    *tail_ = p;
    tail_ = &p->next;
    if (count_) ++*count_;
    return true;
}

bool SipParamList::addPieces(sipText::View text, char separator) {
    bool ok = true;
    // Once ok is false, the short-circuit stops calling addText, so the pieces after a failure are
    // not added.
    sipText::splitUnquoted(text, separator, [&](sipText::View piece) { ok = ok && addText(piece); });
    return ok;
}

void sipParamPut(SipHdrWriter& out, const SipParam* param, char separator, SipParamEq eq) {
    for (; param; param = param->next) {
        out.put(separator).put(param->name);
        // With SIP_PARAM_EQ_ALWAYS a null value prints "name=", since put of null writes nothing.
        if (param->value || eq == SIP_PARAM_EQ_ALWAYS) out.put('=').put(param->value);
    }
}
