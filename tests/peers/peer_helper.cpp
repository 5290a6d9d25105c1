/*
 * Implements the loopback peer plumbing: port picking, readiness probes, a self-removing temporary
 * folder and the Peer process lifecycle. Peer::start writes the launch files into a fresh TempDir
 * and builds argv and the environment before fork. It then runs the program under timeout in its
 * own process group, with output going to output.txt. running reaps the child without blocking and
 * records its status; wait and stop build on it, and the destructor calls stop and then closes the
 * input pipe.
 */
#include "peers/peer_helper.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace peers {
namespace {

constexpr int kLowPort = 20000;
constexpr int kHighPort = 60000;
// Random picks fall between 20000 and 59998; 5060 is refused even when it is free.
constexpr int kSipPort = 5060;

sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// True when a socket of the type can be bound to the port right now.
bool bindable(int type, int port) {
    int fd = socket(AF_INET, type, 0);
    if (fd < 0) return false;
    sockaddr_in addr = loopback(port);
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Free only if both a UDP and a TCP socket can bind the port at this moment; another process may
// still take it afterwards.
bool portFree(int port) {
    return port != kSipPort && bindable(SOCK_DGRAM, port) && bindable(SOCK_STREAM, port);
}

std::mutex g_portsLock;
// Every port this process has handed out, so two peers never get the same port, even before either
// has bound it.
std::set<int> g_handedOut;

// Tries up to 1000 random ports under the lock and throws if none fits. For a pair, the draw is
// rounded down to even (31417 becomes 31416) and 31417 must also be free. The upper bound
// kHighPort - 2 keeps port + 1 inside the range.
int pickPort(bool pair) {
    std::lock_guard<std::mutex> hold(g_portsLock);
    // Random start: parallel test processes rarely pick the same port.
    std::random_device seed;
    // The pid is mixed into the seed, so parallel processes start from different points.
    std::mt19937 gen(seed() ^ static_cast<unsigned>(getpid()));
    std::uniform_int_distribution<int> dist(kLowPort, kHighPort - 2);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int port = dist(gen);
        if (pair) port &= ~1;
        if (g_handedOut.count(port) || !portFree(port)) continue;
        if (pair && (g_handedOut.count(port + 1) || !portFree(port + 1))) continue;
        g_handedOut.insert(port);
        if (pair) g_handedOut.insert(port + 1);
        return port;
    }
    throw std::runtime_error("no free port on 127.0.0.1");
}

} // namespace

int freePort() {
    return pickPort(false);
}
int freePortPair() {
    return pickPort(true);
}

bool udpPortBound(int port) {
    // Any failure of the probe, whether socket or bind, counts as bound.
    return !bindable(SOCK_DGRAM, port);
}

