#pragma once
// ClipEffectPlayer: embedded in every effect clip of the character and event timelines to
// spawn, parameterise, keep and end one visual effect for the clip's owner character or at a
// placement. It holds at most one instance (one reference); bit 37 of an instance marks it as
// held by a clip and is cleared whenever the clip lets go.
//
// The clip's effect parameter block comes from timeline data: every offset and count in it is
// checked against the block's size before it is read. How an instance is made for each spawn
// mode belongs to the owner's effect and character components and the effect manager, reached
// through the installed ClipEffectHost. Main thread (the timeline's).
#include <cstdint>

#include "platform/core/Vector3.h"

class EffectInstance;

// What a spawn asks for (given by the clip).
struct ClipSpawnDescription {
    static constexpr uint32_t kModeEntityEffect = 0;
    static constexpr uint32_t kModeCharacter = 1;
    static constexpr uint32_t kModePlaced = 2;
    static constexpr uint32_t kModeOwnPlacement = 3;

    void* targetProvider = nullptr;
    const uint32_t* disabledGroups = nullptr;
    uint32_t disabledGroupCount = 0;
    uint32_t mode = 0;
    uint32_t startArgument = 0;
    float lifetime = 0.0f;  // infinity: the resource's own
    uint32_t values[2] = {};
    uint8_t applyLifetime = 0;
    uint8_t setFlag8 = 0;
    uint8_t markAlternative = 0;  // bit 20 instead of bit 37
    uint8_t placement[32] = {};
    float localPosition[3] = {};
    float scale = 1.0f;
};

// What the player hands the host with a spawn.
struct ClipSpawnRequest {
    const ClipSpawnDescription* description = nullptr;
    const char* resourcePath = "";
    const char* effectName = "";
    float spawnValue = 0.0f;
    uint32_t ownerId = 0;
    uint8_t entityByte = 0;
};

class ClipEffectHost {
public:
    virtual ~ClipEffectHost() = default;
    // A new instance (one reference for the caller) for the request's mode, or null (missing
    // owner, component or resource). The host places it as the mode asks.
    virtual EffectInstance* CreateInstance(const ClipSpawnRequest& request) = 0;
    virtual void BindTargetProvider(EffectInstance& instance, void* provider, uint32_t index) = 0;
    // The owner's weapon holder or active battle action keeps it busy.
    virtual bool IsOwnerBusy(uint32_t ownerId) = 0;
};

class ClipEffectPlayer {
public:
    // Block layout.
    static constexpr uint32_t kHeaderSize = 48;
    static constexpr uint32_t kParameterEntrySize = 88;
    static constexpr uint32_t kExtraSettingSize = 28;
    static constexpr uint32_t kBindProviderBit = 1;
    static constexpr uint32_t kBusyGroupBit = 4;
    static constexpr uint32_t kFollowKind = 3;
    static constexpr uint32_t kColourTargetBase = 1000;

    ClipEffectPlayer() = default;
    ~ClipEffectPlayer();
    ClipEffectPlayer(const ClipEffectPlayer&) = delete;
    ClipEffectPlayer& operator=(const ClipEffectPlayer&) = delete;

    static void SetHost(ClipEffectHost* host);

    // The clip's effect parameter block and its size in bytes. A block whose header does not
    // fit, or whose entries or texts lie outside it, spawns nothing.
    void SetEffectData(const uint8_t* block, uint32_t size);
    void SetOwner(uint32_t ownerId, uint8_t entityByte)
    {
        m_ownerId = ownerId;
        m_entityByte = entityByte;
    }
    void SetKeepBit0(bool keep) { m_keepBit0 = keep ? 1 : 0; }
    void SetSpawnValue(float value) { m_spawnValue = value; }

    // A new instance (one reference for the caller), or null.
    EffectInstance* Spawn(const ClipSpawnDescription& description);
    // Stops the current instance and holds a new one.
    void Restart(const ClipSpawnDescription& description);
    // Spawns and lets go at once: the effect manager keeps it until it ends.
    EffectInstance* SpawnDetached(const ClipSpawnDescription& description);
    void Stop();
    void Adopt(EffectInstance* instance);
    // The clip ends with the time value its timeline hands to clip ends.
    void End(float timeValue, bool force);

    EffectInstance* Current() const { return m_current; }
    // The block's fields as read (0 for a block that was refused).
    bool HasValidData() const { return m_valid; }

private:
    uint32_t Word(uint32_t index) const;
    uint8_t Byte(uint32_t offset) const;
    // The text at `base` + offset, when it ends inside the block; "" otherwise.
    const char* Text(uint32_t base, uint32_t offset) const;
    void ApplyParameters(EffectInstance& instance) const;
    void ApplyExtraSettings(EffectInstance& instance) const;
    void SwitchOffGroup(uint32_t byteOffset);
    void ReleaseCurrent();

    const uint8_t* m_block = nullptr;
    uint32_t m_size = 0;
    bool m_valid = false;
    EffectInstance* m_current = nullptr;
    uint32_t m_ownerId = 0;
    uint8_t m_entityByte = 0;
    uint8_t m_keepBit0 = 1;
    float m_spawnValue = 0.0f;
};

// A colour byte (0 to 255) in gamma 2.2 as a linear value 0 to 1.
float UnpackColorGamma22(uint8_t value);
