// Status of a whole-message parse.
#pragma once

enum SipParseStatus {
    SIP_PARSE_OK = 3000,          // every header modelled or kept raw without error
    SIP_PARSE_BAD_HEADERS = 3102, // a line feed without a carriage return in the header block
    SIP_PARSE_NO_EOL = 3103,      // no line feed at all
    SIP_PARSE_NO_SPACE = 3104,    // the start line has no space
    SIP_PARSE_NO_SPACE2 = 3106,   // the start line has no second space
    SIP_PARSE_HDR_BASE = 3200,    // 3200 + n: the value of header n of the older set did not parse
    SIP_PARSE_UNSUPPORTED = 3236, // an unknown name, or a value of a newer kind that did not parse
};
