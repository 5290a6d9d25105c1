// Records of the user-agent library: managers, configurations, users, credentials, dialogs, messages.
#include "message/sip_contact.h"
#include "sdp/sdp_text.h"
#include "ua/ua_authz.h"
#include "ua/ua_call.h"
#include "ua/ua_dlg.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_lib.h"
#include "ua/ua_msg.h"
#include "ua/ua_records.h"
#include "ua/ua_sdp.h"
#include "ua_fixture.h"

#include <cstring>
#include <functional>

namespace {
// A minimal SDP with one audio media line, so a copied session has exactly one media session
// (checked in the messages test).
const char* const kOffer = "v=0\r\no=a 1 1 IN IP4 10.0.0.9\r\ns=-\r\nc=IN IP4 10.0.0.9\r\nt=0 0\r\n"
                           "m=audio 4000 RTP/AVP 0\r\n";

// One null-argument probe: a label shown on failure, the call, and the code it must return.
struct CodeCase {
    const char* what;
    std::function<int()> call;
    int expected;
};

// Every case runs even after a failure, and a failure is named by its label.
void expectCodes(const std::vector<CodeCase>& cases) {
    for (const CodeCase& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}
} // namespace

// uaLibInit refuses a null callback with UA_LIB_NO_CALLBACK but still sets up the manager list, so
// uaMgrNew works and uaLibClean frees the manager made here.
TEST(UaLib, InitWithoutCallbackRefusesButMakesTheManagerList) {
    EXPECT_EQ(uaLibInit(nullptr, SipTransportCfg{}), UA_LIB_NO_CALLBACK);
    UaMgr* mgr = uaMgrNew();
    ASSERT_NE(mgr, nullptr);
    // A new manager's command sequence starts at 1; uaMgrAddCmdSeq returns 0 and raises it by one.
    EXPECT_EQ(uaMgrGetCmdSeq(mgr), 1);
    EXPECT_EQ(uaMgrAddCmdSeq(mgr), 0);
    EXPECT_EQ(uaMgrGetCmdSeq(mgr), 2);
    EXPECT_EQ(uaLibClean(), 0); // frees the listed manager
}

// Null arguments mostly give the null code of the missing record, and getters give -1 or 0, with
// exceptions: a null configuration reports transport 2, the default of a new one;
// uaUserSetLocalHost gives UA_USER_HOST_NULL; uaUserSetMaxForwards checks its value first, so 0
// gives UA_USER_MAXFWD_BAD even without a user.
TEST(UaObjects, AbsentArgumentsGiveTheirCodes) {
    expectCodes({
        {"uaMgrSetUser no mgr", [] { return uaMgrSetUser(nullptr, nullptr); }, UA_MGR_NULL},
        {"uaMgrDelUser", [] { return uaMgrDelUser(nullptr); }, UA_MGR_NULL},
        {"uaMgrSetCfg", [] { return uaMgrSetCfg(nullptr, nullptr); }, UA_MGR_NULL},
        {"uaMgrAddCmdSeq", [] { return uaMgrAddCmdSeq(nullptr); }, UA_MGR_NULL},
        {"uaMgrGetCmdSeq", [] { return uaMgrGetCmdSeq(nullptr); }, -1},
        {"uaMgrGetDlgCount", [] { return uaMgrGetDlgCount(nullptr); }, -1},
        {"uaCfgFree", [] { return uaCfgFree(nullptr); }, UA_CFG_NULL},
        {"uaCfgDup", [] { return uaCfgDup(nullptr, nullptr); }, UA_CFG_NULL},
        {"uaCfgSetProxy", [] { return uaCfgSetProxy(nullptr, 1); }, UA_CFG_NULL},
        {"uaCfgSetProxyAddr", [] { return uaCfgSetProxyAddr(nullptr, "x"); }, UA_CFG_NULL},
        {"uaCfgSetProxyPort", [] { return uaCfgSetProxyPort(nullptr, 1); }, UA_CFG_NULL},
        {"uaCfgSetProxyTXP", [] { return uaCfgSetProxyTXP(nullptr, 1); }, UA_CFG_NULL},
        {"uaCfgSetRegistrar", [] { return uaCfgSetRegistrar(nullptr, "x"); }, UA_CFG_NULL},
        {"uaCfgSetRegistrarPort", [] { return uaCfgSetRegistrarPort(nullptr, 1); }, UA_CFG_NULL},
        {"uaCfgSetListenPort", [] { return uaCfgSetListenPort(nullptr, 1); }, UA_CFG_NULL},
        {"uaCfgSetRealmName", [] { return uaCfgSetRealmName(nullptr, "x"); }, UA_CFG_NULL},
        {"uaCfgUsingProxy", [] { return uaCfgUsingProxy(nullptr); }, 0},
        {"uaCfgGetProxyPort", [] { return uaCfgGetProxyPort(nullptr); }, -1},
        {"uaCfgGetProxyTXP", [] { return uaCfgGetProxyTXP(nullptr); }, 2},
        {"uaCfgGetRegistrarPort", [] { return uaCfgGetRegistrarPort(nullptr); }, -1},
        {"uaCfgGetListenPort", [] { return uaCfgGetListenPort(nullptr); }, -1},
        {"uaUserFree", [] { return uaUserFree(nullptr); }, UA_USER_NULL},
        {"uaUserDup", [] { return uaUserDup(nullptr, nullptr); }, UA_USER_NULL},
        {"uaUserSetName", [] { return uaUserSetName(nullptr, "x"); }, UA_USER_NULL},
        {"uaUserSetRealm", [] { return uaUserSetRealm(nullptr, "x"); }, UA_USER_NULL},
        {"uaUserSetPasswd", [] { return uaUserSetPasswd(nullptr, "x"); }, UA_USER_NULL},
        {"uaUserSetLocalAddr", [] { return uaUserSetLocalAddr(nullptr, "x"); }, UA_USER_NULL},
        {"uaUserSetExpires", [] { return uaUserSetExpires(nullptr, 1); }, UA_USER_NULL},
        {"uaUserSetLocalHost", [] { return uaUserSetLocalHost(nullptr, "x"); }, UA_USER_HOST_NULL},
        {"uaUserSetContactAddr", [] { return uaUserSetContactAddr(nullptr, "x"); }, UA_USER_NULL},
        {"uaUserDelContactAddr", [] { return uaUserDelContactAddr(nullptr); }, UA_USER_NULL},
        {"uaUserSetMaxForwards 0 first", [] { return uaUserSetMaxForwards(nullptr, 0); }, UA_USER_MAXFWD_BAD},
        {"uaUserSetMaxForwards", [] { return uaUserSetMaxForwards(nullptr, 70); }, UA_USER_NULL},
        {"uaUserGetExpires", [] { return uaUserGetExpires(nullptr); }, 0},
        {"uaUserGetMaxForwards", [] { return uaUserGetMaxForwards(nullptr); }, -1},
        {"uaUserAddAuthz no user", [] { return uaUserAddAuthz(nullptr, nullptr); }, UA_USER_NULL},
        {"uaMsgFree", [] { return uaMsgFree(nullptr); }, UA_MSG_NULL},
        {"uaMsgGetCallState", [] { return uaMsgGetCallState(nullptr); }, UA_STATE_UNKNOWN},
        {"uaMsgGetCmdSeq", [] { return uaMsgGetCmdSeq(nullptr); }, -1},
        {"uaMsgContainSDP", [] { return uaMsgContainSDP(nullptr); }, 0},
        {"uaMsgGetRspContactAddr", [] { return uaMsgGetRspContactAddr(nullptr, nullptr, nullptr); },
         UA_MSG_NULL},
        {"uaDlgGetState", [] { return uaDlgGetState(nullptr); }, UA_STATE_UNKNOWN},
        {"uaDlgSetState", [] { return uaDlgSetState(nullptr, 1); }, UA_DLG_NULL},
        {"uaDlgAddTx", [] { return uaDlgAddTx(nullptr, nullptr); }, UA_DLG_NULL},
        {"uaMgrPostMsg", [] { return uaMgrPostMsg(nullptr, nullptr); }, UA_MSG_NULL},
    });
    // Pointer getters and constructors give null for a missing argument; uaAuthzNew needs its user
    // name as well as the realm and password.
    EXPECT_EQ(uaMgrGetUser(nullptr), nullptr);
    EXPECT_EQ(uaMgrGetUserName(nullptr), nullptr);
    EXPECT_EQ(uaMgrGetContactAddr(nullptr), nullptr);
    EXPECT_EQ(uaMgrGetPublicAddr(nullptr), nullptr);
    EXPECT_EQ(uaCfgGetProxyAddr(nullptr), nullptr);
    EXPECT_EQ(uaCfgNewUserProfile(nullptr), nullptr);
    EXPECT_EQ(uaUserGetName(nullptr), nullptr);
    EXPECT_EQ(uaAuthzNew("r", nullptr, "p"), nullptr);
    EXPECT_EQ(uaAuthzGetRealm(nullptr), nullptr);
    EXPECT_EQ(uaMsgNew(nullptr, UA_MSG_CALL_STATE, 1, nullptr), nullptr);
    EXPECT_EQ(uaDlgNew(nullptr), nullptr);
    EXPECT_EQ(uaDlgRelease(nullptr), nullptr);
    EXPECT_EQ(uaMsgGetRemoteParty(nullptr), nullptr);
}

// A new configuration uses no proxy, has no proxy address, registrar or realm, uses transport 2,
// and has port 5060 everywhere.
TEST(UaObjects, ConfigurationDefaultsSettersAndCopy) {
    UaCfg* cfg = uaCfgNew();
    EXPECT_EQ(uaCfgUsingProxy(cfg), 0);
    EXPECT_EQ(uaCfgGetProxyAddr(cfg), nullptr);
    EXPECT_EQ(uaCfgGetProxyPort(cfg), 5060);
    EXPECT_EQ(uaCfgGetProxyTXP(cfg), 2);
    EXPECT_EQ(uaCfgGetRegistrar(cfg), nullptr);
    EXPECT_EQ(uaCfgGetRegistrarPort(cfg), 5060);
    EXPECT_EQ(uaCfgGetListenPort(cfg), 5060);
    EXPECT_EQ(uaCfgGetRealmName(cfg), nullptr);

    char proxy[] = "10.0.0.1";
    EXPECT_EQ(uaCfgSetProxyAddr(cfg, proxy), 0);
    proxy[0] = 'X'; // the configuration holds its own copy
    uaCfgSetProxy(cfg, 1);
    uaCfgSetProxyPort(cfg, 5070);
    uaCfgSetProxyTXP(cfg, 1);
    uaCfgSetRegistrar(cfg, "reg.example");
    uaCfgSetRegistrarPort(cfg, 5080);
    uaCfgSetListenPort(cfg, 5090);
    uaCfgSetRealmName(cfg, "office");
    UaCfg* copy = uaCfgNew();
    // uaCfgDup copies every field into an existing configuration; the source is freed before the
    // reads, which shows the copy holds its own strings.
    ASSERT_EQ(uaCfgDup(copy, cfg), 0);
    uaCfgFree(cfg);
    EXPECT_EQ(uaCfgUsingProxy(copy), 1);
    EXPECT_STREQ(uaCfgGetProxyAddr(copy), "10.0.0.1");
    EXPECT_EQ(uaCfgGetProxyPort(copy), 5070);
    EXPECT_EQ(uaCfgGetProxyTXP(copy), 1);
    EXPECT_STREQ(uaCfgGetRegistrar(copy), "reg.example");
    EXPECT_EQ(uaCfgGetRegistrarPort(copy), 5080);
    EXPECT_EQ(uaCfgGetListenPort(copy), 5090);
    EXPECT_STREQ(uaCfgGetRealmName(copy), "office");
    uaCfgFree(copy);
}

// The profile's proxy URL appears only when the proxy is used; transport 1 appends
// ";transport=tcp", while 2 and 0 give the bare sip:address:port.
TEST(UaObjects, UserProfileFollowsTheProxySettings) {
    struct Case {
        int useProxy;
        int transport;
        const char* url; // null: none
    } cases[] = {
        {0, 1, nullptr},
        {1, 1, "sip:10.0.0.1:5070;transport=tcp"},
        {1, 2, "sip:10.0.0.1:5070"},
        {1, 0, "sip:10.0.0.1:5070"},
    };
    for (const Case& c : cases) {
        UaCfg* cfg = uaCfgNew();
        uaCfgSetProxy(cfg, c.useProxy);
        uaCfgSetProxyAddr(cfg, "10.0.0.1");
        uaCfgSetProxyPort(cfg, 5070);
        uaCfgSetProxyTXP(cfg, c.transport);
        // A fresh profile is built from the configuration on each call and is freed separately
        // from it.
        UserProfile* profile = uaCfgNewUserProfile(cfg);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->useProxy, c.useProxy);
        if (c.url)
            EXPECT_STREQ(profile->proxyUrl, c.url);
        else
            EXPECT_EQ(profile->proxyUrl, nullptr);
        UserProfileFree(profile);
        uaCfgFree(cfg);
    }
}

