// Result codes of the session description library. 0 is success everywhere; -1 is any other failure
// (an absent field for the getters that say so, an index out of range, a record that cannot be
// printed, a value longer than its record array).
#pragma once

constexpr int SDP_ERR_NULL_ARG = 1001;  // a required argument is null
constexpr int SDP_ERR_ABSENT = 5001;    // the field is absent
constexpr int SDP_ERR_BUF_SMALL = 5002; // the caller's buffer is too small; the size needed is returned

// Line parser codes: the base of each line plus a small number.
enum SdpParseCode {
    SDP_TO_ERR_STRUCT = 5051,
    SDP_TO_ERR_PREFIX = 5052,
    SDP_TO_ERR_USERNAME = 5053,
    SDP_TO_ERR_ID = 5054,
    SDP_TO_ERR_VERSION = 5055,
    SDP_TO_ERR_NETTYPE = 5056,
    SDP_TO_ERR_ADDRTYPE = 5057,
    SDP_TO_ERR_ADDRESS = 5058,

    SDP_TC_ERR_STRUCT = 5101,
    SDP_TC_ERR_PREFIX = 5102,
    SDP_TC_ERR_NETTYPE = 5103,
    SDP_TC_ERR_ADDRTYPE = 5104,
    SDP_TC_ERR_ADDRESS = 5105,
    SDP_TC_ERR_TTL = 5106,
    SDP_TC_ERR_COUNT = 5107,

    SDP_TR_ERR_STRUCT = 5151,
    SDP_TR_ERR_PREFIX = 5152,
    SDP_TR_ERR_INTERVAL = 5153,
    SDP_TR_ERR_DURATION = 5154,
    SDP_TR_ERR_OFFSET = 5155,

    SDP_TZ_ERR_STRUCT = 5201,
    SDP_TZ_ERR_PREFIX = 5202,
    SDP_TZ_ERR_VALUE = 5203,

    SDP_TA_ERR_STRUCT = 5251,
    SDP_TA_ERR_PREFIX = 5252,
    SDP_TA_ERR_NAME = 5253,

    SDP_TT_ERR_STRUCT = 5301,
    SDP_TT_ERR_PREFIX = 5302,
    SDP_TT_ERR_START = 5303,
    SDP_TT_ERR_STOP = 5304,

    SDP_TK_ERR_STRUCT = 5351,
    SDP_TK_ERR_PREFIX = 5352,
    SDP_TK_ERR_METHOD = 5353,
    SDP_TK_ERR_KEY = 5354,

    SDP_TB_ERR_STRUCT = 5401,
    SDP_TB_ERR_PREFIX = 5402,
    SDP_TB_ERR_MODIFIER = 5403,
    SDP_TB_ERR_VALUE = 5404,

    SDP_TI_ERR_STRUCT = 5451,
    SDP_TI_ERR_PREFIX = 5452,
    SDP_TI_ERR_TEXT = 5453,

    SDP_TS_ERR_STRUCT = 5501,
    SDP_TS_ERR_PREFIX = 5502,
    SDP_TS_ERR_TEXT = 5503,

    SDP_TU_ERR_STRUCT = 5551,
    SDP_TU_ERR_PREFIX = 5552,
    SDP_TU_ERR_TEXT = 5553,

    SDP_TE_ERR_PREFIX = 5601,
    SDP_TE_ERR_TEXT = 5603,

    SDP_TP_ERR_PREFIX = 5651,
    SDP_TP_ERR_TEXT = 5652,

    SDP_TM_ERR_STRUCT = 5701,
    SDP_TM_ERR_PREFIX = 5702,
    SDP_TM_ERR_MEDIA = 5703,
    SDP_TM_ERR_PORT = 5704,
    SDP_TM_ERR_PORT_COUNT = 5705,
    SDP_TM_ERR_TRANSPORT = 5706,
    SDP_TM_ERR_FORMAT = 5707,
};
