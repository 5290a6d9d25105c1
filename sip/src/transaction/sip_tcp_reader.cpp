// The TCP reader: one whole message per readiness, read byte by byte so nothing of the next message
// is taken from the stream.
#include "cx/cx_log.h"
#include "message/sip_msg_text.h"
#include "transaction/sip_tcp.h"
#include "transaction/sip_tcp_framing.h"

#include <cerrno>
#include <string>

namespace {

// Longest gap between two bytes of one message.
constexpr int kByteTimeoutMs = 100;

enum class Read { Byte, TimedOut, Closed };

Read readByte(CxSock* sock, char* c) {
    int n = cxSockRecv(sock, c, 1, kByteTimeoutMs);
    if (n == 1) return Read::Byte;
    return n == -2 ? Read::TimedOut : Read::Closed;
}

void* parse(const std::string& text, int kind) {
    if (kind == SIP_MSG_RESPONSE) return sipRspNewFromTxt(text.c_str());
    return sipReqNewFromTxt(text.c_str());
}

} // namespace

int sipTCPReader(CxSock* sock, int, int, void* userData) {
    auto* reg = static_cast<SipTransportReg*>(userData);
    SipTCP* conn = reg->tcp;
    const int origin = reg->origin;

    // The message as far as it fits; bytes past SIP_TCP_MAX_MESSAGE are counted, not kept.
    std::string text;
    text.reserve(1024);
    long total = 0;
    long headerLength = 0;
    long expected = SIP_TCP_LENGTH_UNKNOWN;
    long bodyRead = 0;
    bool inHeader = true;
    SipHdrEnd headerEnd;

    for (;;) {
        char c = 0;
        Read result = readByte(sock, &c);
        if (result == Read::TimedOut) {
            if (total > 0) cxLogPrintf(100, "<sipTCPReader>: %ld bytes discarded after a time-out.\n", total);
            return 0;
        }
        if (result == Read::Closed) {
            errno = 0;
            cxLogPrintf(100, "<sipTCPReader>: connection closed.\n");
            if (SipTCPCallback callback = sipLibGetTCPCallback())
                callback(conn, origin == 0 ? SIP_TCP_CLIENT_CLOSED : SIP_TCP_SERVER_CLOSED, SIP_MSG_UNKNOWN,
                         nullptr);
            return 0;
        }
        if (total < SIP_TCP_MAX_MESSAGE) text.push_back(c);
        ++total;
        if (inHeader) {
            if (!headerEnd.feed(c)) continue;
            inHeader = false;
            headerLength = total;
            // A header block cut at the limit still tells the body length when its Content-Length came
            // early enough, so the stream stays in step past the dropped message.
            expected = sipTCPExpectedLength(text);
            if (expected < 0) return 0; // only line breaks
            if (expected > 0) continue;
        } else if (++bodyRead < expected) {
            continue;
        }
        break;
    }

    if (total > SIP_TCP_MAX_MESSAGE) {
        cxLogPrintf(1, "<sipTCPReader>: message of %ld bytes (header %ld) dropped: longer than %d.\n", total,
                    headerLength, SIP_TCP_MAX_MESSAGE);
        return 0;
    }
    const int kind = sipTCPMsgKind(text.c_str());
    void* msg = parse(text, kind);
    if (SipTCPCallback callback = sipLibGetTCPCallback()) callback(conn, SIP_TCP_MESSAGE, kind, msg);
    return 0;
}
