#pragma once

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <net/route.h>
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

// Adds a route that rejects every packet to `net`/`bits` (sends there then fail with
// EHOSTUNREACH), as "route add -net ... reject" does.
inline bool addRejectRoute(const char* net, int bits, std::string& why) {
    rtentry route{};
    auto* dst = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
    dst->sin_family = AF_INET;
    ::inet_pton(AF_INET, net, &dst->sin_addr);
    auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
    mask->sin_family = AF_INET;
    mask->sin_addr.s_addr = htonl(~0U << (32 - bits));
    route.rt_flags = RTF_UP | RTF_REJECT;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const bool ok = fd >= 0 && ::ioctl(fd, SIOCADDRT, &route) == 0;
    if (!ok) {
        why = std::string("the reject route cannot be added: ") + std::strerror(errno);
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

#include <grp.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace testing_support {

// Runs this test executable again, with only the test `filter` (gtest's --gtest_filter), in a
// network namespace of its own with the loopback interface up and `sysctls` set (pairs of a
// /proc/sys path and a value), as the user nobody when `asNobody`. The new process finds
// `marker` in its environment. Returns its exit status; kNamespaceSkip when the namespace
// could not be made here (not root, or no CAP_SYS_ADMIN).
inline constexpr int kNamespaceSkip = 77;

inline int
runSelfInNetworkNamespace(const std::string& filter, const char* marker,
                          const std::vector<std::pair<std::string, std::string>>& sysctls,
                          bool asNobody) {
    // Everything the child needs is made before fork: after it, only system calls.
    const std::string filterArg = "--gtest_filter=" + filter;
    std::vector<char*> argv{const_cast<char*>("/proc/self/exe"),
                            const_cast<char*>(filterArg.c_str()), nullptr};
    std::string markerEnv = std::string(marker) + "=1";
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        envp.push_back(*e);
    }
    envp.push_back(markerEnv.data());
    envp.push_back(nullptr);
    std::vector<std::string> paths;
    for (const auto& s : sysctls) {
        paths.push_back("/proc/sys/" + s.first);
    }
    char self[4096];
    const ssize_t selfLen = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLen <= 0) {
        return kNamespaceSkip;
    }
    self[selfLen] = '\0';

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNET) != 0) {
            ::_exit(kNamespaceSkip);
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq ifr{};
        std::memcpy(ifr.ifr_name, "lo", 3);
        if (fd < 0 || ::ioctl(fd, SIOCGIFFLAGS, &ifr) != 0) {
            ::_exit(kNamespaceSkip);
        }
        ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &ifr) != 0) {
            ::_exit(kNamespaceSkip);
        }
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const int s = ::open(paths[i].c_str(), O_WRONLY | O_CLOEXEC);
            const std::string& value = sysctls[i].second;
            if (s < 0 ||
                ::write(s, value.data(), value.size()) != static_cast<ssize_t>(value.size())) {
                ::_exit(kNamespaceSkip);
            }
            ::close(s);
        }
        if (asNobody &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(kNamespaceSkip);
        }
        ::execve(self, argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) {
        return kNamespaceSkip;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testing_support