TEST(UaObjects, UserFieldsCopyAndCredentials) {
    UaUser* user = uaUserNew();
    // A new user has max forwards -1 and expires 0 until these are set.
    EXPECT_EQ(uaUserGetMaxForwards(user), -1);
    EXPECT_EQ(uaUserGetExpires(user), 0);
    EXPECT_EQ(uaUserGetName(user), nullptr);
    uaUserSetName(user, "alice");
    uaUserSetRealm(user, "home");
    uaUserSetPasswd(user, "secret");
    uaUserSetLocalAddr(user, "10.0.0.2");
    uaUserSetLocalHost(user, "pc1");
    uaUserSetExpires(user, 3600);
    // A null contact is refused with its own code, not UA_USER_NULL.
    EXPECT_EQ(uaUserSetContactAddr(user, nullptr), UA_USER_CONTACT_NULL);
    uaUserSetContactAddr(user, "sip:alice@192.0.2.1:5062");
    // Max forwards 0 is refused, while 70 is accepted.
    EXPECT_EQ(uaUserSetMaxForwards(user, 0), UA_USER_MAXFWD_BAD);
    EXPECT_EQ(uaUserSetMaxForwards(user, 70), 0);

    // A null credential is refused with a code of its own.
    EXPECT_EQ(uaUserAddAuthz(user, nullptr), UA_USER_AUTHZ_NULL);
    ASSERT_EQ(uaUserAddAuthz(user, uaAuthzNew("Office", "al", "pw1")), 0);
    ASSERT_EQ(uaUserAddAuthz(user, uaAuthzNew("lab", "al2", "pw2")), 0);
    // Realms match without regard to case: "office" finds "Office" and "LAB" finds "lab"; an
    // unknown or null realm finds nothing.
    UaAuthz* found = uaUserGetMatchAuthz(user, "office");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(uaAuthzGetUserName(found), "al");
    EXPECT_STREQ(uaAuthzGetPasswd(found), "pw1");
    EXPECT_STREQ(uaAuthzGetRealm(uaUserGetMatchAuthz(user, "LAB")), "lab");
    EXPECT_EQ(uaUserGetMatchAuthz(user, "elsewhere"), nullptr);
    EXPECT_EQ(uaUserGetMatchAuthz(user, nullptr), nullptr);

    UaUser* copy = uaUserNew();
    // uaUserDup copies the name, realm, password, addresses, host, contact, expires and max
    // forwards, and the source is freed first, so the copy owns its strings.
    ASSERT_EQ(uaUserDup(copy, user), 0);
    uaUserFree(user);
    EXPECT_STREQ(uaUserGetName(copy), "alice");
    EXPECT_STREQ(uaUserGetRealm(copy), "home");
    EXPECT_STREQ(uaUserGetPasswd(copy), "secret");
    EXPECT_STREQ(uaUserGetLocalAddr(copy), "10.0.0.2");
    EXPECT_STREQ(uaUserGetLocalHost(copy), "pc1");
    EXPECT_STREQ(uaUserGetContactAddr(copy), "sip:alice@192.0.2.1:5062");
    EXPECT_EQ(uaUserGetExpires(copy), 3600);
    EXPECT_EQ(uaUserGetMaxForwards(copy), 70);
    EXPECT_EQ(uaUserGetMatchAuthz(copy, "office"), nullptr); // credentials are not copied
    // Deleting the contact leaves the user with none.
    EXPECT_EQ(uaUserDelContactAddr(copy), 0);
    EXPECT_EQ(uaUserGetContactAddr(copy), nullptr);
    uaUserFree(copy);
}

