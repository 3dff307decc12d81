// Seeds of fuzz_pad_report: a report of each layout with sticks, buttons, touches and motion
// values set, a Bluetooth report with a good CRC, and short reports at the layouts' edges.
#include <string>
#include <vector>

#include "platform/pad/PadCrc32.h"
#include "tools/fuzz/SeedFolder.h"

namespace {

std::vector<uint8_t> Report(uint8_t choice, size_t size)
{
    std::vector<uint8_t> bytes(size + 1, 0);
    bytes[0] = choice;
    for (size_t i = 1; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37u + choice);
    bytes[1] = 0x01;
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    for (uint8_t choice = 0; choice < 16; ++choice)
        seeds.Add("usb-" + std::to_string(choice), Report(choice, 64));
    std::vector<uint8_t> bluetooth = Report(3, 78);
    bluetooth[1] = 0x31;
    PadCrc32Store(kPadCrcSeedInput, bluetooth.data() + 1, 78);
    seeds.Add("bluetooth", bluetooth);
    seeds.Add("short-dualsense", Report(0, 54));
    seeds.Add("short-dualshock4", Report(2, 60));
    return seeds.Finish();
}
