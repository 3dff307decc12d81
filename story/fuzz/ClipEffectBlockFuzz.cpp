// Fuzz target: an effect clip's parameter block from timeline data, as a clip effect player
// takes it: the block is checked, an instance is spawned in each mode through a host that
// always makes one, and the clip is ended in each way. Every read must stay inside the block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "story/ClipEffectPlayer.h"
#include "tools/fuzz/FuzzCheck.h"
#include "vfx/EffectInstance.h"

namespace {

class FuzzClipHost final : public ClipEffectHost {
public:
    EffectInstance* CreateInstance(const ClipSpawnRequest& request) override
    {
        FuzzCheck(request.resourcePath != nullptr && request.effectName != nullptr);
        auto* instance = new EffectInstance();
        instance->SetHasTargetSlots(true);
        return instance;
    }
    void BindTargetProvider(EffectInstance&, void*, uint32_t index) override { FuzzCheck(index < 256); }
    bool IsOwnerBusy(uint32_t) override { return busy; }
    bool busy = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    // A copy of exactly the block's bytes, so that any read beyond them is caught.
    std::vector<uint8_t> block(data + 1, data + size);
    FuzzClipHost host;
    host.busy = (choice & 8) != 0;
    ClipEffectPlayer::SetHost(&host);
    {
        ClipEffectPlayer player;
        player.SetEffectData(block.empty() ? nullptr : block.data(), static_cast<uint32_t>(block.size()));
        int provider = 0;
        ClipSpawnDescription description;
        description.mode = choice & 3;
        description.targetProvider = &provider;
        player.Restart(description);
        FuzzCheck(player.HasValidData() || player.Current() == nullptr);
        player.End((choice & 4) != 0 ? 1.0f : 0.0f, (choice & 16) != 0);
        FuzzCheck(player.Current() == nullptr);
    }
    ClipEffectPlayer::SetHost(nullptr);
    return 0;
}
