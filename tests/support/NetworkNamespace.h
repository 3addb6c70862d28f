#pragma once

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

// Calls inside a private network namespace (see runInNetworkNamespace); each returns false
// when the step is not possible, with the reason in `why`.

// Moves the calling process into a new network namespace of its own (root only).
inline bool enterNewNetworkNamespace(std::string& why) {
    if (::unshare(CLONE_NEWNET) != 0) {
        why = std::string("a network namespace cannot be created here (") + std::strerror(errno) +
              "); this needs root or CAP_SYS_ADMIN";
        return false;
    }
    return true;
}

// A new namespace starts with its loopback interface down.
inline bool bringLoopbackUp(std::string& why) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    const bool ok = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0 &&
                    (ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP),
                     ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0);
    if (!ok) {
        why = std::string("the loopback interface cannot be brought up: ") + std::strerror(errno);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

// Sets a network sysctl of the namespace, e.g. ("net/ipv4/icmp_echo_ignore_all", "1").
inline bool setNetworkSysctl(const char* name, const char* value, std::string& why) {
    const std::string path = std::string("/proc/sys/") + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const std::size_t size = std::strlen(value);
    const bool ok = fd >= 0 && ::write(fd, value, size) == static_cast<ssize_t>(size);
    if (!ok) {
        why = path + " cannot be written: " + std::strerror(errno);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

// The usual preparation: a new namespace, loopback up, and echo requests ignored by the
// kernel when `ignoreEcho` (127.0.0.1 then answers no ping).
inline bool prepareNetworkNamespace(bool ignoreEcho, std::string& why) {
    return enterNewNetworkNamespace(why) && bringLoopbackUp(why) &&
           (!ignoreEcho || setNetworkSysctl("net/ipv4/icmp_echo_ignore_all", "1", why));
}

} // namespace testing_support
