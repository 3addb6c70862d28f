#pragma once

#include "support/LoopbackSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testing_support {

// A free UDP port on 127.0.0.1 at the moment of asking.
inline std::uint16_t freeUdpPort() {
    std::uint16_t port = 0;
    ::close(bindLoopback(SOCK_DGRAM, port));
    return port;
}

inline bool haveAtftpd() {
    return ::access("/usr/sbin/atftpd", X_OK) == 0;
}

// tftpd-hpa conflicts with atftpd as a Debian package (whose /usr/sbin/in.tftpd is atftpd):
// scripts/install-deps.sh unpacks it into this folder instead of installing it.
inline constexpr const char* kTftpdHpaPath = "/opt/tessaron-peers/tftpd-hpa/usr/sbin/in.tftpd";
inline bool haveTftpdHpa() {
    return ::access(kTftpdHpaPath, X_OK) == 0;
}

// A TFTP server from Debian's packages serving `root` on a free port of 127.0.0.1, in the
// foreground, stopped when this object goes. As root it runs as nobody, so that folder
// permissions count; `root` and its main/ and esp32/ folders are made writable for everyone.
class TftpServerProcess {
public:
    enum class Kind { Atftpd, TftpdHpa };

    TftpServerProcess(const std::filesystem::path& root, Kind kind,
                      std::vector<std::string> extraArgs)
        : m_root(root), m_kind(kind) {
        prepare(root);
        for (int attempt = 0; attempt < 20 && m_pid <= 0; ++attempt) {
            start(freeUdpPort(), extraArgs);
        }
    }

    // The same on `address` (any 127.x address reaches loopback) and exactly `port`; running()
    // is false when the port was taken there.
    TftpServerProcess(const std::filesystem::path& root, Kind kind, std::string address,
                      std::uint16_t port, std::vector<std::string> extraArgs)
        : m_root(root), m_kind(kind), m_address(std::move(address)) {
        prepare(root);
        start(port, extraArgs);
    }
    ~TftpServerProcess() { stop(); }
    TftpServerProcess(const TftpServerProcess&) = delete;
    TftpServerProcess& operator=(const TftpServerProcess&) = delete;

    bool running() const { return m_pid > 0; }
    std::filesystem::path logFile() const {
        return m_root.parent_path() / (m_root.filename().string() + ".tftpd.log");
    }
    std::uint16_t port() const { return m_port; }

    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 200 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (i == 100) {
                    ::kill(m_pid, SIGKILL);
                }
            }
            m_pid = -1;
        }
    }

private:
    static void prepare(const std::filesystem::path& root) {
        namespace fs = std::filesystem;
        for (const char* sub : {"main", "esp32"}) {
            fs::create_directories(root / sub);
            fs::permissions(root / sub, fs::perms::all);
        }
        fs::permissions(root, fs::perms::all);
        // The server's user must reach the served folder.
        fs::permissions(root.parent_path(), fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
    }

    static std::string runAs(bool withGroup) {
        if (::getuid() == 0) {
            return "nobody";
        }
        const passwd* pw = ::getpwuid(::getuid());
        const group* gr = ::getgrgid(::getgid());
        return std::string(pw ? pw->pw_name : "nobody") +
               (withGroup ? std::string(".") + (gr ? gr->gr_name : "nogroup") : std::string());
    }

    void start(std::uint16_t port, const std::vector<std::string>& extraArgs) {
        std::vector<std::string> args;
        if (m_kind == Kind::Atftpd) {
            args = {"/usr/sbin/atftpd",
                    "--daemon",
                    "--no-fork",
                    "--user",
                    runAs(true),
                    "--port",
                    std::to_string(port),
                    "--bind-address",
                    m_address,
                    "--logfile",
                    "-"};
        } else {
            args = {kTftpdHpaPath,
                    "--foreground",
                    "--listen",
                    "--address",
                    m_address + ":" + std::to_string(port),
                    "--secure",
                    "--user",
                    runAs(false),
                    "--umask",
                    "022",
                    "--permissive"};
        }
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        args.push_back(m_root.string());
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // Its log (standard output) goes to a file beside the served folder.
        const std::string log = logFile().string();
        // The server ends with the process that started it, even when that one crashes.
        const pid_t parent = ::getpid();
        pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) {
                ::_exit(127);
            }
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (pid < 0) {
            return;
        }
        bool ended = false;
        if (probe(m_address, port, pid, ended)) {
            m_pid = pid;
            m_port = port;
            return;
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }

    // Ready once the port is taken. Probing with a request instead can leave the server's
    // threads waiting on the probe's socket.
    static bool probe(const std::string& address, std::uint16_t port, pid_t pid, bool& ended) {
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return false; // it ended: the port was taken
            }
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
            a.sin_port = htons(port);
            const bool taken =
                ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno == EADDRINUSE;
            ::close(fd);
            if (taken) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::filesystem::path m_root;
    Kind m_kind;
    std::string m_address = "127.0.0.1";
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
};

// atftpd; `extraArgs` such as "--no-windowsize".
class AtftpdServer : public TftpServerProcess {
public:
    explicit AtftpdServer(const std::filesystem::path& root,
                          std::vector<std::string> extraArgs = {})
        : TftpServerProcess(root, Kind::Atftpd, std::move(extraArgs)) {}
    // On `address` (any 127.x address reaches loopback) and exactly `port`.
    AtftpdServer(const std::filesystem::path& root, std::string address, std::uint16_t port,
                 std::vector<std::string> extraArgs = {})
        : TftpServerProcess(root, Kind::Atftpd, std::move(address), port, std::move(extraArgs)) {}
};

// tftpd-hpa (blksize, tsize and timeout; no windowsize); `extraArgs` such as "--create" or
// "--refuse", "blksize".
class TftpdHpaServer : public TftpServerProcess {
public:
    explicit TftpdHpaServer(const std::filesystem::path& root,
                            std::vector<std::string> extraArgs = {})
        : TftpServerProcess(root, Kind::TftpdHpa, std::move(extraArgs)) {}
};

} // namespace testing_support
