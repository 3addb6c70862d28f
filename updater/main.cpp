// Ethernet_Update: writes the files of an update job into the gateway over TFTP.
//
//   Ethernet_Update [--job FILE] [--list main|esp32|both] [--headless]
//
// Without --job it reads Ethernet_Update.xml from the folder the program lies in. Exit status
// 0 when every operation succeeded (and was verified where asked), 1 when one failed or the
// update was cancelled, 2 when the job cannot be used (nothing was sent), 3 when another
// program works on the device or writes the job (nothing was sent).
#include "lang/AddedTexts.h"
#include "lang/LockText.h"
#include "lang/StringTable.h"
#include "platform/OwnerLock.h"
#include "ui/Application.h"
#include "ui/Messages.h"
#include "ui/Style.h"
#include "update/UpdateJob.h"
#include "updater/UpdateRun.h"
#include "updater/ui/UpdateWindow.h"
#include "util/Convert.h"

#include <QApplication>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

// Set by SIGINT and SIGTERM in the headless form: the transfer stops and tells the device.
std::atomic<bool> g_cancel{false};

extern "C" void onSignal(int) {
    g_cancel = true;
}

int usage(const char* problem) {
    std::cerr << "Ethernet_Update: " << problem
              << "\nUsage: Ethernet_Update [--job FILE] [--list main|esp32|both] [--headless]\n";
    return updater::kExitUnusable;
}

std::filesystem::path programFolder(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        return exe.parent_path();
    }
    return std::filesystem::absolute(argv0, ec).parent_path();
}

// Flushes standard output and keeps in `error` the first reason something written to it did
// not reach it: a later flush of an empty buffer succeeds even after a lost line.
void flushOut(int& error) {
    if (std::fflush(stdout) != 0 && error == 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (std::ferror(stdout) && error == 0) {
        error = EIO;
    }
}

// Held from before the job is read until the program ends: a configurator does not write the
// job again meanwhile. A configurator holds it exclusively only while it writes the job, so a
// held lock is waited for a little; what still holds it then is named.
std::optional<std::string> lockJob(const std::filesystem::path& jobFile,
                                   platform::OwnerLock& lock) {
    constexpr int kTries = 200;
    constexpr auto kPause = std::chrono::milliseconds(10);
    for (int i = 0;; ++i) {
        platform::LockAttempt attempt =
            platform::lockUpdateJob(jobFile, platform::JobLock::Run, platform::LockMode::Shared);
        if (!attempt.refusal) {
            lock = std::move(attempt.lock);
            return std::nullopt;
        }
        if (attempt.refusal->kind != platform::LockRefusal::Kind::Held || i + 1 >= kTries) {
            lang::StringTable english;
            english.Fill_English_Table();
            const std::u8string path = jobFile.u8string();
            return lang::lockRefusalText(english, *attempt.refusal, lang::added::kJobBeingWritten,
                                         std::string(path.begin(), path.end()));
        }
        std::this_thread::sleep_for(kPause);
    }
}

int runHeadless(const std::vector<updater::PlannedOperation>& plan) {
    std::mutex mutex;
    int outError = 0;
    std::vector<std::string> warnings;
    std::vector<int> shownTenth(plan.size(), -1);
    updater::RunEvents events;
    events.progress = [&](std::size_t i, std::uint64_t done, std::uint64_t total) {
        const int tenth = total ? static_cast<int>(done * 10 / total) : 10;
        std::lock_guard<std::mutex> lock(mutex);
        if (tenth != shownTenth[i]) {
            shownTenth[i] = tenth;
            std::fprintf(stderr, "%s %d %s: %d %%\n", plan[i].list.c_str(), plan[i].number,
                         plan[i].remoteName.c_str(), tenth * 10);
        }
    };
    events.log = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        std::fprintf(stderr, "%s\n", util::printable(text, std::string::npos).c_str());
    };
    events.refused = [&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        std::fprintf(stderr, "Ethernet_Update: nothing sent: %s\n",
                     util::printable(text, std::string::npos).c_str());
    };
    events.finished = [&](std::size_t i, const updater::OperationOutcome& outcome) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!outcome.warning.empty()) {
            warnings.push_back(plan[i].list + " " + std::to_string(plan[i].number) + " (" +
                               plan[i].remoteName + "): " + outcome.warning);
        }
        errno = 0;
        if (std::printf("%s\n", updater::resultLine(plan[i], outcome).c_str()) < 0 &&
            outError == 0) {
            outError = errno != 0 ? errno : EIO;
        }
        flushOut(outError);
    };
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const int status =
        updater::runPlan(plan, updater::defaultTransferSettings(), events, &g_cancel);
    for (const std::string& warning : warnings) {
        std::fprintf(stderr, "Ethernet_Update: warning: %s\n",
                     util::printable(warning, std::string::npos).c_str());
    }
    flushOut(outError);
    if (outError != 0) {
        std::fprintf(stderr, "Ethernet_Update: the standard output could not be written: %s\n",
                     std::strerror(outError));
        return updater::kExitFailed;
    }
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    std::filesystem::path jobFile;
    updater::ListChoice lists = updater::ListChoice::Both;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--job" && i + 1 < argc) {
            jobFile = argv[++i];
        } else if (arg == "--list" && i + 1 < argc) {
            const auto choice = updater::parseListChoice(argv[++i]);
            if (!choice) {
                return usage("--list takes main, esp32 or both");
            }
            lists = *choice;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << "Usage: Ethernet_Update [--job FILE] [--list main|esp32|both] "
                         "[--headless]\n";
            return 0;
        } else {
            return usage(("unknown argument: " + arg).c_str());
        }
    }
    if (jobFile.empty()) {
        jobFile = programFolder(argv[0]) / update::kJobFileName;
    }

    platform::OwnerLock jobLock;
    const std::optional<std::string> jobHeld = lockJob(jobFile, jobLock);
    update::UpdateJob job;
    std::vector<updater::PlannedOperation> plan;
    const auto fault = jobHeld ? std::nullopt : updater::loadAndPlan(jobFile, lists, job, plan);
    if (headless) {
        if (jobHeld) {
            std::cerr << "Ethernet_Update: nothing sent: "
                      << util::printable(*jobHeld, std::string::npos) << '\n';
            return updater::kExitInUse;
        }
        if (fault) {
            std::cerr << "Ethernet_Update: nothing sent: " << *fault << '\n';
            return updater::kExitUnusable;
        }
        return runHeadless(plan);
    }

    QApplication app(argc, argv);
    ui::setUpApplication();
    if (jobHeld) {
        std::cerr << "Ethernet_Update: nothing sent: "
                  << util::printable(*jobHeld, std::string::npos) << '\n';
        ui::Messages::error(nullptr, QStringLiteral("Nothing was sent to the device.\n") +
                                         QString::fromStdString(*jobHeld));
        return updater::kExitInUse;
    }
    if (fault) {
        std::cerr << "Ethernet_Update: nothing sent: " << *fault << '\n';
        ui::Messages::error(nullptr, QStringLiteral("Nothing was sent to the device.\n") +
                                         QString::fromStdString(*fault));
        return updater::kExitUnusable;
    }
    updater::UpdateWindow window(job, lists, updater::defaultTransferSettings());
    QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
    window.show();
    app.exec();
    return window.exitStatus();
}
