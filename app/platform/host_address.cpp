/*
 * Finds the machine's host name and the IPv4 address that stands for it. The name is read and
 * resolved to IPv4 addresses, and when the first of those is a loopback address, the interface
 * list from getifaddrs supplies one instead. hostAddressChoose takes both lists as arguments and
 * reads nothing from the system itself.
 */
#include "app/platform/host_address.h"

#include <arpa/inet.h>
#include <cstdio>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool isLoopback(const std::string& address) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    return (ntohl(parsed.s_addr) >> 24) == 127;
}

// Empty when inet_ntop fails; the buffer fits the longest dotted form plus its terminator.
std::string dotted(const in_addr& address) {
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof text) ? text : "";
}

} // namespace

std::string hostAddressChoose(const std::vector<std::string>& resolved,
                              const std::vector<InterfaceAddress>& interfaces) {
    if (resolved.empty()) return "";
    if (!isLoopback(resolved.front())) return resolved.front();
    // Both the interface flag and the address itself are checked, so a 127.x address on an
    // interface without IFF_LOOPBACK is still skipped.
    for (const InterfaceAddress& entry : interfaces)
        if (entry.up && !entry.loopback && !isLoopback(entry.address)) return entry.address;
    return "127.0.0.1";
}

std::vector<InterfaceAddress> hostInterfaceAddresses() {
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;
    // A failed getifaddrs yields an empty list, so the choice falls back to 127.0.0.1.
    if (::getifaddrs(&list) != 0) return result;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Entries with no address or another family (IPv6, link layer) are skipped.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        result.push_back({dotted(address->sin_addr), (entry->ifa_flags & IFF_UP) != 0,
                          (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    ::freeifaddrs(list);
    return result;
}

HostIdentity hostIdentityFind() {
    HostIdentity identity;
    char name[65] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even if
    // gethostname truncates it.
    if (::gethostname(name, sizeof name - 1) != 0) {
        std::printf("gethostname fail: %d\n", -1);
        return identity;
    }
    identity.hostName = name;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Fixing the socket type keeps getaddrinfo from listing each address once per socket type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* answer = nullptr;
    if (const int code = ::getaddrinfo(name, nullptr, &hints, &answer); code != 0) {
        std::printf("gethostbyname fail: %d\n", code);
        return identity;
    }
    std::vector<std::string> resolved;
    for (addrinfo* entry = answer; entry; entry = entry->ai_next)
        resolved.push_back(dotted(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr));
    ::freeaddrinfo(answer);
    identity.localIp = hostAddressChoose(resolved, hostInterfaceAddresses());
    return identity;
}
