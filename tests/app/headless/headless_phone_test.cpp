// The headless phone as a process: its command line, its console and its calls, against itself, sipp
// and kamailio.
#include "headless/headless_process.h"
#include "media/audio_analysis.h"
#include "media/speech_signal.h"
#include "media/wav_io.h"
#include "peers/kamailio.h"
#include "peers/sipp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The binary run once with args and no input: exit status, standard output and error.
struct RunResult {
    // A status of -2 means the binary could not be started; -1 is what wait gives for a process
    // still running at its deadline, as the stay test relies on.
    int status;
    std::string out;
    std::string err;
};

// Standard error is kept apart from standard output so tests can tell which stream a message went
// to. The wait of 15 s falls within the 20 s lifetime.
RunResult runOnce(std::vector<std::string> args) {
    peers::PeerLaunch launch;
    launch.name = "dorvex";
    launch.argv = {DORVEX_BINARY};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.lifetime = 20s;
    launch.splitErrors = true;
    auto peer = peers::Peer::start(launch);
    // A launch failure reports -2 with both streams empty.
    if (!peer) return {-2, "", ""};
    int status = peer->wait(15s);
    return {status, peer->output(), peer->errors()};
}

// A phone with these command-line arguments (and the test's settings, user and port).
HeadlessSetup setupWith(std::vector<std::string> arguments, int port = 0) {
    // Port 0 leaves HeadlessProcess to pick a free port.
    HeadlessSetup setup;
    setup.arguments = std::move(arguments);
    setup.port = port;
    return setup;
}

// The scenario here is a sipp built-in name such as uac or uas. Remote stays empty for a peer that
// waits for calls, and extra carries further sipp arguments such as -s.
peers::SippOptions sippScenario(const std::string& scenario, const std::string& remote = "",
                                std::vector<std::string> extra = {}) {
    peers::SippOptions options;
    options.scenario = scenario;
    options.remote = remote;
    options.extra = std::move(extra);
    return options;
}

