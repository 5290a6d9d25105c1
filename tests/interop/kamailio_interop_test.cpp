// The headless phone and baresip both register with kamailio (digest) and call each other through
// it: the phone answers the proxy's 407, follows the Record-Route, keeps a call past the 32 s in which
// a lost ACK would end it, and a BYE from either side travels through the proxy. Once over UDP, once
// with TCP towards the proxy; each run holds one of its two calls past 32 s (the caller's side in one,
// the callee's in the other).
#include "headless/headless_process.h"
#include "interop_support.h"
#include "peers/baresip.h"
#include "peers/kamailio.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kPastAckTimeout = 34s; // 64 x T1 = 32 s, and a margin

struct Case {
    const char* name;
    bool tcp;
    bool holdPhoneCall;   // hold the call the phone places
    bool holdBaresipCall; // hold the call baresip places
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Whether the trace shows a 200 for a BYE sent with the proxy's Via on top.
bool sentOkForBye(const std::string& trace, int proxyPort) {
    const std::string proxyVia = "Via:SIP/2.0/UDP 127.0.0.1:" + std::to_string(proxyPort) + ";";
    for (size_t at = trace.find("Sending response"); at != std::string::npos;
         at = trace.find("Sending response", at + 1)) {
        const std::string sent = trace.substr(at, trace.find("End of message", at) - at);
        const size_t via = sent.find("Via:");
        if (sent.find("SIP/2.0 200") != std::string::npos && sent.find(" BYE\r") != std::string::npos &&
            via != std::string::npos && sent.compare(via, proxyVia.size(), proxyVia) == 0)
            return true;
    }
    return false;
}

class ThroughKamailio : public ::testing::TestWithParam<Case> {};

TEST_P(ThroughKamailio, RegisterAndCallBothWays) {
    const Case& c = GetParam();
    peers::KamailioOptions proxy;
    proxy.users = {{"alice", "wonderland"}, {"bob", "builder"}};
    proxy.lifetime = std::chrono::seconds(150);
    auto kamailio = peers::Kamailio::start(proxy);
    ASSERT_TRUE(kamailio);
    peers::BaresipOptions bob;
    bob.user = "bob";
    bob.registrar = bob.outboundProxy = kamailio->address();
    bob.password = "builder";
    bob.transport = c.tcp ? "tcp" : "udp";
    bob.lifetime = std::chrono::seconds(150);
    auto baresip = peers::Baresip::start(bob);
    ASSERT_TRUE(baresip);
    HeadlessSetup alice = interop::phoneSetup(
        {"--audio", "null", "--auto-answer"},
        interop::registrarAndProxySettings(kamailio->port(), "alice", "wonderland", c.tcp));
    alice.user = "alice";
    alice.lifetime = std::chrono::seconds(150);
    HeadlessProcess phone(alice);
    ASSERT_TRUE(phone.ready()) << phone.errors();
    auto baresipLog = [&] { return baresip->log(); };
    auto kamailioLog = [&] { return kamailio->log(); };
    auto everything = [&] {
        const std::string trace = interop::readFile((phone.folder() / "trace.txt").string());
        return phone.output() + "\n--- baresip ---\n" + baresip->log() + "\n--- kamailio ---\n" +
               kamailio->log() + "\n--- the phone's trace, last part ---\n" +
               trace.substr(trace.size() > 12000 ? trace.size() - 12000 : 0);
    };

    phone.command("register");
    ASSERT_TRUE(phone.waitFor("Registration done")) << everything();
    ASSERT_TRUE(interop::waitForText(baresipLog, "200 OK")) << "baresip registered\n" << everything();
    const std::string domain = "@127.0.0.1:" + std::to_string(kamailio->port());

    // The phone calls bob; the proxy challenges the INVITE with 407.
    phone.command("dial sip:bob" + domain);
    ASSERT_TRUE(phone.waitFor("call connected")) << everything();
    ASSERT_TRUE(interop::waitForText(baresipLog, "Call established")) << everything();
    if (c.holdPhoneCall) std::this_thread::sleep_for(kPastAckTimeout);
    EXPECT_EQ(phone.occurrences("call disconnected"), 0) << everything();
    EXPECT_EQ(interop::baresipCallsEnded(baresip->log()), 0) << everything();
    phone.command("hangup");
    EXPECT_TRUE(phone.waitFor("call disconnected")) << everything();
    EXPECT_TRUE(
        baresip->peer().waitReady([&] { return interop::baresipCallsEnded(baresip->log()) > 0; }, 15s))
        << everything();

    // bob calls the phone; the phone answers on its own and bob hangs up.
    baresip->command("dial", "sip:alice" + domain);
    ASSERT_TRUE(phone.waitFor("call connected", 15s, 2)) << everything();
    ASSERT_TRUE(interop::waitForText(baresipLog, "Call established", 15s, 2)) << everything();
    if (c.holdBaresipCall) std::this_thread::sleep_for(kPastAckTimeout);
    EXPECT_EQ(phone.occurrences("call disconnected"), 1) << everything();
    baresip->command("hangup");
    EXPECT_TRUE(phone.waitFor("call disconnected", 15s, 2)) << everything();

    // Both BYEs went through the proxy (each addressed to the other side's Contact), and the phone
    // answered a challenge for its INVITE.
    EXPECT_TRUE(interop::waitForText(kamailioLog, "request BYE sip:bob", 5s)) << kamailio->log();
    EXPECT_TRUE(interop::waitForText(kamailioLog, "request BYE sip:alice@", 5s)) << kamailio->log();
    EXPECT_EQ(phone.quit(), 0);
    // The phone answered baresip's BYE with 200 back through the proxy (the proxy's Via on top).
    const std::string trace = interop::readFile((phone.folder() / "trace.txt").string());
    EXPECT_TRUE(sentOkForBye(trace, kamailio->port())) << everything();
    EXPECT_NE(trace.find("SIP/2.0 407"), std::string::npos) << "the proxy challenged the phone's INVITE";
    EXPECT_NE(trace.find("Proxy-Authorization:"), std::string::npos);
    EXPECT_NE(trace.find("Record-Route:"), std::string::npos);
    EXPECT_EQ(trace.find("wonderland"), std::string::npos) << "the password stays out of the trace";
}

INSTANTIATE_TEST_SUITE_P(Proxy, ThroughKamailio,
                         ::testing::Values(Case{"Udp", false, true, false}, Case{"Tcp", true, false, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
