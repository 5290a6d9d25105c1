// The headless phone under faults: broken datagrams, an offer it cannot play, a peer that dies in
// the middle of a call, a registrar that is not there, its port held by another phone. Each time the
// phone says what happened and stays usable, which a real call afterwards proves. Protocol timers run
// twenty times faster here (DORVEX_TIMER_SCALE), so a 32-second time-out takes 1.6 s.
#include "headless/headless_process.h"
#include "interop/process_usage.h"
#include "interop_support.h"
#include "peers/baresip.h"
#include "peers/sipp.h"

#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string kFastTimers = "DORVEX_TIMER_SCALE=0.05";

HeadlessSetup answeringPhone(std::string settings = {}) {
    return interop::phoneSetup({"--audio", "null", "--auto-answer"}, std::move(settings), {kFastTimers});
}

// sipp running scenario towards the phone's user (the generated settings name it "phone" + port).
peers::SippOptions callTo(const HeadlessProcess& phone, const std::string& scenario) {
    peers::SippOptions options;
    options.scenario = scenario;
    options.remote = "127.0.0.1:" + std::to_string(phone.port());
    options.extra = {"-s", "phone" + std::to_string(phone.port())};
    return options;
}

// sipp places a whole call to the phone (INVITE, 200, ACK, BYE): the phone still works.
void expectAnsweredCall(HeadlessProcess& phone) {
    const int connected = phone.occurrences("call connected");
    auto uac = peers::Sipp::start(callTo(phone, "uac"));
    ASSERT_TRUE(uac);
    EXPECT_EQ(uac->wait(30s), 0) << uac->report() << "\n--- phone ---\n" << phone.output();
    EXPECT_TRUE(phone.waitFor("call connected", 5s, connected + 1)) << phone.output();
}

// A UDP socket on 127.0.0.1 for sending raw datagrams to the phone and reading what comes back.
class RawSip {
  public:
    RawSip() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &local.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
        port_ = ntohs(local.sin_port);
    }
    ~RawSip() { close(fd_); }
    int port() const { return port_; }
    void send(int to, const std::string& bytes) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<uint16_t>(to));
        inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    }
    // Every datagram that arrives within the quiet period after the last one.
    std::vector<std::string> replies(std::chrono::milliseconds quiet) {
        std::vector<std::string> all;
        pollfd p{fd_, POLLIN, 0};
        char buffer[65536];
        while (poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) all.emplace_back(buffer, static_cast<size_t>(n));
        }
        return all;
    }

  private:
    int fd_;
    int port_ = 0;
};

// An INVITE to the phone from the raw socket, with one of its lines replaced (or removed when the
// replacement is empty).
std::string brokenInvite(const HeadlessProcess& phone, int from, int n, const std::string& line,
                         const std::string& replacement) {
    const std::string me = "127.0.0.1:" + std::to_string(from);
    const std::string body = "v=0\r\no=t 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                             "m=audio 40000 RTP/AVP 0\r\n";
    const std::string lines[] = {
        "INVITE " + phone.uri() + " SIP/2.0",
        "Via: SIP/2.0/UDP " + me + ";branch=z9hG4bKbroken" + std::to_string(n),
        "Max-Forwards: 70",
        "From: <sip:tester@" + me + ">;tag=broken" + std::to_string(n),
        "To: <" + phone.uri() + ">",
        "Call-ID: broken" + std::to_string(n) + "@127.0.0.1",
        "CSeq: 1 INVITE",
        "Contact: <sip:tester@" + me + ">",
        "Content-Type: application/sdp",
        "Content-Length: " + std::to_string(body.size()),
    };
    std::string text;
    for (const std::string& l : lines) {
        if (l.rfind(line, 0) != 0) {
            text += l + "\r\n";
        } else if (!replacement.empty()) {
            text += replacement + "\r\n";
        }
    }
    return text + "\r\n" + body;
}

