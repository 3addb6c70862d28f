#include "fleet/GatewayTransfer.h"

#include "updater/UpdateRun.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace fleet {

namespace {

std::uint64_t operationTotal(const updater::PlannedOperation& op) {
    return op.readBack ? op.size * 2 : op.size;
}

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// Length of the UTF-8 sequence at `text[at]` and its code point; 0 when it is not one.
std::size_t utf8Sequence(std::string_view text, std::size_t at, char32_t& code) {
    const auto b = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    if (b < 0x80) {
        code = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (c & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

std::string printableText(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t shown = 0;
    for (std::size_t at = 0; at < text.size(); ++shown) {
        if (shown == limit) {
            out += "...";
            break;
        }
        char32_t code = 0;
        const std::size_t length = utf8Sequence(text, at, code);
        if (length == 0 || code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            // A control character as a sequence of its own bytes, an invalid byte alone.
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bytes; ++i) {
                appendEscaped(out, static_cast<unsigned char>(text[at + i]));
            }
            at += bytes;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

TransferOutcome transferJob(const update::UpdateJob& job, const TransferEvents& events,
                            const std::atomic<bool>* cancel) {
    TransferOutcome outcome;
    std::vector<updater::PlannedOperation> plan;
    if (const auto fault = updater::planJob(job, updater::ListChoice::Both, plan)) {
        outcome.status = TransferOutcome::Status::Unusable;
        outcome.reason = printableText(*fault, 400);
        return outcome;
    }
    // Where each operation's share of the whole begins.
    std::vector<std::uint64_t> before;
    std::uint64_t total = 0;
    for (const auto& op : plan) {
        before.push_back(total);
        total += operationTotal(op);
    }
    std::vector<std::uint64_t> written(plan.size(), 0);
    std::mutex mutex;

    updater::RunEvents run;
    run.progress = [&](std::size_t i, std::uint64_t done, std::uint64_t) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            written[i] = std::max(written[i], std::min(done, plan[i].size));
        }
        if (events.progress) {
            events.progress(before[i] + std::min(done, operationTotal(plan[i])), total);
        }
    };
    run.log = [&](const std::string& text) {
        if (events.log) {
            events.log(printableText(text, 400));
        }
    };
    run.finished = [&](std::size_t i, const updater::OperationOutcome& o) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (o.ok) {
                written[i] = plan[i].size;
            }
            if (!o.ok && outcome.reason.empty()) {
                outcome.reason = printableText(plan[i].list + " " + std::to_string(plan[i].number) +
                                               " (" + plan[i].remoteName + "): " + o.text);
            }
        }
        if (events.operation) {
            events.operation(printableText(updater::resultLine(plan[i], o), 400));
        }
    };
    const int status = updater::runPlan(plan, updater::defaultTransferSettings(), run, cancel);
    for (const std::uint64_t bytes : written) {
        outcome.bytesWritten += bytes;
    }
    outcome.status = status == updater::kExitDone ? TransferOutcome::Status::Done
                                                  : TransferOutcome::Status::Failed;
    if (outcome.status == TransferOutcome::Status::Done) {
        outcome.reason.clear();
        if (events.progress) {
            events.progress(total, total);
        }
    }
    return outcome;
}

} // namespace fleet
