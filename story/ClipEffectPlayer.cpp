#include "story/ClipEffectPlayer.h"

#include <cmath>
#include <cstring>

#include "vfx/EffectInstance.h"

namespace {

ClipEffectHost* g_clipEffectHost = nullptr;

// Header words and bytes of the effect parameter block.
constexpr uint32_t kParameterOffsetWord = 0;
constexpr uint32_t kParameterCountWord = 1;
constexpr uint32_t kExtraOffsetWord = 2;
constexpr uint32_t kExtraCountWord = 3;
constexpr uint32_t kPathOffsetWord = 5;
constexpr uint32_t kNameOffsetWord = 7;
constexpr uint32_t kFlagsWord = 8;
constexpr uint32_t kSeedWord = 10;
constexpr uint32_t kPathBase = 16;
constexpr uint32_t kNameBase = 24;
constexpr uint32_t kEndGroupByte = 36;
constexpr uint32_t kHeldGroupByte = 37;
constexpr uint32_t kBusyGroupByte = 38;
constexpr uint32_t kStopOutrightByte = 44;
constexpr float kPositiveTime = 1.1920929e-7f;

template <class T>
T ReadClipField(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// True when `count` entries of `size` bytes from `offset` lie inside `total` bytes.
bool ClipRangeFits(uint64_t offset, uint64_t count, uint64_t size, uint64_t total)
{
    return offset <= total && count <= (total - offset) / size;
}

}  // namespace

float UnpackColorGamma22(uint8_t value)
{
    return std::pow(static_cast<float>(value) / 255.0f, 2.2f);
}

void ClipEffectPlayer::SetHost(ClipEffectHost* host)
{
    g_clipEffectHost = host;
}

ClipEffectPlayer::~ClipEffectPlayer()
{
    ReleaseCurrent();
}

void ClipEffectPlayer::SetEffectData(const uint8_t* block, uint32_t size)
{
    m_block = block;
    m_size = size;
    m_valid = false;
    if (block == nullptr || size < kHeaderSize)
        return;
    const uint64_t parameterOffset = Word(kParameterOffsetWord);
    const uint64_t extraOffset = uint64_t{8} + Word(kExtraOffsetWord);
    if (!ClipRangeFits(parameterOffset, Word(kParameterCountWord), kParameterEntrySize, size) ||
        !ClipRangeFits(extraOffset, Word(kExtraCountWord), kExtraSettingSize, size))
        return;
    m_valid = true;
}

uint32_t ClipEffectPlayer::Word(uint32_t index) const
{
    return ReadClipField<uint32_t>(m_block + index * 4u);
}

uint8_t ClipEffectPlayer::Byte(uint32_t offset) const
{
    return m_block[offset];
}

const char* ClipEffectPlayer::Text(uint32_t base, uint32_t offset) const
{
    const uint64_t start = uint64_t{base} + offset;
    if (start >= m_size)
        return "";
    const void* end = std::memchr(m_block + start, 0, m_size - start);
    return end != nullptr ? reinterpret_cast<const char*>(m_block + start) : "";
}

void ClipEffectPlayer::ApplyParameters(EffectInstance& instance) const
{
    const uint32_t count = Word(kParameterCountWord);
    instance.ReserveParameters(count);
    const uint8_t* entries = m_block + Word(kParameterOffsetWord);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries + i * kParameterEntrySize;
        if (ReadClipField<int32_t>(entry) == 0)
            continue;
        EffectInstance::Parameter parameter{};
        parameter.kind = ReadClipField<uint32_t>(entry + 4);
        parameter.id = ReadClipField<uint32_t>(entry + 8);
        if (parameter.id == 0)
            parameter.id = ReadClipField<uint32_t>(entry + 12);
        for (int c = 0; c < 3; ++c) {
            parameter.vector[c] = ReadClipField<double>(entry + 16 + 8 * c);
            parameter.values[c] = ReadClipField<float>(entry + 40 + 4 * c);
        }
        parameter.trailing = ReadClipField<uint32_t>(entry + 52);
        instance.SetParameter(parameter);
    }
}

void ClipEffectPlayer::ApplyExtraSettings(EffectInstance& instance) const
{
    const uint32_t count = Word(kExtraCountWord);
    const uint8_t* settings = m_block + 8 + Word(kExtraOffsetWord);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* setting = settings + i * kExtraSettingSize;
        const uint32_t index = ReadClipField<uint32_t>(setting) + kColourTargetBase;
        const uint32_t kind = ReadClipField<uint32_t>(setting + 8);
        if (kind == 1 && ReadClipField<int32_t>(setting + 4) != 0) {
            const float rgba[4] = {UnpackColorGamma22(setting[16]), UnpackColorGamma22(setting[17]),
                                   UnpackColorGamma22(setting[18]), UnpackColorGamma22(setting[19])};
            instance.SetColourTarget(index, rgba);
        } else if (kind == 4) {
            instance.SetFloatTarget(index, ReadClipField<float>(setting + 12));
        }
        // A colour setting without a colour samples the ground under a placed instance; the
        // ground's colours belong to the surface data, which placed instances do not reach yet.
    }
}

