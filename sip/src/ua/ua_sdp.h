// The SDP offer and answer helpers and the codec mask.
#pragma once

#include "sdp/sdp_sess.h"
#include "ua/ua_result.h"

struct UaMgr;

// Codec mask bits (RTP payload type in the comment).
enum UaCodec {
    UA_CODEC_PCMU = 1,  // 0
    UA_CODEC_PCMA = 2,  // 8
    UA_CODEC_GSM = 4,   // 3
    UA_CODEC_G723 = 8,  // 4
    UA_CODEC_G729 = 16, // 18
    UA_CODEC_NONE = 17, // nothing matches
};

// The local offer: v, o, s, c, t and one audio m= line listing the mask's payload types. Null for an
// empty mask or when the text does not parse.
SdpSess* uaSDPNew(UaMgr* mgr, const char* localAddr, int port, int mask);
// The payload list of mask ("0 8 4 18 " for 27) into buffer of size. 0; 7902 for an empty mask, 7903
// when it does not fit.
int uaSDPCodecList(int mask, char* buffer, int size);
// The remote connection address (session level first, then each media description's). 0; 7903 when
// it does not fit; 5001 when no address is there at all.
int uaSDPGetDestAddress(const SdpSess* sdp, char* buffer, int size);
// Port of the first audio media description, -1 if none.
int uaSDPGetAudioPort(const SdpSess* sdp);
// The first payload type of the peer's audio lists whose bit is in mask, as its bit; 17 when none.
int uaSDPGetFirstAcceptCodec(const SdpSess* sdp, int mask);
// sdpSessFree. 0; 7601 without a session.
int uaSDPFree(SdpSess* sdp);