// Refused options must exit non-zero with the reason on standard error and nothing on standard
// output, which is why runOnce splits the streams.
TEST(HeadlessCommandLine, HelpVersionAndRefusedOptions) {
    RunResult help = runOnce({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--audio null|default|file:IN.wav[,OUT.wav]"), std::string::npos);
    RunResult version = runOnce({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind at position 0 is a prefix test: the version text must start with "dorvex ".
    EXPECT_EQ(version.out.rfind("dorvex ", 0), 0u) << version.out;

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--headless", "--port", "x"}, "bad --port"},
        {{"--headless", "--password", "secret"}, "unknown option"},
        {{"--headless", "--audio", "speaker"}, "bad --audio"},
    };
    for (const Case& c : cases) {
        RunResult run = runOnce(c.args);
        EXPECT_NE(run.status, 0) << c.args[1];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "nothing on standard output for " << c.args[1];
    }
}

// Each bad line gets a "# "-prefixed reply, and the phone keeps running and stays idle. The dial
// of a non-URI is refused by the call manager with -1 rather than by the console parser.
TEST(HeadlessConsole, BadInputIsAnsweredAndChangesNothing) {
    HeadlessProcess phone(setupWith({"--audio", "null"}));
    ASSERT_TRUE(phone.ready()) << phone.output() << phone.errors();
    struct Case {
        const char* line;
        const char* reply;
    } cases[] = {
        {"dail sip:bob@127.0.0.1", "# error: unknown command \"dail\" (type help)"},
        {"key 12", "# error: usage: key <0-9 * #>"},
        {"answer now", "# error: answer takes no argument"},
        {"dial", "# error: usage: dial <uri>"},
        {"dial not-a-uri", "# dial: refused (-1)"},
        {"hangup", "# hangup: refused (-1)"},
        {"status", "# state: idle"},
        {"help", "# quit         end the phone"},
    };
    for (const Case& c : cases) {
        // waitFor counts matches in all output so far, so each expected reply must be text that no
        // earlier case already printed, or the check would pass at once.
        ASSERT_TRUE(phone.command(c.line));
        EXPECT_TRUE(phone.waitFor(c.reply, 5s)) << c.line << "\n" << phone.output();
    }
    // The refused dial also yields the call manager's own message, which the process writes to
    // standard error.
    EXPECT_NE(phone.errors().find("Please input Correct Request URI!"), std::string::npos) << phone.errors();
    EXPECT_EQ(phone.quit(), 0);
    EXPECT_TRUE(phone.waitFor("# bye", 1s));
    // Replies and status lines only: every line of standard output is one or the other.
    EXPECT_EQ(phone.output().find("***"), std::string::npos) << "the trace log stays in its file";
}

// Closing standard input ends the process with status 0 unless --stay is given. In that case it
// has to be stopped from outside, and it still prints "# bye".
TEST(HeadlessConsole, EndOfInputQuitsUnlessAskedToStay) {
    HeadlessProcess quits(setupWith({"--audio", "null"}));
    ASSERT_TRUE(quits.ready()) << quits.errors();
    quits.peer().closeInput();
    EXPECT_EQ(quits.peer().wait(10s), 0);

    HeadlessProcess stays(setupWith({"--audio", "null", "--stay"}));
    ASSERT_TRUE(stays.ready()) << stays.errors();
    stays.peer().closeInput();
    // -1 is wait's result for a process that had not exited by the deadline.
    EXPECT_EQ(stays.peer().wait(1500ms), -1) << "still running after the end of its input";
    stays.peer().stop(); // SIGTERM ends it cleanly
    EXPECT_TRUE(stays.waitFor("# bye", 1s)) << stays.output();
}

TEST(HeadlessStart, ATakenSipPortIsAClearFailure) {
    int port = peers::freePort();
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    HeadlessProcess phone(setupWith({"--audio", "null"}, port));
    EXPECT_FALSE(phone.ready());
    EXPECT_NE(phone.peer().wait(10s), 0);
    EXPECT_NE(phone.errors().find("the SIP port " + std::to_string(port) + " on 127.0.0.1 is in use"),
              std::string::npos)
        << phone.errors();
    // The socket is closed only after the process has exited, so the port stays busy for its whole
    // life.
    close(fd);
}

// Two phones call each other with files as microphones: each recording holds what the other played.
TEST(HeadlessCall, TwoPhonesCarryAudioBothWays) {
    // Two 12-second signals written as WAV files serve as the phones' microphones; heard_a and
    // heard_b name the files each phone records into.
    peers::TempDir audio;
    const std::string speechA = (audio.path() / "a.wav").string();
    const std::string speechB = (audio.path() / "b.wav").string();
    std::vector<int16_t> signalA = speechSignal(12.0);
    std::vector<int16_t> signalB = speechSignal(12.0, 8000);
    // Different material each way: B's is A's played backwards.
    std::reverse(signalB.begin(), signalB.end());
    ASSERT_TRUE(testWavWrite(speechA, signalA));
    ASSERT_TRUE(testWavWrite(speechB, signalB));
    const std::string heardA = (audio.path() / "heard_a.wav").string();
    const std::string heardB = (audio.path() / "heard_b.wav").string();

    // B starts first with --auto-answer, so it is already listening and answers A's dial without
    // any command.
    HeadlessProcess b(setupWith({"--audio", "file:" + speechB + "," + heardB, "--auto-answer"}));
    HeadlessProcess a(setupWith({"--audio", "file:" + speechA + "," + heardA}));
    ASSERT_TRUE(a.ready() && b.ready()) << a.errors() << b.errors();

    a.command("dial " + b.uri());
    ASSERT_TRUE(b.waitFor("New incoming call...alerting")) << b.output();
    // Both sides must report the connection before status is asked, since the state and codec
    // lines describe the call in progress.
    ASSERT_TRUE(a.waitFor("call connected")) << a.output();
    ASSERT_TRUE(b.waitFor("call connected")) << b.output();
    a.command("status");
    EXPECT_TRUE(a.waitFor("# state: in call", 5s)) << a.output();
    EXPECT_TRUE(a.waitFor("# codec: PCMU", 5s)) << a.output();
    // Eight seconds of talk for the recordings.
    std::this_thread::sleep_for(8s);
    a.command("hangup");
    EXPECT_TRUE(a.waitFor("call disconnected")) << a.output();
    EXPECT_TRUE(b.waitFor("call disconnected")) << b.output();
    b.command("status");
    EXPECT_TRUE(b.waitFor("# state: idle", 5s)) << b.output();
    EXPECT_EQ(a.quit(), 0);
    EXPECT_EQ(b.quit(), 0);

    std::vector<int16_t> recordedA = testWavRead(heardA);
    std::vector<int16_t> recordedB = testWavRead(heardB);
    // At PCMU's 8000 samples per second, more than 40000 samples means over five of the eight
    // talked seconds were recorded.
    ASSERT_GT(recordedA.size(), 8000u * 5);
    ASSERT_GT(recordedB.size(), 8000u * 5);
    // A correlation peak above 0.6 against the other side's source shows each recording holds what
    // the far end played. The reversed material keeps the two directions from matching each other.
    EXPECT_GT(audioMaxCorrelation(signalB, recordedA), 0.6) << "A heard B";
    EXPECT_GT(audioMaxCorrelation(signalA, recordedB), 0.6) << "B heard A";
}

// The auto-answering phone first takes sipp's call, then dials sipp's built-in server.
TEST(HeadlessCall, SippCallsThePhoneAndThePhoneCallsSipp) {
    HeadlessProcess phone(setupWith({"--audio", "null", "--auto-answer"}));
    ASSERT_TRUE(phone.ready()) << phone.errors();

    // sipp's own client: INVITE, 180/200 awaited, ACK, BYE.
    // (the phone's user is "phone" + its port)
    auto uac = peers::Sipp::start(sippScenario("uac", "127.0.0.1:" + std::to_string(phone.port()),
                                               {"-s", "phone" + std::to_string(phone.port())}));
    ASSERT_TRUE(uac);
    EXPECT_EQ(uac->wait(30s), 0) << uac->report();
    EXPECT_TRUE(phone.waitFor("call connected")) << phone.output();
    EXPECT_TRUE(phone.waitFor("call disconnected")) << phone.output();

    // sipp's own server: 180, 200, then our BYE.
    auto uas = peers::Sipp::start(sippScenario("uas"));
    ASSERT_TRUE(uas);
    phone.command("dial sip:service@" + uas->address());
    // Count 2 is needed because the first call's "call connected" line is still in the output.
    EXPECT_TRUE(phone.waitFor("call connected", 15s, 2)) << phone.output();
    phone.command("hangup");
    EXPECT_TRUE(phone.waitFor("call disconnected", 15s, 2)) << phone.output();
    EXPECT_EQ(uas->wait(30s), 0) << uas->report();
    EXPECT_EQ(phone.quit(), 0);
}

// The registrar knows alice. The settings appended to the generated ini point the phone at
// Kamailio's port and store the credential for 127.0.0.1.
TEST(HeadlessRegistration, RegistersWithKamailioUsingItsStoredCredential) {
    peers::KamailioOptions registrarOptions;
    registrarOptions.users = {{"alice", "wonderland"}};
    auto kamailio = peers::Kamailio::start(registrarOptions);
    ASSERT_TRUE(kamailio);
    const std::string registrar = "[Registrar]\nRegistrar_IP=127.0.0.1\nRegistrar_Port=" +
                                  std::to_string(kamailio->port()) +
                                  "\nExpire_Time=300\n[Credential]\nCredential#0=127.0.0.1:alice:wonderland\n";
    HeadlessSetup setup = setupWith({"--audio", "null"});
    setup.user = "alice";
    setup.settings = registrar;
    HeadlessProcess phone(setup);
    ASSERT_TRUE(phone.ready()) << phone.errors();
    phone.command("register");
    // Kamailio's log is printed on failure to show what the registrar received.
    EXPECT_TRUE(phone.waitFor("Registration done", 15s)) << phone.output() << kamailio->log();
    phone.command("status");
    EXPECT_TRUE(phone.waitFor("# registration: registered", 5s)) << phone.output();
    EXPECT_EQ(phone.quit(), 0);
    // The password stays out of everything the phone wrote.
    EXPECT_EQ(phone.output().find("wonderland"), std::string::npos);
    EXPECT_EQ(phone.errors().find("wonderland"), std::string::npos);
    // The trace file must contain the SIP REGISTER, proving it was written, yet hold no copy of
    // the password.
    std::ifstream trace(phone.folder() / "trace.txt");
    std::stringstream traced;
    traced << trace.rdbuf();
    EXPECT_NE(traced.str().find("REGISTER sip:"), std::string::npos) << "the trace log has the messages";
    EXPECT_EQ(traced.str().find("wonderland"), std::string::npos);
}

} // namespace
