#pragma once
// ActionSourceComponent (type 34): holds the one action source of an entity (owned). Setting a
// source replaces and destroys the previous one and makes the new one the current and fallback
// source of the entity's action requests; shutdown takes it back from them and destroys it.
// Main thread.
#include "entity/core/Component.h"

class ActionSource;

class ActionSourceComponent final : public TypedComponent<ActionSourceComponent> {
public:
    TORVALE_DECLARE_RUNTIME_TYPE();

    ActionSourceComponent() = default;
    ~ActionSourceComponent() override;
    ActionSourceComponent(const ActionSourceComponent&) = delete;
    ActionSourceComponent& operator=(const ActionSourceComponent&) = delete;

    // Takes ownership of the source (null only drops the previous one).
    void SetSource(ActionSource* source);
    ActionSource* GetSource() const { return m_source; }
    void Shutdown(Entity* entity) override;

private:
    ActionSource* m_source = nullptr;
};
