#pragma once
// Scene controller kind 3: switches the model variant of a placed object (its entity's model
// set) between two wanted values A and B, or value 3, as its requesters' state asks. A special
// model set (kind 25) selects A once when the controller settles; a missing one is looked for
// again on every update. Complete once the model set shows the value (at once when it already
// does). The requester's option key configures it: word 1 the mode (0 and 4: A 2, B 1; 2: A and
// B from words 2 and 3; 3: A 1, B 2). Main thread only.
#include <cstdint>

#include "entity/core/ModelSetComponent.h"
#include "entity/scene/SceneController.h"
#include "entity/util/StateMachine.h"

class ModelVariantController final : public SceneController, private ModelSetListener {
public:
    // What the model set is: a normal one, a special one, or missing.
    static constexpr int32_t kNormal = 0;
    static constexpr int32_t kSpecial = 1;
    static constexpr int32_t kMissing = 2;

    explicit ModelVariantController(const SceneControllerRequest& request);
    ~ModelVariantController() override;

    void Configure(const SceneControllerRequest& request) override;
    void SetState(int32_t state) override;
    bool Evaluate() override;
    void Update(DeltaTimer& timer) override;
    bool IsComplete() override { return m_done; }
    void AllowComplete() override;
    void SetOption(bool flag) override;
    void Finish() override;

    int32_t GetMachineState() const { return m_machine.GetState(); }
    int32_t GetModelMode() const { return m_mode; }
    int32_t GetWantedValue() const { return m_wanted; }

private:
    static SimpleStateMachine::Handler Lookup(int32_t state);
    static void Handler(void* owner, int32_t event, void* argument);
    void OnVariantChanged(int32_t index, int32_t value) override;
    ModelSetComponent* FindModelSet();
    // Looks at the model set again: special, normal or missing.
    void RefreshModelMode();
    void Select(int32_t value);
    void StopListening();

    SimpleStateMachine m_machine;
    EntityHandleRef m_handle;
    ModelSetComponent* m_listeningTo = nullptr;
    int32_t m_a = 0;
    int32_t m_b = 0;
    int32_t m_mode = kMissing;
    int32_t m_wanted = 0;
    bool m_done = false;
    bool m_completeAllowed = false;
    bool m_option = false;
};
