/*
 * Builds the message texts for the parser benchmarks. One is a fixed INVITE whose Content-Length
 * is computed from its SDP body. The other is an OPTIONS request grown from short header lines,
 * then padded up to the byte size asked for.
 */
#include "bench_messages.h"

std::string benchInvite() {
    const std::string sdp = "v=0\r\n"
                            "o=- 3905170120 3905170120 IN IP4 127.0.0.1\r\n"
                            "s=-\r\n"
                            "c=IN IP4 127.0.0.1\r\n"
                            "t=0 0\r\n"
                            "m=audio 9000 RTP/AVP 0 8 18 101\r\n"
                            "a=rtpmap:0 PCMU/8000\r\n"
                            "a=rtpmap:8 PCMA/8000\r\n"
                            "a=rtpmap:18 G729/8000\r\n"
                            "a=fmtp:18 annexb=no\r\n"
                            "a=rtpmap:101 telephone-event/8000\r\n"
                            "a=fmtp:101 0-15\r\n"
                            "a=ptime:20\r\n"
                            "a=sendrecv\r\n";
    // Content-Length is the byte count of the SDP, so the header and the body agree.
    return "INVITE sip:bob@127.0.0.1:5070;transport=udp SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bK0a1b2c3d4e5f60718293a4b5c6d7e8f9;rport\r\n"
           "Max-Forwards: 70\r\n"
           "To: <sip:bob@127.0.0.1:5070>\r\n"
           "From: \"Alice Example\" <sip:alice@127.0.0.1>;tag=8f2c1a0b\r\n"
           "Call-ID: 5b0e3c2a-1f4d-4e6b-9a8c-7d1e2f3a4b5c@127.0.0.1\r\n"
           "CSeq: 25211 INVITE\r\n"
           "Contact: "
           "<sip:alice@127.0.0.1:5060;transport=udp>;+sip.instance=\"<urn:uuid:1b4e28ba-2fa1-11d2-883f-"
           "0016d3cca427>\"\r\n"
           "User-Agent: baresip v1.0.0 (x86_64/linux)\r\n"
           "Allow: INVITE,ACK,BYE,CANCEL,OPTIONS,NOTIFY,SUBSCRIBE,INFO,MESSAGE,UPDATE,REFER\r\n"
           "Supported: replaces,norefersub,100rel\r\n"
           "Subject: Performance test call\r\n"
           "Organization: Dorvex\r\n"
           "Content-Type: application/sdp\r\n"
           "Content-Length: " +
           std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
}

std::string benchManyLines(size_t size) {
    std::string text = "OPTIONS sip:bob@127.0.0.1 SIP/2.0\r\n"
                       "Call-ID: many-lines@127.0.0.1\r\n";
    const std::string closing = "Content-Length: 0\r\n\r\n";
    const char* lines[] = {"X-A: 1\r\n", "Max-Forwards: 70\r\n", "v: SIP/2.0/UDP h;branch=z9hG4bK1\r\n",
                           "i: c@h\r\n", "Subject: s\r\n"};
    // Cycles through the five lines and stops before one would push the text plus the closing past
    // size.
    for (size_t i = 0;; ++i) {
        const std::string line = lines[i % 5];
        if (text.size() + line.size() + closing.size() > size) break;
        text += line;
    }
    // Pad with one unknown line so the request has exactly the size asked for.
    size_t missing = size - text.size() - closing.size();
    // With 6 or more bytes missing, a line of "X:", missing − 4 'p' characters and CRLF adds
    // exactly missing bytes. With fewer, spaces go before the last line's CRLF; for example, 3
    // missing bytes extend the previous header's value by three spaces.
    if (missing >= 6)
        text += "X:" + std::string(missing - 4, 'p') + "\r\n";
    else
        text.insert(text.size() - 2, std::string(missing, ' '));
    return text + closing;
}
