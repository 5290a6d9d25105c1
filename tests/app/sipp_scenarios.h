// sipp scenarios the call manager tests play against the phone, written out by the test. The phone's
// user is ua1.
#pragma once

#include <string>

namespace scenarios {

// An SDP offer or answer of sipp's with the given payload type list.
inline std::string sdp(const std::string& payloads) {
    return "v=0\n"
           "o=sipp 53655765 2353687637 IN IP[local_ip_type] [local_ip]\n"
           "s=-\n"
           "c=IN IP[media_ip_type] [media_ip]\n"
           "t=0 0\n"
           "m=audio [media_port] RTP/AVP " +
           payloads + "\n";
}

inline std::string wrap(const std::string& name, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<scenario name=\"" + name + "\">\n" + body +
           "</scenario>\n";
}

inline std::string send(const std::string& message, bool retransmit = false) {
    return std::string(retransmit ? "<send retrans=\"500\">" : "<send>") + "<![CDATA[\n" + message +
           "\n]]></send>\n";
}

// A response to the last request received, with sipp's To tag.
inline std::string response(const std::string& statusLine, const std::string& body = "") {
    return "SIP/2.0 " + statusLine +
           "\n[last_Via:]\n[last_From:]\n[last_To:];tag=[pid]SIPpTag01[call_number]\n[last_Call-ID:]\n"
           "[last_CSeq:]\nContact: <sip:sipp@[local_ip]:[local_port]>\n" +
           (body.empty() ? "Content-Length: 0\n"
                         : "Content-Type: application/sdp\nContent-Length: [len]\n\n" + body);
}

// sipp's INVITE to ua1 offering payloads.
inline std::string invite(const std::string& payloads) {
    return "INVITE sip:ua1@[remote_ip]:[remote_port] SIP/2.0\n"
           "Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]\n"
           "From: sipp <sip:sipp@[local_ip]:[local_port]>;tag=[pid]SIPpTag00[call_number]\n"
           "To: ua1 <sip:ua1@[remote_ip]:[remote_port]>\n"
           "Call-ID: [call_id]\n"
           "CSeq: 1 INVITE\n"
           "Contact: <sip:sipp@[local_ip]:[local_port]>\n"
           "Max-Forwards: 70\n"
           "Content-Type: application/sdp\n"
           "Content-Length: [len]\n\n" +
           sdp(payloads);
}

inline const std::string kProvisionals =
    "<recv response=\"100\" optional=\"true\"/>\n<recv response=\"180\" optional=\"true\"/>\n";

// Calls ua1 offering payloads, lets the phone ring, and expects the final status, which it
// acknowledges.
inline std::string callRefused(const std::string& payloads, int status) {
    const std::string ack = "ACK sip:ua1@[remote_ip]:[remote_port] SIP/2.0\n"
                            "[last_Via:]\n"
                            "From: sipp <sip:sipp@[local_ip]:[local_port]>;tag=[pid]SIPpTag00[call_number]\n"
                            "[last_To:]\n"
                            "Call-ID: [call_id]\n"
                            "CSeq: 1 ACK\n"
                            "Max-Forwards: 70\n"
                            "Content-Length: 0\n";
    return wrap("call refused with " + std::to_string(status),
                send(invite(payloads), true) + kProvisionals + "<recv response=\"" + std::to_string(status) +
                    "\"/>\n" + send(ack));
}

// Calls ua1 offering payloads and takes the 200 without ever acknowledging it.
inline std::string callAnsweredNeverAcknowledged(const std::string& payloads) {
    return wrap("call answered, never acknowledged",
                send(invite(payloads), true) + kProvisionals +
                    "<recv response=\"200\"/>\n<pause milliseconds=\"10000\"/>\n");
}

// Answers an INVITE with 100, 180 and the final status, and waits for its ACK.
inline std::string answerWith(int status, const std::string& phrase) {
    return wrap(
        "answer with " + std::to_string(status),
        "<recv request=\"INVITE\"/>\n" + send(response("100 Trying")) + send(response("180 Ringing")) +
            send(response(std::to_string(status) + " " + phrase), true) + "<recv request=\"ACK\"/>\n");
}

// Rings, then takes the caller's CANCEL: 200 for it, 487 for the INVITE, and the ACK.
inline std::string ringUntilCancelled() {
    const std::string terminated =
        "SIP/2.0 487 Request "
        "Terminated\n[last_Via:]\n[last_From:]\n[last_To:];tag=[pid]SIPpTag01[call_number]\n"
        "[last_Call-ID:]\nCSeq: [$cseq] INVITE\nContent-Length: 0\n";
    return wrap("ring until cancelled",
                "<recv request=\"INVITE\"><action><ereg regexp=\"CSeq: *([0-9]+)\" search_in=\"msg\" "
                "assign_to=\"whole,cseq\"/></action></recv>\n" +
                    send(response("100 Trying")) + send(response("180 Ringing")) +
                    "<recv request=\"CANCEL\"/>\n" + send(response("200 OK")) + send(terminated, true) +
                    "<recv request=\"ACK\"/>\n" + "<Reference variables=\"whole\"/>\n");
}

// Answers an INVITE with 200 and u-law, takes the ACK, then takes a BYE it never answers.
inline std::string byeNeverAnswered() {
    return wrap("bye never answered", "<recv request=\"INVITE\"/>\n" + send(response("100 Trying")) +
                                          send(response("200 OK", sdp("0")), true) +
                                          "<recv request=\"ACK\"/>\n" + "<recv request=\"BYE\"/>\n");
}

// Answers one request of any method with the given final status.
inline std::string answerAnyWith(int status, const std::string& phrase) {
    return wrap("answer any request with " + std::to_string(status),
                "<recv request=\".*\" regexp_match=\"true\"/>\n" +
                    send(response(std::to_string(status) + " " + phrase)));
}

} // namespace scenarios
