/*
 * Maps the SDP value tables between their indices and their texts. Each table has "NONE" at index
 * 0. Lookups go by index, by exact text match or by first matching prefix.
 */
#include "sdp/sdp_table.h"

#include <array>
#include <span>

namespace {
constexpr std::array<const char*, 5> kMedia{"NONE", "audio", "video", "application", "data"};
constexpr std::array<const char*, 3> kTransport{"NONE", "RTP/AVP", "udp"};
constexpr std::array<const char*, 2> kNetType{"NONE", "IN"};
constexpr std::array<const char*, 3> kAddrType{"NONE", "IP4", "IP6"};
constexpr std::array<const char*, 5> kKeyMethod{"NONE", "prompt", "clear", "base64", "uri"};
constexpr std::array<const char*, 4> kBwModifier{"NONE", "CT", "AS", "X-"};

// An unknown table gives an empty span, so sdpTableText returns null and both find functions
// return -1.
std::span<const char* const> texts(SdpTable table) {
    switch (table) {
    case SDP_TABLE_MEDIA:
        return kMedia;
    case SDP_TABLE_TRANSPORT:
        return kTransport;
    case SDP_TABLE_NETTYPE:
        return kNetType;
    case SDP_TABLE_ADDRTYPE:
        return kAddrType;
    case SDP_TABLE_KEY_METHOD:
        return kKeyMethod;
    case SDP_TABLE_BW_MODIFIER:
        return kBwModifier;
    }
    return {};
}
} // namespace

const char* sdpTableText(SdpTable table, int index) {
    auto t = texts(table);
    // A negative index or one past the end gives null, which lets the printers reject a record
    // field holding an unknown value.
    return index >= 0 && static_cast<size_t>(index) < t.size() ? t[static_cast<size_t>(index)] : nullptr;
}

int sdpTableFind(SdpTable table, std::string_view text) {
    auto t = texts(table);
    for (size_t i = 0; i < t.size(); ++i)
        if (text == t[i]) return static_cast<int>(i);
    return -1;
}

int sdpTableFindPrefix(SdpTable table, std::string_view text) {
    auto t = texts(table);
    for (size_t i = 0; i < t.size(); ++i)
        if (text.starts_with(t[i])) return static_cast<int>(i);
    return -1;
}
