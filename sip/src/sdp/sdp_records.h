// Session description line records (one per line letter: To is o=, Tc is c=, ...) and the value tables
// whose indexes they hold. Records are plain values, copied in and out; every text is NUL-terminated
// within its array.
#pragma once

#include <cstdint>

// Value tables: the record stores the index; the texts are in sdp_table.h.
enum SdpMediaType : uint16_t {
    SDP_MEDIA_NONE = 0,
    SDP_MEDIA_AUDIO = 1,
    SDP_MEDIA_VIDEO = 2,
    SDP_MEDIA_APPLICATION = 3,
    SDP_MEDIA_DATA = 4,
};
enum SdpTransportType : uint16_t {
    SDP_TRANSPORT_NONE = 0,
    SDP_TRANSPORT_RTPAVP = 1,
    SDP_TRANSPORT_UDP = 2,
};
enum SdpNetType : uint16_t {
    SDP_NETTYPE_NONE = 0,
    SDP_NETTYPE_IN = 1,
};
enum SdpAddrType : uint16_t {
    SDP_ADDRTYPE_NONE = 0,
    SDP_ADDRTYPE_IP4 = 1,
    SDP_ADDRTYPE_IP6 = 2,
};
enum SdpKeyMethod : uint16_t {
    SDP_KEY_NONE = 0,
    SDP_KEY_PROMPT = 1,
    SDP_KEY_CLEAR = 2,
    SDP_KEY_BASE64 = 3,
    SDP_KEY_URI = 4,
};
enum SdpBandwidthModifier : uint16_t {
    SDP_BW_NONE = 0,
    SDP_BW_CT = 1,
    SDP_BW_AS = 2,
    SDP_BW_X = 3, // "X-" followed by the extension name
};

constexpr int SDP_ADDRESS_SIZE = 128;
constexpr int SDP_USERNAME_SIZE = 128;
constexpr int SDP_BW_NAME_SIZE = 34;
constexpr int SDP_TIME_SIZE = 64;
constexpr int SDP_MAX_OFFSETS = 8;
constexpr int SDP_MAX_ZONE_PAIRS = 8;
constexpr int SDP_KEY_SIZE = 64;
constexpr int SDP_ATTR_NAME_SIZE = 32;
constexpr int SDP_ATTR_VALUE_SIZE = 128;
constexpr int SDP_MAX_FORMATS = 8;

// o= origin.
struct SdpTo {
    char username[SDP_USERNAME_SIZE];
    uint32_t sessionId;
    uint32_t sessionVersion;
    uint16_t netType;  // SdpNetType
    uint16_t addrType; // SdpAddrType
    char address[SDP_ADDRESS_SIZE];
};

// c= connection.
enum SdpTcFlags { SDP_TC_TTL = 1, SDP_TC_COUNT = 2 };
struct SdpTc {
    int flags;         // SdpTcFlags
    uint16_t netType;  // SdpNetType
    uint16_t addrType; // SdpAddrType
    char address[SDP_ADDRESS_SIZE];
    int ttl;
    int count;
};

// b= bandwidth.
struct SdpTb {
    uint16_t modifier;              // SdpBandwidthModifier
    char extName[SDP_BW_NAME_SIZE]; // the text after "X-" for SDP_BW_X
    int bandwidth;
};

// t= active time, both decimal numbers kept as text.
struct SdpTt {
    char start[SDP_TIME_SIZE];
    char stop[SDP_TIME_SIZE];
};

// r= repeat times.
struct SdpTr {
    char interval[SDP_TIME_SIZE];
    char duration[SDP_TIME_SIZE];
    char offsets[SDP_MAX_OFFSETS][SDP_TIME_SIZE];
    int offsetCount; // 0 .. SDP_MAX_OFFSETS
};

// z= time zone adjustments.
struct SdpTzPair {
    char time[SDP_TIME_SIZE];
    char offset[SDP_TIME_SIZE];
};
struct SdpTz {
    SdpTzPair pairs[SDP_MAX_ZONE_PAIRS];
    int pairCount; // 0 .. SDP_MAX_ZONE_PAIRS
};

// k= encryption key.
struct SdpTk {
    uint16_t method; // SdpKeyMethod
    char key[SDP_KEY_SIZE];
};

// a= attribute. The value keeps its leading ":": for a=rtpmap:0 PCMU/8000 the name is "rtpmap" and the
// value ":0 PCMU/8000".
enum SdpTaFlags { SDP_TA_VALUE = 1 };
struct SdpTa {
    int flags; // SdpTaFlags
    char name[SDP_ATTR_NAME_SIZE];
    char value[SDP_ATTR_VALUE_SIZE];
};

// m= media.
enum SdpTmFlags { SDP_TM_PORT_COUNT = 1, SDP_TM_PORT_DOLLAR = 2 };
struct SdpTm {
    int flags;      // SdpTmFlags
    uint16_t media; // SdpMediaType
    uint16_t port;
    uint16_t portCount;
    uint16_t transport; // SdpTransportType
    uint16_t formats[SDP_MAX_FORMATS];
    uint16_t formatCount; // 0 .. SDP_MAX_FORMATS
};
