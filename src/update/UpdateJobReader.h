#pragma once

// Reading Ethernet_Update.xml back, as the updater program does before it touches the device.
//
//   update::UpdateJob job;
//   if (const auto fault = update::readUpdateJob(folder / update::kJobFileName, job)) {
//       std::cerr << fault->message() << '\n';   // names the element or the file, and why
//       return 1;
//   }
//   // Every text of `job` now has its form (FieldForm in UpdateJob.h), so these succeed:
//   platform::parseIpv4(job.IP_Address_Dev), update::parsePort(job.Boot_Port),
//   update::parseHex(op.Ope_Start_Address), ...
//
// Checks, stopping at the first fault (the elements first, in document order, then their texts
// in the same order, as checkUpdateJob does):
// - the file is a regular file that can be read, of at most util::kMaxFileSize (NotRead);
// - it is well-formed XML (NotWellFormed) and its first element is Ethernet_Update;
// - every element the job needs is there (MissingElement): the seven text children of the
//   root, Protections/Protection, Operations, ESP32, ESP32/Address_Protection, ESP32/Operations,
//   at least one Operation in each list, and in each Operation every element of
//   kOperationFields (the four internal-data elements all or none);
// - every text has its form (BadValue): IP_Address_Dev a dotted quad read as decimal, ports
//   1 to 65535, addresses and commands hexadecimal with "0x", flags "0" or "1";
// - with FileCheck::Present, every Ope_FileName names a regular file that can be opened for
//   reading, of at most util::kMaxFileSize (FileNotReadable, naming the file).
// Elements are looked up by name; the first of a name counts, others are ignored. A document
// the writer made reads back into the struct it was made from.

#include "update/UpdateJob.h"
#include "util/Failure.h"

namespace update {

enum class FileCheck {
    Present, // every file an operation names must exist and be readable
    Skip,    // the files are not looked at
};

// Parses the document's bytes into `job`. On a fault returns it; `job` is then unspecified.
std::optional<JobFault> parseUpdateJob(std::string_view document, UpdateJob& job,
                                       FileCheck files = FileCheck::Present);

// The check FileCheck::Present makes of every operation's file, for one: nothing when `path` is
// a regular file that can be opened for reading, of at most util::kMaxFileSize; else why not.
std::optional<util::Failure> jobFileProblem(const std::string& path);

// The checks of every text's form above (BadValue; FileNotReadable with FileCheck::Present),
// and of at least one operation in each list (MissingElement), of a job however it was made:
// read, built in memory or changed since. Names the element as the reader would.
std::optional<JobFault> checkUpdateJob(const UpdateJob& job, FileCheck files = FileCheck::Skip);

// Reads and parses the job file. The faults NotRead and NotWellFormed name the file.
std::optional<JobFault> readUpdateJob(const std::filesystem::path& file, UpdateJob& job,
                                      FileCheck files = FileCheck::Present);

} // namespace update
