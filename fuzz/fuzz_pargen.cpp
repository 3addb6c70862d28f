// ParGen.xml as the Set Communication dialog reads it: any file gives values or a reason, and
// the document written from the values reads back to the same values.
#include "FuzzSupport.h"

#include "comm/ParGenDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const comm::ParGenEntries entries =
        comm::readParGenEntries(fuzz::asFile(fuzz::bytes(data, size), "ParGen.xml"));
    if (entries.error) {
        fuzz::require(!entries.error->reason.empty(), "an unreadable document has a reason");
        return 0;
    }
    const comm::ParGenValues values = comm::dialogValues(entries);
    const std::string written = comm::parGenDocument(values);

    const comm::ParGenEntries again = comm::readParGenEntries(fuzz::asFile(written, "ParGen.xml"));
    fuzz::require(!again.error && again.found, "a written document reads");
    fuzz::require(comm::dialogValues(again) == values, "values read back");
    fuzz::require(comm::parGenDocument(comm::dialogValues(again)) == written,
                  "write -> read -> write");
    return 0;
}
