// DALI_Access.xml as the DALI Access dialog reads it: any file gives the devices or a reason,
// and the document written from them reads back to the same bytes.
#include "FuzzSupport.h"

#include "dali/DaliDocuments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dali::DeviceTable devices;
    if (const auto error = dali::readDaliAccess(
            fuzz::asFile(fuzz::bytes(data, size), "DALI_Access.xml"), devices)) {
        fuzz::require(!error->reason.empty(), "an unreadable document has a reason");
        return 0;
    }
    const std::string written = dali::daliAccessXml(devices);
    dali::DeviceTable again;
    fuzz::require(!dali::readDaliAccess(fuzz::asFile(written, "DALI_Access.xml"), again),
                  "a written document reads");
    fuzz::require(dali::daliAccessXml(again) == written, "write -> read -> write");
    return 0;
}