EffectInstance* ClipEffectPlayer::Spawn(const ClipSpawnDescription& description)
{
    if (!m_valid || g_clipEffectHost == nullptr || description.mode > ClipSpawnDescription::kModeOwnPlacement)
        return nullptr;
    if (description.mode == ClipSpawnDescription::kModeCharacter && Word(kParameterCountWord) == 0)
        return nullptr;
    ClipSpawnRequest request;
    request.description = &description;
    request.resourcePath = Text(kPathBase, Word(kPathOffsetWord));
    request.effectName = Text(kNameBase, Word(kNameOffsetWord));
    request.spawnValue = m_spawnValue;
    request.ownerId = m_ownerId;
    request.entityByte = m_entityByte;
    EffectInstance* instance = g_clipEffectHost->CreateInstance(request);
    if (instance == nullptr)
        return nullptr;
    if (description.mode == ClipSpawnDescription::kModeCharacter) {
        instance->flags |= EffectInstance::kSurfaceEffect;
    } else {
        instance->DisableGroups(description.disabledGroups, description.disabledGroups != nullptr ? description.disabledGroupCount : 0);
        if (description.mode == ClipSpawnDescription::kModeOwnPlacement)
            instance->flags |= EffectInstance::kOwnPlacement;
    }
    ApplyParameters(*instance);
    if (instance->HasTargetSlots() && (instance->flags & EffectInstance::kDetached) == 0 &&
        instance->GetFollowedEntity() == 0)
        instance->SetFollowEntity(m_ownerId, kFollowKind);
    if (m_keepBit0 == 0)
        instance->secondFlags &= ~EffectInstance::kSecondKeep;
    if ((Word(kFlagsWord) & kBindProviderBit) != 0 && description.targetProvider != nullptr)
        g_clipEffectHost->BindTargetProvider(*instance, description.targetProvider, Byte(kHeldGroupByte));
    ApplyExtraSettings(*instance);
    instance->SetRandomSeed(Word(kSeedWord));
    if (description.values[0] != 0)
        instance->SetValues(description.values[0], description.values[1]);
    if (description.applyLifetime != 0)
        instance->SetLifetimeOverride(description.lifetime);
    if (description.setFlag8 != 0)
        instance->flags |= EffectInstance::kFlag8;
    instance->flags |= description.markAlternative != 0 ? EffectInstance::kMarkedAlternative : EffectInstance::kHeldByClip;
    instance->Start(description.startArgument);
    return instance;
}

void ClipEffectPlayer::ReleaseCurrent()
{
    if (m_current == nullptr)
        return;
    m_current->flags &= ~EffectInstance::kHeldByClip;
    m_current->Release();
    m_current = nullptr;
}

void ClipEffectPlayer::Stop()
{
    if (m_current == nullptr)
        return;
    m_current->flags &= ~EffectInstance::kHeldByClip;
    m_current->Stop();
    ReleaseCurrent();
}

void ClipEffectPlayer::Restart(const ClipSpawnDescription& description)
{
    Stop();
    m_current = Spawn(description);
}

EffectInstance* ClipEffectPlayer::SpawnDetached(const ClipSpawnDescription& description)
{
    EffectInstance* instance = Spawn(description);
    if (instance != nullptr) {
        instance->flags &= ~EffectInstance::kHeldByClip;
        instance->Release();
    }
    return instance;
}

void ClipEffectPlayer::Adopt(EffectInstance* instance)
{
    if (instance != nullptr)
        instance->AddRef();
    ReleaseCurrent();
    m_current = instance;
}

void ClipEffectPlayer::SwitchOffGroup(uint32_t byteOffset)
{
    const uint32_t group = Byte(byteOffset);
    m_current->DisableGroups(&group, 1);
}

void ClipEffectPlayer::End(float timeValue, bool force)
{
    if (m_current == nullptr)
        return;
    if (!m_valid) {
        m_current->Stop();
    } else if (timeValue > kPositiveTime) {
        if (Byte(kStopOutrightByte) != 0 || force)
            m_current->Stop();
        else
            SwitchOffGroup(kEndGroupByte);
    } else {
        const uint32_t flags = Word(kFlagsWord);
        if ((flags & kBusyGroupBit) != 0 && g_clipEffectHost != nullptr && g_clipEffectHost->IsOwnerBusy(m_ownerId))
            SwitchOffGroup(kBusyGroupByte);
        else if ((flags & kBindProviderBit) != 0)
            SwitchOffGroup(kHeldGroupByte);
        else
            m_current->Stop();
    }
    ReleaseCurrent();
}
