// The texts of the value tables of sdp_records.h, as the printers write them and the parsers accept
// them.
#pragma once

#include <string_view>

enum SdpTable {
    SDP_TABLE_MEDIA,
    SDP_TABLE_TRANSPORT,
    SDP_TABLE_NETTYPE,
    SDP_TABLE_ADDRTYPE,
    SDP_TABLE_KEY_METHOD,
    SDP_TABLE_BW_MODIFIER,
};

// The text at index, or null when the index is beyond the table.
const char* sdpTableText(SdpTable table, int index);
// The index whose text equals text exactly (case matters), or -1.
int sdpTableFind(SdpTable table, std::string_view text);
// The first index whose text is a prefix of text, or -1.
int sdpTableFindPrefix(SdpTable table, std::string_view text);