TEST(UaObjects, ContactAndPublicAddresses) {
    struct Case {
        const char* what;
        int useProxy;
        const char* proxyAddr;
        const char* userContact;
        const char* contact;
        const char* publicAddr;
    } cases[] = {
        {"local", 0, nullptr, nullptr, "sip:alice@10.0.0.2:5060", "sip:alice@10.0.0.2:5060"},
        {"proxy", 1, "10.0.0.1", nullptr, "sip:alice@10.0.0.2:5060", "sip:alice@10.0.0.1:5070"},
        {"proxy flag without address", 1, nullptr, nullptr, "sip:alice@10.0.0.2:5060",
         "sip:alice@10.0.0.2:5060"},
        {"own contact", 0, nullptr, "sip:a@192.0.2.7", "sip:a@192.0.2.7", "sip:alice@10.0.0.2:5060"},
    };
    for (const Case& c : cases) {
        UaMgr* mgr = newAliceMgr();
        UaCfg* cfg = uaMgrGetCfg(mgr);
        uaCfgSetProxy(cfg, c.useProxy);
        // A null address here gives the flag-only case.
        uaCfgSetProxyAddr(cfg, c.proxyAddr);
        uaCfgSetProxyPort(cfg, 5070);
        if (c.userContact) uaUserSetContactAddr(uaMgrGetUser(mgr), c.userContact);
        EXPECT_STREQ(uaMgrGetContactAddr(mgr), c.contact) << c.what;
        EXPECT_STREQ(uaMgrGetPublicAddr(mgr), c.publicAddr) << c.what;
        uaMgrFree(mgr);
    }
    UaMgr* bare = uaMgrNew();
    EXPECT_EQ(uaMgrGetContactAddr(bare), nullptr); // no user, no configuration
    uaMgrSetUser(bare, uaUserNew());
    EXPECT_EQ(uaMgrGetPublicAddr(bare), nullptr); // still no configuration
    uaMgrFree(bare);
}

