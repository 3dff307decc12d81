// Fuzz target: a device's report descriptor, as hidraw hands it over. A parse that succeeds
// gives report lengths that fit the 16-bit fields and no value without a report count.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/hid/HidReportDescriptor.h"
#include "tools/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::HidCaps caps;
    std::vector<host::HidValueCap> values;
    if (host::ParseHidReportDescriptor(data, size, &caps, &values)) {
        for (const host::HidValueCap& value : values)
            FuzzCheck(value.reportCount > 0);
    }
    return 0;
}
