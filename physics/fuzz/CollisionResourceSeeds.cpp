// Seeds of fuzz_collision_resource: compounds of one and several children with filter slots in
// and past a small table, one cut short and one with a damaged byte.
#include "tools/content/PhysicsFileWriter.h"
#include "tools/fuzz/SeedFolder.h"

#include <cstdint>
#include <vector>

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    CollisionFileChild child;
    seeds.Add("one", WriteCollisionFile({child}));
    std::vector<CollisionFileChild> several(5);
    for (size_t i = 0; i < several.size(); ++i) {
        several[i].filterSlot = i * 2;
        several[i].offset[0] = static_cast<float>(i);
        several[i].halfExtents[1] = 0.25f * static_cast<float>(i + 1);
    }
    const std::vector<uint8_t> whole = WriteCollisionFile(several);
    seeds.Add("several", whole);
    seeds.Add("cut", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
    std::vector<uint8_t> damaged = whole;
    damaged[damaged.size() / 3] ^= 0x5A;
    seeds.Add("damaged", damaged);
    return seeds.Finish();
}
