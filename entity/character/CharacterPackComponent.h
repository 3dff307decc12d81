#pragma once
// CharacterPackComponent (component type 1): keeps a spawned character's pack file
// ("chara/c%04u/pack/c%04u.pac", the character's own files) loaded while the character lives.
// Its manager adds the pack to the files the entity waits for; once the entity is built the
// component holds a reference to the loaded pack. Made by its manager's pool; main thread.
#include <cstdint>

#include "entity/core/Component.h"
#include "entity/core/OriginRows.h"

class Resource;
struct EntityCreateInfo;

class CharacterPackComponent final : public TypedComponent<CharacterPackComponent> {
public:
    static constexpr uint32_t kPathSize = 256;

    CharacterPackComponent() = default;
    ~CharacterPackComponent() override { ReleaseReferences(); }
    CharacterPackComponent(const CharacterPackComponent&) = delete;
    CharacterPackComponent& operator=(const CharacterPackComponent&) = delete;

    // Holds the pack of the entity's model when it is loaded; true in every case.
    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override { (void)entity, ReleaseReferences(); }

    Resource* GetPack() const { return m_pack; }

private:
    void ReleaseReferences();

    Resource* m_pack = nullptr;
    Resource* m_second = nullptr;
};

// The character id the entity's rows name (the base row, then the alternative row, then each
// present override row, the last present one winning); 0 for none.
uint32_t ResolvePackCharacterId(const OriginRows& rows);
// The model of the entity's rows, chosen in the same order.
CharacterModelRef ResolvePackModel(const OriginRows& rows);
// Writes the pack path of the model into the 256-byte buffer; false (nothing written) unless the
// variant row has a key, the model row names a model-number row of data table 103 and that row
// exists.
bool BuildPackPath(const CharacterModelRef& model, char* buffer);
