// Ethernet_Update.xml as the updater reads it: any document gives the job or a fault naming
// what and where, and the document written from a job it accepted reads back to the same job
// and the same bytes.
#include "FuzzSupport.h"

#include "update/UpdateJob.h"
#include "update/UpdateJobReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    update::UpdateJob job;
    if (const auto fault =
            update::parseUpdateJob(fuzz::bytes(data, size), job, update::FileCheck::Skip)) {
        fuzz::require(!fault->message().empty(), "a fault has words");
        return 0;
    }
    const std::string written = update::updateJobDocument(job);
    update::UpdateJob again;
    fuzz::require(!update::parseUpdateJob(written, again, update::FileCheck::Skip),
                  "a written job reads");
    fuzz::require(again == job, "the job reads back");
    fuzz::require(update::updateJobDocument(again) == written, "write -> read -> write");
    return 0;
}
