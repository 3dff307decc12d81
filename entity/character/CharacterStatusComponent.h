#pragma once
// CharacterStatusComponent (component type 36): the rows that describe a character built from a
// character row (definition row of data table 26, status row of table 345, mode row of table
// 223), its character kind (7 and 8 are dependent bodies), its engagement mode, which overrides
// the engage radii and view angle of its combat component, positions and spawn records kept for
// other systems, and a named resource. It takes part in the character's states as a handler of
// priority 100. Made by its manager's pool; main thread.
#include <cstdint>
#include <memory>

#include "entity/core/CharacterStateComponent.h"
#include "entity/core/Component.h"
#include "platform/scene/WorldPosition.h"

class CharacterModeListener;
class Resource;
struct DataRow;

// A spawn record other systems keep with the character.
struct CharacterSpawnRecord {
    uint8_t block32[32] = {};
    uint8_t block16[16] = {};
    uint64_t value = 0;
};

class CharacterStatusComponent final : public TypedComponent<CharacterStatusComponent> {
public:
    static constexpr uint32_t kHandlerPriority = 100;
    static constexpr uint32_t kFollowerHandlerKind = 2;

    CharacterStatusComponent() = default;
    ~CharacterStatusComponent() override;
    CharacterStatusComponent(const CharacterStatusComponent&) = delete;
    CharacterStatusComponent& operator=(const CharacterStatusComponent&) = delete;

    // Only for character-row entities: keeps the definition row and its kinds, finds the named
    // resource and joins the character's state handlers.
    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    // The definition row's default mode (quietly) and, when asked for, the fade-in.
    void ApplyDefinitionRow(const DataRow* row);
    // Index -1: the definition row's own values; 0 or more: the index-th mode of the definition
    // row's mode list. Nothing when the index is the current one or is not listed.
    void SetMode(int32_t index, bool quiet);
    // The mode of that row id; false when the definition row does not list it.
    bool SetModeById(uint32_t modeRowId);
    void SetStatusRow(uint32_t id);
    // The definition row's value at byte 184, else the character model row's at byte 140.
    uint32_t GetModelValue() const;
    bool IsDefinitionFlagSet() const;
    // Dependent bodies only (character kinds 7 and 8): shown, the model's instances go back to
    // the render scene and its state bit 12 is set; hidden, the bit clears and they are taken out.
    void SetDependentBodyShown(bool shown);
    bool GetStoredPosition(WorldPosition* out) const;
    void SetStoredPosition(const WorldPosition& position);
    bool GetSpawnRecord(uint32_t index, CharacterSpawnRecord* out) const;
    // Registers the one mode listener (null removes it).
    void SetModeListener(CharacterModeListener* listener);

    bool IsLeaving() const { return characterKind == 7 || characterKind == 8; }
    int32_t GetModeIndex() const { return m_modeIndex; }
    uint32_t GetDefinitionId() const { return m_definitionId; }
    const DataRow* GetDefinitionRow() const { return m_definitionRow; }
    const DataRow* GetModeRow() const { return m_modeRow; }
    const DataRow* GetStatusRow() const { return m_statusRow; }
    uint32_t GetHandlerKind() const { return m_handlerKind; }
    Resource* GetNamedResource() const { return m_namedResource; }
    const CharacterStateHandler& GetHandler() const { return m_handler; }
    const CharacterStateHandler* GetExtraHandler() const { return m_extraHandler.get(); }

    uint32_t characterKind = 0;
    uint8_t flagReadByOthers = 0;
    uint8_t fadeInOnActivation = 1;
    CharacterSpawnRecord spawnRecords[2];

private:
    CharacterStateHandler m_handler{kHandlerPriority};
    std::unique_ptr<CharacterStateHandler> m_extraHandler;
    const DataRow* m_definitionRow = nullptr;
    const DataRow* m_modeRow = nullptr;
    const DataRow* m_statusRow = nullptr;
    CharacterModeListener* m_modeListener = nullptr;
    WorldPosition m_storedPosition;
    uint8_t m_positionValid = 0;
    int32_t m_modeIndex = -1;
    uint32_t m_definitionId = 0;
    uint32_t m_handlerKind = 0;
    Resource* m_namedResource = nullptr;
};
