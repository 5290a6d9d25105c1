// Call states, event-message kinds and the result codes of the user-agent library.
#pragma once

// The dialog state reported to the application (11 to 15 are not used).
enum UaCallState {
    UA_STATE_IDLE = 0,
    UA_STATE_DIALING = 1,
    UA_STATE_PROCEEDING = 2,
    UA_STATE_ALERTING = 3,
    UA_STATE_BUSY = 4,
    UA_STATE_REJECTED = 5,
    UA_STATE_CANCEL = 6,
    UA_STATE_CONNECTED = 7,
    UA_STATE_DISCONNECTED = 8,
    UA_STATE_INCOMING = 9,
    UA_STATE_ACCEPTED = 10,
    UA_STATE_REGISTERING = 16,
    UA_STATE_NEED_AUTH = 17,
    UA_STATE_REGISTERED = 18,
    UA_STATE_REG_FAILED = 19,
    UA_STATE_UNKNOWN = 20,
};

// Kind of a UaMsg, passed to the application callback as its first argument.
enum UaMsgKind {
    UA_MSG_REINVITE = 0,
    UA_MSG_CALL_STATE = 1,
};

// Results of the int-returning functions: 0 for success or one of these (one meaning per number).
enum UaResult {
    UA_OK = 0,
    // library and manager
    UA_MGR_NULL = 7001,          // manager or its argument absent; dialog without manager (dial)
    UA_LIB_NO_CALLBACK = 7002,   // uaLibInit given no callback
    UA_MGR_DLG_NOT_FOUND = 7003, // dialog not in the list; uaMgrDelAllDlg found no list
    UA_MGR_LIST_FAILED = 7004,   // uaMgrDelAllDlg could not make a new list
    // dialog
    UA_DLG_NULL = 7201,          // dialog absent, or a new one could not be made
    UA_DLG_NO_MGR = 7202,        // dialog has no manager
    UA_DLG_CALLID_NULL = 7203,   // Call-ID text absent
    UA_DLG_USER_NULL = 7204,     // user name absent
    UA_DLG_WRONG_STATE = 7205,   // state does not allow the command
    UA_DLG_BYE_FAILED = 7206,    // BYE could not be built
    UA_DLG_NO_SERVER_TX = 7207,  // no server INVITE transaction
    UA_DLG_TX_NO_REQ = 7208,     // that transaction holds no request
    UA_DLG_TX_COUNT_ZERO = 7209, // pending-transaction count already zero
    // user
    UA_USER_NULL = 7401,         // user absent, or the manager has no user
    UA_USER_HOST_NULL = 7403,    // user absent in uaUserSetLocalHost
    UA_USER_CONTACT_NULL = 7404, // contact text absent
    UA_USER_MAXFWD_BAD = 7405,   // max forwards not positive
    UA_USER_AUTHZ_NULL = 7406,   // credential absent
    UA_CFG_NULL = 7451,          // configuration absent
    // message building
    UA_REQ_FAILED = 7501,           // request could not be built, or absent when completing one
    UA_RSP_NULL = 7502,             // response absent when completing one
    UA_FREE_REQLINE_NULL = 7503,    // part absent when freeing: request line
    UA_FREE_STATUSLINE_NULL = 7504, // status line
    UA_FREE_CSEQ_NULL = 7505,       // CSeq value
    UA_FREE_FROM_NULL = 7506,       // From copy
    UA_FREE_TO_NULL = 7507,         // To copy
    UA_FREE_ROUTE_NULL = 7508,      // Route copy
    UA_ACK_FAILED = 7510,           // ACK could not be built
    // SDP
    UA_SDP_NULL = 7601, // uaSDPFree given nothing
    // transaction handling
    UA_TX_FAILED = 7701,         // client transaction could not be made (or none given)
    UA_TX_NO_PROFILE = 7702,     // transaction carries no user profile
    UA_TX_NOT_FOUND = 7703,      // transaction not in the dialog
    UA_TX_NO_DLG = 7704,         // response transaction has no dialog
    UA_TX_NO_REQ = 7705,         // transaction holds no request
    UA_TX_NO_RSP = 7706,         // no response, or a 487 could not be built
    UA_TX_NO_ACK = 7707,         // ACK transaction holds no ACK
    UA_TX_RSP_FAILED = 7708,     // a response could not be built, or the request was refused
    UA_TX_AUTHZ_FAILED = 7710,   // request with credentials could not be built
    UA_TX_UNKNOWN_METHOD = 7712, // unknown method
    UA_TX_NO_MATCH_DLG = 7713,   // BYE or CANCEL for no known dialog
    UA_TX_DLG_NO_MGR = 7714,     // response's dialog has no manager
    // messages
    UA_MSG_NULL = 7800,       // message absent
    UA_MSG_NO_DLG = 7801,     // message has no dialog
    UA_MSG_NO_TX = 7802,      // dialog has no transaction
    UA_MSG_NO_RSP = 7803,     // transaction has no response
    UA_MSG_NO_CONTACT = 7804, // response has no Contact
    // other
    UA_RSP_DONE = 7900,         // normal end of response processing
    UA_USER_NOT_FOUND = 7901,   // request for an unknown user, answered 404
    UA_CODEC_EMPTY = 7902,      // codec mask selects no payload type
    UA_BUFFER_TOO_SMALL = 7903, // text does not fit the caller's buffer
    UA_NO_CFG_PROFILE = 7904,   // no configuration to make a user profile from
};
