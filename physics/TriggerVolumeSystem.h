#pragma once
// TriggerVolumeSystem: the world system that owns the trigger sources and trigger volumes: a pool
// of each (256 sources growing by 32, 48 volumes growing by 8, set up by Initialize and released
// by Shutdown), the live list of volumes under its lock, and two id counters that never hand out
// 0. One instance, made by the world-system builder beside the collision query manager and
// reached through g_triggerVolumeSystem while it exists. Ids may be taken and
// objects made from any thread. Every frame a job updates every volume (UpdateVolumes) and a
// later main-thread step compares them (CompareVolumes), both under the volume list's lock, which
// is recursive: a comparison's listeners and events may make or release volumes.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "game/world/WorldObject.h"
#include "physics/CollisionObjectPool.h"
#include "physics/TriggerEntry.h"

class DeltaTimer;
class TriggerSource;
class TriggerVolume;

class TriggerVolumeSystem : public WorldObject<TriggerVolumeSystem> {
public:
    static constexpr uint32_t kSourceCapacity = 256;
    static constexpr uint32_t kSourceGrowth = 32;
    static constexpr uint32_t kVolumeCapacity = 48;
    static constexpr uint32_t kVolumeGrowth = 8;

    TriggerVolumeSystem() = default;
    ~TriggerVolumeSystem() override;

    // The pools, and the two frame steps.
    bool Initialize() override;
    void Shutdown() override;

    // The frame's overlap pass: every live volume's update (mode 0, overlaps of its body).
    void UpdateVolumes();
    // The frame's comparison on the main thread: every live volume reports what came and went.
    void CompareVolumes();

    // The next volume or source id: an atomic increment that skips 0.
    uint32_t NextVolumeId() { return NextId(m_volumeIds); }
    uint32_t NextSourceId() { return NextId(m_sourceIds); }
    // The counters as they stand (the next id is the value + 1, skipping 0).
    void SetIdCounters(uint32_t volumes, uint32_t sources)
    {
        m_volumeIds.store(volumes);
        m_sourceIds.store(sources);
    }

    // A volume of the owner with the id, listed (one reference for the caller); null when the
    // pool has no block (not set up, or out of memory): 0x96020000 reported.
    TriggerVolume* CreateVolume(uint32_t id, uint32_t ownerEntityId);
    // A source with the entry (one reference for the caller); null as above.
    TriggerSource* CreateSource(const TriggerEntry& entry);

    uint32_t GetVolumeCount() const;
    uint32_t GetSourceCount() const { return m_sources.LiveCount(); }
    // Calls f(volume) for every live volume under the list's lock.
    // A volume that f releases for good leaves the list; the one moved into its place is
    // visited next.
    template <class F>
    void ForEachVolume(F f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_volumeLock);
        size_t i = 0;
        while (i < m_volumes.size()) {
            TriggerVolume* volume = m_volumes[i];
            f(volume);
            if (i < m_volumes.size() && m_volumes[i] == volume) {
                ++i;
            }
        }
    }

private:
    friend class TriggerVolume;

    static uint32_t NextId(std::atomic<uint32_t>& counter);
    void RegisterFrameSteps();
    void UnregisterFrameSteps();
    void UpdateVolumesStep(DeltaTimer&) { UpdateVolumes(); }
    void CompareVolumesStep(DeltaTimer&) { CompareVolumes(); }
    // Called by a volume's last release.
    void Unlist(TriggerVolume* volume);

    CollisionObjectPool m_sources;
    CollisionObjectPool m_volumePool;
    mutable std::recursive_mutex m_volumeLock;
    std::vector<TriggerVolume*> m_volumes;
    std::atomic<uint32_t> m_volumeIds{0};
    std::atomic<uint32_t> m_sourceIds{0};
    bool m_stepsRegistered = false;
};

extern TriggerVolumeSystem* g_triggerVolumeSystem;
