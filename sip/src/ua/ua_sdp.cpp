// The local offer, the codec mask and what the application reads from the peer's description.
#include "ua/ua_sdp.h"

#include "sdp/sdp_text.h"
#include "ua/ua_lock.h"
#include "ua/ua_mgr.h"

#include <cstring>
#include <string>

namespace {
// Pairs a codec mask bit with its RTP payload type. kCodecs is read both ways: from mask to
// payload list, and from payload type back to bit.
struct CodecBit {
    int bit;
    int payloadType;
};
// The order of the offer's payload list.
constexpr CodecBit kCodecs[] = {
    {UA_CODEC_PCMU, 0}, {UA_CODEC_PCMA, 8}, {UA_CODEC_GSM, 3}, {UA_CODEC_G723, 4}, {UA_CODEC_G729, 18},
};
// Longest payload list, terminator included.
constexpr int kCodecListMax = 33;

// Returns 0 for a payload type with no entry; no codec bit is 0, so callers can test the result as
// false.
int bitOf(int payloadType) {
    for (const CodecBit& c : kCodecs)
        if (c.payloadType == payloadType) return c.bit;
    return 0;
}

// The address must be shorter than size so the terminator fits: size 10 takes at most 9
// characters.
bool copyAddress(const char* address, char* buffer, int size) {
    if (static_cast<int>(std::strlen(address)) >= size) return false;
    std::strcpy(buffer, address);
    return true;
}
} // namespace

// The list follows kCodecs order, not bit order: mask 27 (1+2+8+16) gives "0 8 4 18 ", 9
// characters, which needs size 10. The buffer is left untouched on either error.
int uaSDPCodecList(int mask, char* buffer, int size) {
    std::string list;
    for (const CodecBit& c : kCodecs)
        if (mask & c.bit) list += std::to_string(c.payloadType) + " ";
    if (list.empty()) return UA_CODEC_EMPTY;
    if (!buffer || static_cast<int>(list.size()) >= size) return UA_BUFFER_TOO_SMALL;
    std::memcpy(buffer, list.c_str(), list.size() + 1);
    return 0;
}

SdpSess* uaSDPNew(UaMgr* mgr, const char* localAddr, int port, int mask) {
    UaLock lock;
    const char* name = uaMgrGetUserName(mgr);
    char codecs[kCodecListMax];
    // An empty mask fails here, so no offer is made with an empty format list.
    if (!name || !localAddr || uaSDPCodecList(mask, codecs, sizeof codecs) != 0) return nullptr;
    std::string text = "v=0\r\n";
    text += std::string("o=") + name + " 2890844526 2890976947 IN IP4 " + localAddr + "\r\n";
    text += "s=Session SDP\r\n";
    text += std::string("c=IN IP4 ") + localAddr + "\r\n";
    text += "t=0 0 \r\n";
    // The list ends in a space; a format list with a trailing space does not parse.
    std::string list(codecs);
    // "0 8 " becomes "0 8".
    list.pop_back();
    text += "m=audio " + std::to_string(port) + " RTP/AVP " + list + "\r\n";
    return sdpSessNewFromText(text.c_str());
}

// A session-level address wins. A session-level lookup result other than 0 or -1 is returned as it
// is. On -1, each media description's connection lines are tried in order and the first non-empty
// address that fits is taken, so a too-long address does not hide a later one.
int uaSDPGetDestAddress(const SdpSess* sdp, char* buffer, int size) {
    UaLock lock;
    if (!sdp || !buffer) return SDP_ERR_NULL_ARG;
    SdpTc tc{};
    int found = sdpSessGetTc(sdp, &tc);
    if (found == 0) return copyAddress(tc.address, buffer, size) ? 0 : UA_BUFFER_TOO_SMALL;
    if (found != -1) return found;
    bool tooLong = false;
    for (int m = 0; m < sdpSessGetMsessSize(sdp); ++m) {
        const SdpMsess* media = sdpSessGetMsessAt(sdp, m);
        for (int c = 0; c < sdpMsessGetTcSize(media); ++c) {
            if (sdpMsessGetTcAt(media, c, &tc) != 0 || !tc.address[0]) continue;
            if (copyAddress(tc.address, buffer, size)) return 0;
            tooLong = true;
        }
    }
    // Nothing usable: an address that did not fit, or none at all.
    return tooLong ? UA_BUFFER_TOO_SMALL : SDP_ERR_ABSENT;
}

int uaSDPGetAudioPort(const SdpSess* sdp) {
    UaLock lock;
    for (int m = 0; m < sdpSessGetMsessSize(sdp); ++m) {
        const SdpMsess* media = sdpSessGetMsessAt(sdp, m);
        if (media && media->media.media == SDP_MEDIA_AUDIO) return media->media.port;
    }
    return -1;
}

// The peer's order decides. With mask 3 and formats 18 8 0, 18 (bit 16) is not in the mask and 8
// gives bit 2. Formats past SDP_MAX_FORMATS and payload types with no table entry are skipped.
int uaSDPGetFirstAcceptCodec(const SdpSess* sdp, int mask) {
    UaLock lock;
    for (int m = 0; m < sdpSessGetMsessSize(sdp); ++m) {
        const SdpMsess* media = sdpSessGetMsessAt(sdp, m);
        if (!media || media->media.media != SDP_MEDIA_AUDIO) continue;
        for (int f = 0; f < media->media.formatCount && f < SDP_MAX_FORMATS; ++f) {
            int bit = bitOf(media->media.formats[f]);
            if (bit && (mask & bit)) return bit;
        }
    }
    return UA_CODEC_NONE;
}

int uaSDPFree(SdpSess* sdp) {
    UaLock lock;
    if (!sdp) return UA_SDP_NULL;
    sdpSessFree(sdp);
    return 0;
}