TEST(PhoneFaults, MalformedInvitesAndGarbageLeaveThePhoneWorking) {
    HeadlessProcess phone(answeringPhone());
    ASSERT_TRUE(phone.ready()) << phone.errors();
    RawSip raw;

    std::string garbage;
    for (int i = 0; i < 1500; ++i)
        garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
    raw.send(phone.port(), garbage);
    const char zeros[] = "\0\0\0\0SIP/2.0\r\n\r\n";
    raw.send(phone.port(), std::string(zeros, sizeof zeros - 1));
    raw.send(phone.port(), "INVITE\r\n\r\n");

    const struct {
        const char* line;
        std::string replacement;
    } broken[] = {
        {"Call-ID:", ""},
        {"CSeq:", ""},
        {"From:", ""},
        {"Via:", ""},
        {"CSeq:", "CSeq: many INVITE"},
        {"Content-Length:", "Content-Length: 5000"},
        {"INVITE", "INVITE  SIP/2.0"},
        {"To:", "To: <sip:" + std::string(3000, 'x') + "@127.0.0.1>"},
    };
    int n = 0;
    for (const auto& b : broken)
        raw.send(phone.port(), brokenInvite(phone, raw.port(), ++n, b.line, b.replacement));
    // Answers are responses, and none of them accepts a broken INVITE (retransmissions count once).
    std::set<std::string> accepted;
    for (const std::string& reply : raw.replies(1500ms)) {
        ASSERT_EQ(reply.rfind("SIP/2.0 ", 0), 0u) << reply;
        if (reply[8] == '2') accepted.insert(reply);
    }
    for (const std::string& reply : accepted)
        ADD_FAILURE() << "a broken INVITE was accepted:\n" << reply;

    phone.command("status");
    ASSERT_TRUE(phone.waitFor("# state:", 5s)) << phone.output() << phone.errors();
    expectAnsweredCall(phone);
    EXPECT_EQ(phone.quit(), 0);
}

TEST(PhoneFaults, AnOfferWithoutACommonCodecIsRefusedWith488) {
    HeadlessProcess phone(answeringPhone());
    ASSERT_TRUE(phone.ready()) << phone.errors();
    auto sipp = peers::Sipp::start(
        callTo(phone, std::string(DORVEX_INTEROP_SCENARIOS) + "/invite_no_common_codec.xml"));
    ASSERT_TRUE(sipp);
    EXPECT_EQ(sipp->wait(30s), 0) << sipp->report() << "\n--- phone ---\n" << phone.output();
    EXPECT_TRUE(phone.waitFor("No common codec, incoming call refused", 5s)) << phone.output();
    EXPECT_EQ(phone.occurrences("call connected"), 0);
    expectAnsweredCall(phone);
    EXPECT_EQ(phone.quit(), 0);
}

TEST(PhoneFaults, APeerKilledMidCallDoesNotHangThePhone) {
    HeadlessProcess phone(answeringPhone());
    ASSERT_TRUE(phone.ready()) << phone.errors();
    auto baresip = peers::Baresip::start(peers::BaresipOptions{});
    ASSERT_TRUE(baresip);
    baresip->command("dial", phone.uri());
    ASSERT_TRUE(phone.waitFor("call connected")) << phone.output() << "\n--- baresip ---\n" << baresip->log();

    const pid_t pid = processUsingFolder("baresip", baresip->peer().home().path());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0); // no BYE: it is simply gone
    EXPECT_NE(baresip->peer().wait(5s), -1) << "baresip is gone";
    phone.command("hangup");
    // The BYE goes unanswered; its transaction times out (1.6 s here) and the call is over.
    EXPECT_TRUE(phone.waitFor("call disconnected", 15s)) << phone.output();
    phone.command("status");
    EXPECT_TRUE(phone.waitFor("# state: idle", 5s)) << phone.output();
    expectAnsweredCall(phone);
    EXPECT_EQ(phone.quit(), 0);
}

TEST(PhoneFaults, ARegistrarThatIsDownFailsTheRegistrationOnly) {
    const int nobody = peers::freePort();
    HeadlessProcess phone(answeringPhone(
        "[Registrar]\nUse_Registrar=1\nRegistrar_IP=127.0.0.1\nRegistrar_Port=" + std::to_string(nobody) +
        "\nExpire_Time=300\n"));
    ASSERT_TRUE(phone.ready()) << phone.errors();
    phone.command("register");
    EXPECT_TRUE(phone.waitFor("Registration fail", 15s)) << phone.output();
    phone.command("status");
    EXPECT_TRUE(phone.waitFor("# registration: failed", 5s)) << phone.output();
    expectAnsweredCall(phone);
    EXPECT_EQ(phone.quit(), 0);
}

TEST(PhoneFaults, ASecondPhoneOnTheSamePortStopsAndTheFirstKeepsWorking) {
    HeadlessProcess first(answeringPhone());
    ASSERT_TRUE(first.ready()) << first.errors();
    HeadlessSetup same = interop::phoneSetup({"--audio", "null"});
    same.port = first.port();
    HeadlessProcess second(same);
    EXPECT_FALSE(second.ready());
    EXPECT_NE(second.peer().wait(10s), 0);
    EXPECT_NE(
        second.errors().find("the SIP port " + std::to_string(first.port()) + " on 127.0.0.1 is in use"),
        std::string::npos)
        << second.errors();
    expectAnsweredCall(first);
    EXPECT_EQ(first.quit(), 0);
}

} // namespace