bool tcpPortListening(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in addr = loopback(port);
    // A successful TCP connect means something listens; a refused or failed connect gives false.
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dorvex-peer-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the created folder's path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Errors are ignored, so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& text) const {
    std::filesystem::path file = path_ / name;
    // The parent folder must already exist; Peer::start creates it. A failed write goes unnoticed.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::unique_ptr<Peer> Peer::start(const PeerLaunch& launch) {
    if (launch.argv.empty()) return nullptr;
    std::unique_ptr<Peer> peer(new Peer);
    peer->name_ = launch.name;
    peer->home_ = std::make_unique<TempDir>();
    const std::string home = peer->home_->path().string();
    // Created ahead of time because XDG_CONFIG_HOME points there.
    std::filesystem::create_directories(peer->home_->path() / ".config");
    auto expand = [&home](std::string text) {
        // Replaces each six-character @HOME@ with the home path, resuming after the inserted path.
        for (size_t at = text.find("@HOME@"); at != std::string::npos;
             at = text.find("@HOME@", at + home.size()))
            text.replace(at, 6, home);
        return text;
    };
    for (const auto& [name, text] : launch.files) {
        std::filesystem::create_directories((peer->home_->path() / name).parent_path());
        peer->home_->write(name, expand(text));
    }

    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<std::string> args = {"timeout", "--kill-after=2", std::to_string(launch.lifetime.count())};
    for (const auto& a : launch.argv)
        args.push_back(expand(a));
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // Inherited HOME and XDG_CONFIG_HOME are dropped, so only the private-folder values added
        // below reach the peer.
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
        envStrings.push_back(entry);
    }
    envStrings.push_back("HOME=" + peer->home_->path().string());
    envStrings.push_back("XDG_CONFIG_HOME=" + (peer->home_->path() / ".config").string());
    for (const auto& e : launch.env)
        envStrings.push_back(expand(e));
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string log = (peer->home_->path() / "output.txt").string();
    std::string workdir = peer->home_->path().string();
    // O_CLOEXEC keeps these descriptors out of the exec'd program; the dup2 copies onto the
    // standard streams do not carry the flag.
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return nullptr;
    std::string errorLog = (peer->home_->path() / "errors.txt").string();
    // Without splitErrors, standard error shares the output file's descriptor.
    int err = launch.splitErrors ? open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : out;
    int pipeFds[2] = {-1, -1};
    // A peer that dies must not take the test down with SIGPIPE when the test writes to it.
    if (launch.input) std::signal(SIGPIPE, SIG_IGN);
    // If the error file or the pipe cannot be made, what was opened is closed. When err is out, it
    // is closed only once.
    if (err < 0 || (launch.input && pipe2(pipeFds, O_CLOEXEC) != 0)) {
        close(out);
        if (err >= 0 && err != out) close(err);
        return nullptr;
    }

    pid_t pid = fork();
    if (pid == 0) {
        // The child leads a new process group, so kill(-pid) reaches timeout, the peer and
        // anything they spawn.
        setpgid(0, 0);
        // The kernel sends the child SIGKILL when the parent thread that forked it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // With no pipe, standard input reads from /dev/null.
        int in = pipeFds[0] >= 0 ? pipeFds[0] : open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, STDIN_FILENO);
        // Exit code 126 marks a failed chdir and 127 a failed exec.
        if (chdir(workdir.c_str()) != 0) _exit(126);
        execvpe("timeout", argv.data(), envp.data());
        _exit(127);
    }
    // The parent keeps only the pipe's write end; the child holds its own copies of the rest.
    close(out);
    if (err != out) close(err);
    if (pipeFds[0] >= 0) close(pipeFds[0]);
    peer->input_ = pipeFds[1];
    // On fork failure, the returned null destroys peer, which closes the pipe and removes the home
    // folder.
    if (pid < 0) return nullptr;
    setpgid(pid, pid); // also from here, so the group exists before we might signal it
    peer->pid_ = pid;
    return peer;
}

Peer::~Peer() {
    stop();
    closeInput();
}

// Loops over partial writes and retries on EINTR. A failed or zero-length write, or a missing
// pipe, gives false. SIGPIPE was ignored at start, so writing to a dead peer fails here instead of
// killing the test.
bool Peer::send(const std::string& text) {
    size_t done = 0;
    while (input_ >= 0 && done < text.size()) {
        ssize_t n = write(input_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return input_ >= 0;
}

void Peer::closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

void Peer::pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// WNOHANG polls without blocking. Once reaped, the status is kept: the exit code, or 128 plus the
// signal number (SIGTERM gives 143). A waitpid error returns false without setting exited_.
bool Peer::running() {
    if (exited_ || pid_ < 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return r == 0;
}

// Polls every 20 ms and returns -1 at the limit. Otherwise it returns status_, which stays -1 if
// running stopped on a waitpid error.
int Peer::wait(std::chrono::milliseconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (running()) {
        if (std::chrono::steady_clock::now() >= until) return -1;
        pause();
    }
    return status_;
}

// Sends SIGTERM to the whole group and allows 3 seconds, then SIGKILL and a blocking reap. The
// final group SIGKILL runs even after a clean exit, to catch processes left in the group. Setting
// pid_ to -1 makes later calls do nothing.
void Peer::stop() {
    if (pid_ < 0) return;
    if (running()) {
        kill(-pid_, SIGTERM);
        if (wait(std::chrono::seconds(3)) < 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exited_ = true;
        }
    }
    // Whatever the peer left behind in its group goes too.
    kill(-pid_, SIGKILL);
    pid_ = -1;
}

namespace {
// A missing file yields an empty string.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
} // namespace

std::string Peer::output() const {
    return readAll(home_->path() / "output.txt");
}

// Empty unless the launch set splitErrors, since errors.txt is only created then.
std::string Peer::errors() const {
    return readAll(home_->path() / "errors.txt");
}

} // namespace peers