TEST(UaObjects, ManagerReplacesAndDeletesItsUser) {
    UaMgr* mgr = newAliceMgr();
    EXPECT_STREQ(uaMgrGetUserName(mgr), "alice");
    UaUser* bob = uaUserNew();
    uaUserSetName(bob, "bob");
    // Setting a new user replaces alice; a null user is refused with UA_MGR_NULL rather than with
    // a user code.
    EXPECT_EQ(uaMgrSetUser(mgr, bob), 0);
    EXPECT_STREQ(uaMgrGetUserName(mgr), "bob");
    EXPECT_EQ(uaMgrSetUser(mgr, nullptr), UA_MGR_NULL);
    // Deleting the user works once; a second delete finds no user.
    EXPECT_EQ(uaMgrDelUser(mgr), 0);
    EXPECT_EQ(uaMgrDelUser(mgr), UA_USER_NULL);
    EXPECT_EQ(uaMgrGetUserName(mgr), nullptr);
    EXPECT_EQ(uaDlgNew(mgr), nullptr);          // a dialog needs the user's name
    EXPECT_EQ(uaMgrSetCfg(mgr, uaCfgNew()), 0); // replaces (and frees) the first one
    uaMgrFree(mgr);
}

TEST(UaObjects, DialogListOfTheManager) {
    UaMgr* mgr = newAliceMgr();
    EXPECT_EQ(uaMgrGetDlgCount(mgr), 0);
    UaDlg* dlgs[3];
    for (UaDlg*& d : dlgs) {
        // uaMgrAddNewDlg gives an idle dialog whose user and user ID are the manager's user name
        // and which has no Call-ID yet.
        d = uaMgrAddNewDlg(mgr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(uaDlgGetState(d), UA_STATE_IDLE);
        EXPECT_STREQ(uaDlgGetUser(d), "alice");
        EXPECT_STREQ(uaDlgGetUserID(d), "alice");
        EXPECT_EQ(uaDlgGetMgr(d), mgr);
        EXPECT_EQ(uaDlgGetCallID(d), nullptr);
    }
    EXPECT_EQ(uaMgrGetDlgCount(mgr), 0); // made, not listed
    // The manager reports the state of a dialog it does not list as unknown.
    EXPECT_EQ(uaMgrGetDlgState(mgr, dlgs[0]), UA_STATE_UNKNOWN);
    for (UaDlg* d : dlgs)
        dxLstPutTail(uaMgrGetDlgLst(mgr), d);
    uaDlgSetState(dlgs[1], UA_STATE_ALERTING);
    EXPECT_EQ(uaMgrGetDlgState(mgr, dlgs[1]), UA_STATE_ALERTING);
    // Indexes count from 0 in list order: 2 is the third dialog, while 3 and -1 are out of range.
    EXPECT_EQ(uaMgrGetDlg(mgr, 2), dlgs[2]);
    EXPECT_EQ(uaMgrGetDlg(mgr, 3), nullptr);
    EXPECT_EQ(uaMgrGetDlg(mgr, -1), nullptr);

    // Unlinking removes the dialog from the list without freeing it; a second unlink does not find
    // it.
    EXPECT_EQ(uaMgrDelDlgLink(mgr, dlgs[1]), 0);
    EXPECT_EQ(uaMgrDelDlgLink(mgr, dlgs[1]), UA_MGR_DLG_NOT_FOUND);
    EXPECT_EQ(uaMgrGetDlgCount(mgr), 2);
    uaDlgFree(dlgs[1]); // unlisted already

    uaDlgFree(dlgs[0]); // unlists itself
    // With dlgs[0] freed and dlgs[1] unlinked, dlgs[2] moves to index 0.
    EXPECT_EQ(uaMgrGetDlg(mgr, 0), dlgs[2]);
    // Frees the remaining listed dialog and empties the list.
    EXPECT_EQ(uaMgrDelAllDlg(mgr), 0);
    EXPECT_EQ(uaMgrGetDlgCount(mgr), 0);
    uaMgrFree(mgr);
}

// Freeing a manager frees the dialogs listed in it, Call-IDs included.
TEST(UaObjects, FreeingTheManagerFreesItsThreeDialogs) {
    UaMgr* mgr = newAliceMgr();
    for (int i = 0; i < 3; ++i) {
        UaDlg* dlg = uaDlgNew(mgr);
        uaDlgSetCallID(dlg, ("call-" + std::to_string(i)).c_str());
        dxLstPutTail(uaMgrGetDlgLst(mgr), dlg);
    }
    EXPECT_EQ(uaMgrGetDlgCount(mgr), 3);
    uaMgrFree(mgr); // the leak checker of the sanitizer build sees what is left behind
}

TEST(UaObjects, DialogTransactionsAndRelease) {
    UaMgr* mgr = newAliceMgr();
    UaDlg* dlg = uaDlgNew(mgr);
    // A null Call-ID and a null user are each refused with a code of their own.
    EXPECT_EQ(uaDlgSetCallID(dlg, nullptr), UA_DLG_CALLID_NULL);
    EXPECT_EQ(uaDlgSetUser(dlg, nullptr), UA_DLG_USER_NULL);
    EXPECT_EQ(uaDlgSetCallID(dlg, "abc@pc1"), 0);
    EXPECT_STREQ(uaDlgGetCallID(dlg), "abc@pc1");
    // A null transaction is refused, and the pending count cannot be lowered below zero.
    EXPECT_EQ(uaDlgAddTx(dlg, nullptr), UA_TX_FAILED);
    EXPECT_EQ(uaDlgDecTxCount(dlg), UA_DLG_TX_COUNT_ZERO);

    // newHandTx makes both records terminated, each with a bare request line of its method.
    SipTx* bye = newHandTx(TX_CLIENT_NON_INVITE, BYE, nullptr, nullptr);
    SipTx* invite = newHandTx(TX_SERVER_INVITE, INVITE, nullptr, nullptr);
    ASSERT_EQ(uaDlgAddTx(dlg, bye), 0);
    ASSERT_EQ(uaDlgAddTx(dlg, invite), 0);
    EXPECT_EQ(uaDlgGetPendingTx(dlg), 2);
    EXPECT_EQ(uaDlgFindTx(dlg, TX_SERVER_INVITE, INVITE), invite);
    EXPECT_EQ(uaDlgFindTx(dlg, TX_CLIENT_INVITE, INVITE), nullptr);
    // The INVITE transaction is found even though this side is the server here.
    EXPECT_EQ(uaDlgGetInviteTx(dlg), invite);

    // Detaching lowers the pending count; detaching the same transaction again gives
    // UA_TX_NOT_FOUND.
    EXPECT_EQ(uaDlgDelTx(dlg, bye), 0);
    EXPECT_EQ(uaDlgDelTx(dlg, bye), UA_TX_NOT_FOUND);
    sipTxFree(bye); // detached: its owner frees it
    EXPECT_EQ(uaDlgGetPendingTx(dlg), 1);

    // Pending transaction: released, not freed.
    EXPECT_EQ(uaDlgRelease(dlg), dlg);
    EXPECT_EQ(uaDlgIsReleased(dlg), 1);
    // With one transaction pending, the count can be lowered once, to zero.
    EXPECT_EQ(uaDlgDecTxCount(dlg), 0);
    EXPECT_EQ(uaDlgResetTx(dlg), 0); // frees the INVITE transaction
    // Resetting the transactions also clears the released mark.
    EXPECT_EQ(uaDlgIsReleased(dlg), 0);
    EXPECT_EQ(uaDlgGetInviteTx(dlg), nullptr);
    // Nothing pending: freed at once.
    EXPECT_EQ(uaDlgRelease(dlg), nullptr);
    // The dialog was freed by the release above, so only the manager is left to free.
    uaMgrFree(mgr);
}

TEST(UaObjects, MessagesCopyTheDialogAndOwnTheirSdp) {
    UaMgr* mgr = newAliceMgr();
    UaDlg* dlg = uaDlgNew(mgr);
    uaDlgSetCallID(dlg, "c1@pc1");
    uaDlgSetState(dlg, UA_STATE_ALERTING);
    SdpSess* sdp = sdpSessNewFromText(kOffer);
    ASSERT_NE(sdp, nullptr);
    // The message copies the dialog's Call-ID and state at creation, so the changes made right
    // after do not reach it; the SDP pointer is kept as given.
    UaMsg* msg = uaMsgNew(dlg, UA_MSG_CALL_STATE, 7, sdp);
    ASSERT_NE(msg, nullptr);
    uaDlgSetCallID(dlg, "c2@pc1");
    uaDlgSetState(dlg, UA_STATE_CONNECTED);
    EXPECT_STREQ(uaMsgGetCallID(msg), "c1@pc1");
    EXPECT_EQ(uaMsgGetCallState(msg), UA_STATE_ALERTING);
    EXPECT_EQ(uaMsgGetCmdSeq(msg), 7);
    EXPECT_EQ(uaMsgContainSDP(msg), 1);
    EXPECT_EQ(uaMsgGetSdp(msg), sdp);
    EXPECT_EQ(uaMsgGetDlg(msg), dlg);
    EXPECT_STREQ(uaMsgGetUser(msg), "alice");
    // The dialog has no transaction, so the message names no remote party.
    EXPECT_EQ(uaMsgGetRemoteParty(msg), nullptr);

    // uaMsgDup copies the description too: after the original and its description are freed, the
    // copy still reads its one media session.
    UaMsg* copy = uaMsgDup(msg);
    EXPECT_EQ(uaMsgFree(msg), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(uaMsgGetCallID(copy), "c1@pc1");
    ASSERT_NE(uaMsgGetSdp(copy), nullptr);
    EXPECT_EQ(uaMsgGetSdp(copy)->media ? sdpSessGetMsessSize(uaMsgGetSdp(copy)) : 0, 1);
    uaMsgFree(copy);

    // With no command sequence (-1) and no description, the message reports no SDP.
    UaMsg* plain = uaMsgNew(dlg, UA_MSG_REINVITE, -1, nullptr);
    EXPECT_EQ(uaMsgContainSDP(plain), 0);
    EXPECT_EQ(uaMsgGetSdp(plain), nullptr);
    uaMsgFree(plain);
    // Without an application callback the message is made and freed, the description with it; without
    // a dialog there is no message, and the description is freed all the same.
    EXPECT_EQ(uaMgrPostNewMsg(mgr, dlg, UA_MSG_CALL_STATE, 1, sdpSessNewFromText(kOffer)), 0);
    EXPECT_EQ(uaMgrPostNewMsg(mgr, nullptr, UA_MSG_CALL_STATE, 1, sdpSessNewFromText(kOffer)), UA_MSG_NULL);
    // The dialog was never listed, so the test frees it before its manager.
    uaDlgFree(dlg);
    uaMgrFree(mgr);
}

TEST(UaObjects, RegisteredContactsOfTheLatestResponse) {
    UaMgr* mgr = newAliceMgr();
    UaDlg* dlg = uaDlgNew(mgr);
    UaMsg* msg = uaMsgNew(dlg, UA_MSG_CALL_STATE, 2, nullptr);
    char buffer[128] = "untouched";
    int length = sizeof buffer;
    // Each missing layer gives its own code in turn: no transaction here, then no response, then
    // no Contact in the response.
    EXPECT_EQ(uaMsgGetRspContactAddr(msg, buffer, &length), UA_MSG_NO_TX);

    SipTx* first = newHandTx(TX_CLIENT_NON_INVITE, REGISTER, nullptr, nullptr);
    uaDlgAddTx(dlg, first);
    EXPECT_EQ(uaMsgGetRspContactAddr(msg, buffer, &length), UA_MSG_NO_RSP);
    // The response is attached straight to the record, and it has no Contact header.
    first->latestRsp = sipRspNewFromTxt(msgText({"SIP/2.0 200 OK", "CSeq: 2 REGISTER"}).c_str());
    EXPECT_EQ(uaMsgGetRspContactAddr(msg, buffer, &length), UA_MSG_NO_CONTACT);

    // The last transaction counts.
    std::string ok =
        msgText({"SIP/2.0 200 OK", "CSeq: 3 REGISTER",
                 "Contact: <sip:alice@10.0.0.2:5060>;expires=3600, <sip:alice@10.0.0.3>;expires=60"});
    uaDlgAddTx(dlg, newHandTx(TX_CLIENT_NON_INVITE, REGISTER, nullptr, sipRspNewFromTxt(ok.c_str())));
    // An 8-byte buffer is too short: the call still returns 0, leaves the buffer as it was and
    // reports the length it would need.
    char tiny[8] = "same";
    int tinyLength = sizeof tiny;
    EXPECT_EQ(uaMsgGetRspContactAddr(msg, tiny, &tinyLength), 0);
    EXPECT_STREQ(tiny, "same");
    EXPECT_GT(tinyLength, 8);
    // With room, the same length comes back and equals strlen of the text, so the length leaves
    // out the terminating NUL.
    EXPECT_EQ(uaMsgGetRspContactAddr(msg, buffer, &length), 0);
    EXPECT_EQ(length, tinyLength);
    EXPECT_EQ(static_cast<int>(std::strlen(buffer)), length);
    // The written text includes the second Contact, at 10.0.0.3.
    EXPECT_NE(std::string(buffer).find("sip:alice@10.0.0.3"), std::string::npos) << buffer;

    // Without a dialog, the message cannot reach any transaction.
    msg->dlg = nullptr;
    EXPECT_EQ(uaMsgGetRspContactAddr(msg, buffer, &length), UA_MSG_NO_DLG);
    uaMsgFree(msg);
    uaDlgFree(dlg);
    uaMgrFree(mgr);
}

TEST(UaCommands, DisconnectAndAnswerRefusals) {
    UaMgr* mgr = newAliceMgr();
    UaDlg* dlg = uaDlgNew(mgr);
    EXPECT_EQ(uaDlgDisconnect(nullptr), UA_DLG_NULL);
    // An idle dialog cannot be disconnected.
    EXPECT_EQ(uaDlgDisconnect(dlg), UA_DLG_WRONG_STATE);
    uaDlgSetState(dlg, UA_STATE_CONNECTED);
    EXPECT_EQ(uaDlgDisconnect(dlg), UA_DLG_BYE_FAILED); // no INVITE transaction
    // With no manager, UA_DLG_NO_MGR comes back ahead of the missing transaction, so the manager
    // is checked first.
    dlg->mgr = nullptr;
    EXPECT_EQ(uaDlgDisconnect(dlg), UA_DLG_NO_MGR);
    dlg->mgr = mgr;

    EXPECT_EQ(uaDlgAnswer(nullptr, UA_ACCEPT_CALL, 200, nullptr), UA_DLG_NULL);
    // An idle dialog cannot be answered.
    EXPECT_EQ(uaDlgAnswer(dlg, UA_ACCEPT_CALL, 200, nullptr), UA_DLG_WRONG_STATE);
    uaDlgSetState(dlg, UA_STATE_INCOMING);
    EXPECT_EQ(uaDlgAnswer(dlg, UA_ACCEPT_CALL, 200, nullptr), UA_DLG_NO_SERVER_TX);
    // Here too the manager is checked before the server transaction.
    dlg->mgr = nullptr;
    EXPECT_EQ(uaDlgAnswer(dlg, UA_ACCEPT_CALL, 200, nullptr), UA_DLG_NO_MGR);
    dlg->mgr = mgr;
    // A server INVITE transaction whose request is taken away to reach UA_DLG_TX_NO_REQ, then put
    // back so the dialog frees it with the rest.
    SipTx* tx = newHandTx(TX_SERVER_INVITE, INVITE, nullptr, nullptr);
    uaDlgAddTx(dlg, tx);
    SipReq* request = tx->originalReq;
    tx->originalReq = nullptr;
    EXPECT_EQ(uaDlgAnswer(dlg, UA_ACCEPT_CALL, 200, nullptr), UA_DLG_TX_NO_REQ);
    tx->originalReq = request;

    // An unknown type changes nothing.
    EXPECT_EQ(uaDlgAnswer(dlg, 5, 0, nullptr), 0);
    EXPECT_EQ(uaDlgGetState(dlg), UA_STATE_INCOMING);
    // An answer whose description does not fit a message: nothing sent, the call still rings.
    SdpSess* big = uaSDPNew(mgr, "10.0.0.2", 9000, 27);
    std::string info(1100, 'x');
    sdpSessSetTi(big, info.c_str());
    EXPECT_EQ(uaDlgAnswer(dlg, UA_ACCEPT_CALL, 200, big), UA_TX_RSP_FAILED);
    EXPECT_EQ(uaDlgGetState(dlg), UA_STATE_INCOMING);
    // The answer failed, and the test frees the description itself.
    uaSDPFree(big);
    uaDlgFree(dlg);
    uaMgrFree(mgr);
}
