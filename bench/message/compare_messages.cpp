/*
 * Builds the fixed set of SIP messages the parsers are compared on, drawn from one call and one
 * registration. The call gives an INVITE with SDP, its 200 and 180 replies and a BYE; the
 * registration gives a REGISTER with credentials and a 401 challenge. Each entry pairs a label and
 * the message text with the Call-ID a parser should find. Messages of the call share From, To and
 * Call-ID through one helper, and the table is built once, on first use.
 */
#include "compare_messages.h"

namespace {
// Call-ID of the call. The INVITE, 200, 180 and BYE carry it, and the table expects it back from
// each of them.
const std::string kCallId = "5b0e3c2a-1f4d-4e6b-9a8c-7d1e2f3a4b5c";
// Call-ID of the registration, carried by the REGISTER and the 401.
const std::string kRegCallId = "9d3f0a1c-77b2-4c1e-8f60-2a1b3c4d5e6f";

// SDP offer with four payload types; its length sets the INVITE's Content-Length.
std::string sdp() {
    return "v=0\r\n"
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
}

std::string invite() {
    std::string body = sdp();
    // Content-Length is computed from this body, so the header and the body agree.
    return "INVITE sip:bob@127.0.0.1:5070;transport=udp SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bK0a1b2c3d4e5f60718293a4b5c6d7e8f9;rport\r\n"
           "Max-Forwards: 70\r\n"
           "To: <sip:bob@127.0.0.1:5070>\r\n"
           "From: \"Alice Example\" <sip:alice@127.0.0.1>;tag=8f2c1a0b\r\n"
           "Call-ID: " +
           kCallId +
           "\r\n"
           "CSeq: 25211 INVITE\r\n"
           "Contact: <sip:alice@127.0.0.1:5060;transport=udp>\r\n"
           "User-Agent: baresip v1.0.0 (x86_64/linux)\r\n"
           "Allow: INVITE,ACK,BYE,CANCEL,OPTIONS,NOTIFY,SUBSCRIBE,INFO,MESSAGE,REFER\r\n"
           "Content-Type: application/sdp\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// From, To and Call-ID shared inside the call. toTag goes right after the To URI, so it is either
// empty or starts with ";tag=".
std::string dialogHeaders(const std::string& toTag) {
    return "From: \"Alice Example\" <sip:alice@127.0.0.1>;tag=8f2c1a0b\r\n"
           "To: <sip:bob@127.0.0.1:5070>" +
           toTag +
           "\r\n"
           "Call-ID: " +
           kCallId + "\r\n";
}

// A reply as it arrives back through a proxy: two Via lines with the proxy's on top, and a
// Record-Route.
std::string ok() {
    return "SIP/2.0 200 OK\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5080;branch=z9hG4bKd0e1.6f0a2b9c000000000000000000000000.0\r\n"
           "Via: SIP/2.0/UDP "
           "127.0.0.1:5060;received=127.0.0.1;branch=z9hG4bK0a1b2c3d4e5f60718293a4b5c6d7e8f9\r\n"
           "Record-Route: <sip:127.0.0.1:5080;lr;ftag=8f2c1a0b>\r\n" +
           dialogHeaders(";tag=3d2c1b0a") +
           "CSeq: 25211 INVITE\r\n"
           "Contact: <sip:bob@127.0.0.1:5070;transport=udp>\r\n"
           "Allow: INVITE,ACK,BYE,CANCEL,OPTIONS\r\n"
           "Content-Length: 0\r\n\r\n";
}

// Provisional reply with a single Via and the same to-tag as the 200 OK.
std::string ringing() {
    return "SIP/2.0 180 Ringing\r\n"
           "Via: SIP/2.0/UDP "
           "127.0.0.1:5060;received=127.0.0.1;branch=z9hG4bK0a1b2c3d4e5f60718293a4b5c6d7e8f9\r\n" +
           dialogHeaders(";tag=3d2c1b0a") +
           "CSeq: 25211 INVITE\r\n"
           "Contact: <sip:bob@127.0.0.1:5070;transport=udp>\r\n"
           "Content-Length: 0\r\n\r\n";
}

// CSeq 2, one above the challenged request's CSeq 1 in the 401, with an Authorization that repeats
// the challenge's realm and nonce.
std::string registerWithAuth() {
    return "REGISTER sip:127.0.0.1 SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bK6a5b4c3d2e1f0;rport\r\n"
           "Max-Forwards: 70\r\n"
           "To: <sip:alice@127.0.0.1>\r\n"
           "From: <sip:alice@127.0.0.1>;tag=5f1e2d3c\r\n"
           "Call-ID: " +
           kRegCallId +
           "\r\n"
           "CSeq: 2 REGISTER\r\n"
           "Contact: <sip:alice@127.0.0.1:5062;transport=udp>;expires=3600\r\n"
           "Authorization: Digest username=\"alice\", realm=\"127.0.0.1\", "
           "nonce=\"Y1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4\", uri=\"sip:127.0.0.1\", "
           "response=\"6629fae49393a05397450978507c4ef1\", algorithm=MD5, cnonce=\"0a4f113b\", qop=auth, "
           "nc=00000001\r\n"
           "User-Agent: baresip v1.0.0 (x86_64/linux)\r\n"
           "Content-Length: 0\r\n\r\n";
}

// Challenge for the registration: CSeq 1 and the nonce the REGISTER's Authorization answers.
std::string unauthorized() {
    return "SIP/2.0 401 Unauthorized\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bK6a5b4c3d2e1f0;rport=5062;received=127.0.0.1\r\n"
           "To: <sip:alice@127.0.0.1>;tag=b27e1a1d33761e85846fc98f5f3a7e58.0b6c\r\n"
           "From: <sip:alice@127.0.0.1>;tag=5f1e2d3c\r\n"
           "Call-ID: " +
           kRegCallId +
           "\r\n"
           "CSeq: 1 REGISTER\r\n"
           "WWW-Authenticate: Digest realm=\"127.0.0.1\", "
           "nonce=\"Y1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4\", "
           "qop=\"auth\"\r\n"
           "Server: kamailio (5.6.3 (x86_64/linux))\r\n"
           "Content-Length: 0\r\n\r\n";
}

// CSeq 25212 is one above the INVITE's, and the Route carries the URI from the 200 OK's
// Record-Route.
std::string bye() {
    return "BYE sip:bob@127.0.0.1:5070;transport=udp SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bK1b2c3d4e5f60718293a4b5c6d7e8f90a;rport\r\n"
           "Route: <sip:127.0.0.1:5080;lr;ftag=8f2c1a0b>\r\n"
           "Max-Forwards: 70\r\n" +
           dialogHeaders(";tag=3d2c1b0a") +
           "CSeq: 25212 BYE\r\n"
           "User-Agent: baresip v1.0.0 (x86_64/linux)\r\n"
           "Content-Length: 0\r\n\r\n";
}
} // namespace

// A static local: built on the first call and reused afterwards, with entries in the order listed
// here.
const std::vector<CompareMessage>& compareMessages() {
    static const std::vector<CompareMessage> messages = {
        {"INVITE+SDP", invite(), kCallId},   {"200 OK", ok(), kCallId},
        {"180 Ringing", ringing(), kCallId}, {"REGISTER+auth", registerWithAuth(), kRegCallId},
        {"401", unauthorized(), kRegCallId}, {"BYE", bye(), kCallId},
    };
    return messages;
}
