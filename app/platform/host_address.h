// The machine's host name and IPv4 address, found once at start-up. The resolver maps a Debian host
// name to a loopback address (127.0.1.1); then the first non-loopback IPv4 address of an interface
// that is up stands for the machine, and 127.0.0.1 when there is none.
#pragma once

#include <string>
#include <vector>

struct HostIdentity {
    std::string hostName; // empty when the name could not be read
    std::string localIp;  // dotted IPv4, empty when the name could not be resolved
};

// One IPv4 address of a network interface, as getifaddrs reports it.
struct InterfaceAddress {
    std::string address; // dotted IPv4
    bool up = false;
    bool loopback = false;
};

// Reads the host name (at most 64 characters) and resolves it. A failure is written to standard
// output ("gethostname fail: %d", "gethostbyname fail: %d" with the resolver's code) and leaves the
// field empty.
HostIdentity hostIdentityFind();

// The address that stands for the machine: the first resolved IPv4 address when it is not a
// loopback address; otherwise the first non-loopback address of an interface that is up, else
// "127.0.0.1". Empty when resolved is empty.
std::string hostAddressChoose(const std::vector<std::string>& resolved,
                              const std::vector<InterfaceAddress>& interfaces);

// The IPv4 addresses of the machine's interfaces, in the order getifaddrs lists them.
std::vector<InterfaceAddress> hostInterfaceAddresses();
