// Message text into SipReq and SipRsp: start line, header block, body.
#include "cx/cx_log.h"
#include "message/sip_hdr_dispatch.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_reader.h"
#include "message/sip_msg_text.h"
#include "message/sip_parse_status.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
struct StartLine {
    std::string first, second, rest;
};

// Cuts the start line at its first two spaces; *block receives the text after its line feed. Empty
// lines before the start line (keep-alives) are skipped.
int splitStartLine(const char* text, StartLine& line, const char** block) {
    while (*text == '\r' || *text == '\n')
        ++text;
    const char* lf = std::strchr(text, '\n');
    if (!lf) return SIP_PARSE_NO_EOL;
    size_t n = static_cast<size_t>(lf - text);
    if (n > 0 && text[n - 1] == '\r') --n;
    std::string all(text, n);
    size_t sp1 = all.find(' ');
    if (sp1 == std::string::npos) return SIP_PARSE_NO_SPACE;
    size_t sp2 = all.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return SIP_PARSE_NO_SPACE2;
    line.first = all.substr(0, sp1);
    line.second = all.substr(sp1 + 1, sp2 - sp1 - 1);
    line.rest = all.substr(sp2 + 1);
    *block = lf + 1;
    return SIP_PARSE_OK;
}

bool isContentLength(int kind) {
    return kind == SIP_HDR_CONTENT_LENGTH || kind == SIP_HDR_COMPACT_CONTENT_LENGTH;
}

// The body length a Content-Length line gives: its first value, leading blanks skipped, digits up to
// the first non-digit.
int bodyLengthOf(const SipHdrLine* line) {
    const char* value = line->first ? line->first->text : "";
    while (*value == ' ' || *value == '\t')
        ++value;
    long length = 0;
    for (; *value >= '0' && *value <= '9'; ++value) {
        length = length * 10 + (*value - '0');
        if (length > 0x7fffffff) length = 0x7fffffff;
    }
    return static_cast<int>(length);
}

// The body of that length: when above 0 the text is a copy of that many characters of bodyText
// (fewer when it ends first).
void readBody(const char* bodyText, int length, SipBody* body) {
    body->length = length;
    body->text = nullptr;
    if (length > 0 && bodyText) {
        size_t n = strnlen(bodyText, static_cast<size_t>(length));
        body->text = static_cast<char*>(std::malloc(n + 1));
        if (body->text) {
            std::memcpy(body->text, bodyText, n);
            body->text[n] = '\0';
        }
    }
}

// Reads the header block line by line, stores every line (modelled, raw, or dropped when the message
// type has no slot for its kind) and reads the body for the first Content-Length line. Returns the
// parse status.
int parseBlock(SipMsgHdrs* hdrs, bool isReq, const char* block, SipBody** body) {
    SipHdrLineReader reader(block);
    if (reader.result() == 0) return SIP_PARSE_BAD_HEADERS;
    int status = SIP_PARSE_OK;
    int bodyLength = -1; // from the first Content-Length line
    while (const SipHdrLine* line = reader.next()) {
        int kind = sipHdrTypeOfText(line->name, static_cast<int>(std::strlen(line->name)));
        if (isContentLength(kind) && bodyLength < 0) bodyLength = bodyLengthOf(line);
        const SipHdrKindInfo* info = sipHdrKindInfo(kind);
        void* value = nullptr;
        if (info && sipHdrValueParse(line, kind, &value) == 1) {
            if (isReq ? info->inReq : info->inRsp)
                sipMsgHdrsTake(hdrs, kind, value);
            else
                info->ops->release(value);
            continue;
        }
        status = info ? info->failStatus : SIP_PARSE_UNSUPPORTED;
        sipMsgHdrsAddRawLine(hdrs, line);
    }
    if (reader.headerLength() >= 0 && hdrs->contentLength > 0 && bodyLength >= 0) {
        if (auto* read = static_cast<SipBody*>(std::calloc(1, sizeof(SipBody)))) {
            readBody(block + reader.headerLength(), bodyLength, read);
            *body = read;
        }
    }
    return status;
}

// Adds one header line from text to hdrs: unknown names go to the raw lines as given, parsed values to
// their slot, values without a slot in the message type nowhere.
template <typename Log>
void addFromText(SipMsgHdrs* hdrs, bool isReq, const char* text, Log logs) {
    SipHdrLine* line = sipHdrLineNew();
    if (!line) return;
    if (sipHdrLineParseText(text, static_cast<int>(std::strlen(text)), line)) {
        int kind = sipHdrTypeOfText(line->name, static_cast<int>(std::strlen(line->name)));
        const SipHdrKindInfo* info = sipHdrKindInfo(kind);
        void* value = nullptr;
        if (!info) {
            logs.unknown();
            sipMsgHdrsAddRaw(hdrs, text);
        } else if (sipHdrValueParse(line, kind, &value) == 1) {
            if (isReq ? info->inReq : info->inRsp) {
                sipMsgHdrsTake(hdrs, kind, value);
            } else {
                logs.noSlot();
                info->ops->release(value);
            }
        }
    }
    sipHdrLineFree(line);
}

struct ReqLogs {
    void unknown() const {
        cxLogPrintf(1, "<sipReqAddHdrFromTxt> Not supported Header Type!\n");
        cxLogPrintf(1, "<sipReqAddHdrFromTxt> Header Type Not supported, without parsing!");
    }
    void noSlot() const { cxLogPrintf(1, "<sipReqAddHdrFromTxt> Default - Header without parsing!"); }
};

struct RspLogs {
    void unknown() const {
        cxLogPrintf(1, "<sipRspAddHdrFromTxt> Response Header Not Supported!\n");
        cxLogPrintf(1, "<SipRspAddHdrFromTxt> Header Type Not supported, without parsing \n");
    }
    void noSlot() const { cxLogPrintf(1, "<sipRspAddHdrFromTxt> Response Header Not Supported!\n"); }
};
} // namespace

int sipReqParse(SipReq* req, const char* text) {
    if (!req || !text) return SIP_PARSE_NO_EOL;
    req->modified = 1;
    StartLine start;
    const char* block = nullptr;
    int status = splitStartLine(text, start, &block);
    if (status != SIP_PARSE_OK) return status;
    SipReqLine line = {sipMethodOf(start.first.data()), start.second.data(), start.rest.data()};
    sipReqSetReqLine(req, &line);
    SipBody* body = nullptr;
    status = parseBlock(&req->hdrs, true, block, &body);
    if (body) {
        sipBodyFree(req->body);
        req->body = body;
    }
    return status;
}

int sipRspParse(SipRsp* rsp, const char* text) {
    if (!rsp || !text) return SIP_PARSE_NO_EOL;
    rsp->modified = 1;
    StartLine start;
    const char* block = nullptr;
    int status = splitStartLine(text, start, &block);
    if (status != SIP_PARSE_OK) return status;
    SipStatusLine line = {start.first.data(), start.second.data(), start.rest.data()};
    sipRspSetStatusLine(rsp, &line);
    SipBody* body = nullptr;
    status = parseBlock(&rsp->hdrs, false, block, &body);
    if (status == SIP_PARSE_BAD_HEADERS) cxLogPrintf(1, "<sipResponseParse> Resposne Message Parse Error!\n");
    if (body) {
        sipBodyFree(rsp->body);
        rsp->body = body;
    }
    return status;
}

SipReq* sipReqNewFromTxt(const char* text) {
    SipReq* req = sipReqNew();
    sipReqParse(req, text);
    return req;
}

SipRsp* sipRspNewFromTxt(const char* text) {
    SipRsp* rsp = sipRspNew();
    int status = sipRspParse(rsp, text);
    if (status == SIP_PARSE_NO_EOL || status == SIP_PARSE_NO_SPACE || status == SIP_PARSE_NO_SPACE2) {
        sipRspFree(rsp);
        return nullptr;
    }
    return rsp;
}

int sipReqAddHdrFromTxt(SipReq* req, const char* text) {
    if (!req) return 0;
    req->modified = 1;
    if (text) addFromText(&req->hdrs, true, text, ReqLogs{});
    return 0;
}

int sipRspAddHdrFromTxt(SipRsp* rsp, const char* text) {
    if (!rsp) return 0;
    rsp->modified = 1;
    if (text) addFromText(&rsp->hdrs, false, text, RspLogs{});
    return 0;
}

int sipMsgKindOf(const char* text) {
    if (!text) return SIP_MSG_UNKNOWN;
    if (std::strncmp(text, "SIP", 3) == 0) return SIP_MSG_RESPONSE;
    for (int m = 0; m < SIP_METHOD_KNOWN_COUNT; ++m) {
        const char* name = sipMethodName(m);
        if (name[0] != text[0]) continue;
        size_t n = std::strlen(name);
        if (std::strncmp(text, name, n) == 0 && text[n] == ' ') return SIP_MSG_REQUEST;
    }
    return SIP_MSG_UNKNOWN;
}

int sipMsgReadBody(const char* bodyText, const SipHdrLine* firstLine, SipBody* body) {
    if (!body) return 0;
    const SipHdrLine* line = firstLine;
    while (line && !(line->name && isContentLength(sipHdrTypeOfText(
                                       line->name, static_cast<int>(std::strlen(line->name))))))
        line = line->next;
    if (!line) return 0;
    readBody(bodyText, bodyLengthOf(line), body);
    return 1;
}
