#pragma once
// ModelComponent (type 3): an entity's render models and how they look. It keeps the entity's
// RenderModelComponent objects (registered with the entity's FadeComponent), switches named mesh
// nodes on and off, assigns materials, puts the models into a shadow caster group on request,
// drives the 25 material parameter slots through two parameter targets (the override target,
// layer 0, before the main target, layer 1) with timed slot fades, two component-wide fades
// (A on slot 5, B on slot 12) and at most two timed layers, and sets the entity's look up from
// the appearance tables. Most settings are forwarded to child model components. Made by the
// ModelComponentManager (whose second pool of 256 holds the component data); main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "entity/core/Component.h"
#include "platform/core/EasedValue.h"
#include "platform/core/Vector3.h"
#include "render/RenderParameterValue.h"

class LocatorSkeletonSource;
class ModelComponentManager;
class ModelInstance;
class ModelResource;
class RenderModelComponent;
class PartParameterAccessor;
class RenderParameterAccessor;
class ResourceRequestSet;
class SceneNode;
class ShadowCasterGroup;
class SharedMaterialRecord;
class DataTable;
class EffectComponent;
struct DataRow;
struct ModelComponentData;

class ModelComponent final : public TypedComponent<ModelComponent> {
public:
    static constexpr uint32_t kStateShownInScene = 1u << 12;
    static constexpr uint32_t kSlotCount = 25;
    static constexpr uint32_t kChildSlotCount = 5;
    static constexpr uint32_t kMaxTimedLayers = 2;

    // Bits of `flags`.
    static constexpr uint32_t kNoForwarding = 1u << 0;
    static constexpr uint32_t kFadeAOption = 1u << 1;
    static constexpr uint32_t kTargetsCreated = 1u << 2;
    static constexpr uint32_t kStampOwnerId = 1u << 3;
    static constexpr uint32_t kSetUp = 1u << 4;
    static constexpr uint32_t kShadowRequests = 0x7c0u;
    static constexpr uint32_t kShadowForbidden = (1u << 11) | (1u << 12);
    static constexpr uint32_t kVariantColumn40 = 1u << 13;
    static constexpr uint32_t kModelsLoaded = 1u << 14;

    struct ChildEntitySlot {
        uint32_t ownerId = 0;
        uint32_t childId = 0;
        uint32_t values[2] = {};
        uint8_t slot = 0;
        uint8_t flags = 0;  // bit 0: keep the child alive
    };
    struct TimedLayerRequest {
        float values[2] = {};
        float fadeIn = 0.0f;
        float hold = 0.0f;
        float fadeOut = 0.0f;
        uint32_t words[2] = {};
    };
    // Fields of a named target written by ApplyLayerParams: a float is used when it is above
    // -1.1920929e-7 (the slot-16 float unless it is infinite).
    struct LayerParams {
        float slots0to7[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        float slots21to24[4] = {-1, -1, -1, -1};
        uint8_t slot5Option = 0;
        uint8_t slot0Mode = 0;  // 0 plain, 1 kind 4 with flag false, 2 kind 4 with flag true
        float slot5Extra = 0.0f;
        uint8_t slot5ExtraPresent = 0;
        float slot16 = 0.0f;
    };
    struct SetupParameters {
        uint32_t variantKeys[2] = {};
        uint32_t appearanceKeys[2] = {};
        uint32_t colourSetId = 0;
        uint32_t shadowParameterId = 0;
        float slot20Value = 0.0f;
        bool apply = true;
    };

    ModelComponent() = default;
    ~ModelComponent() override;

    bool Initialize(const ComponentBuildContext& context) override;
    void Shutdown(Entity* entity) override;

    // Models. AddModel takes a reference; RemoveModel releases the component's.
    RenderModelComponent* AddModel(RenderModelComponent* model, RenderModelComponent* source);
    RenderModelComponent* CreateModel(const ModelResource* resource, SceneNode* parent, bool force);
    // A model the caller holds, placed under `parent` (the entity's scene node when null) and
    // added (sharing `source`'s render object when one is given); null when there is no node.
    RenderModelComponent* AddExistingModel(RenderModelComponent* model, RenderModelComponent* source, SceneNode* parent);
    // A new model of the source's resource under the source's node, added with the source.
    RenderModelComponent* CloneModel(RenderModelComponent* source, bool force);
    void RemoveModel(RenderModelComponent* model);
    // Appends the path of each model's loaded resource and of each of its loaded textures.
    void CollectResourceNames(std::vector<std::string>* names) const;
    // The locators the model's extension data lists join the entity's LocatorComponent (room
    // reserved for all of them first), each bound to `source`; nothing without either.
    void AddModelLocators(const RenderModelComponent* model, const LocatorSkeletonSource* source);
    const std::vector<RenderModelComponent*>& GetModels() const { return m_models; }
    // Every model reports its load state complete (true without models).
    bool AreModelsLoaded() const;

    // Node `name` of every model's root resource on or off (bit of the node's index in the 32-bit
    // node mask; nodes of index 32 and above have no bit and are left alone).
    void SetNodeVisible(const char* name, bool on);
    void SetMaterial(const char* name, uint32_t material);
    // One of flag bits 6 to 10; the shadow group exists while any of them is set.
    void SetShadowRequest(uint32_t bit, bool on);
    void SetShadowCaster(bool on) { SetShadowRequest(7, on); }
    // Shadow request 10 for a row whose two keys are the variant row's and whose byte 12 is set.
    void SetShadowForRow(const DataRow* row, bool on);
    ShadowCasterGroup* GetShadowGroup() const { return m_shadowGroup; }
    void AddChild(ModelComponent* child);
    void RemoveChild(ModelComponent* child);
    void SetDirection(const Vector3& direction);
    void SetOwnerId(uint32_t id);
    void SetMaterialFactorA(float x);
    void SetMaterialFactorB(float x);
    void SetShadowParameters(uint8_t first, uint8_t second);
    void AllocateChildEntitySlots();
    // The child entity id of slot 0 to 4 (0 without data or slots).
    uint32_t GetChildEntityId(uint32_t slot) const;
    ChildEntitySlot* GetChildEntitySlot(uint32_t slot);
    // The appearance set-up from data tables 482 and 503.
    void Setup(const SetupParameters& parameters);
    // Adds to `request` the paths the variant row of the keys lists in columns 10/11 (preset
    // tables) and 18/19 (kept resources) and, with `withColumn23Row`, the path in column 1 of the
    // data table 536 row its column 23 names.
    static void RequestResources(const uint32_t variantKeys[2], bool withColumn23Row, ResourceRequestSet* request);
    // Once set up: starts the effect sets the variant row lists (columns 14/15).
    void StartVariantEffectSets(EffectComponent& effects) const;

    // Parameters.
    void EnsureParameterTargets();
    // Index 1: the main target; otherwise the override target (made on demand).
    RenderParameterAccessor* GetParameterTarget(uint32_t index);
    // The named target of a part (name cut to 31 characters) and index, found or made; an empty
    // or absent name gives the target of the index. The caller gets a reference.
    RenderParameterAccessor* FindParameterTarget(const char* name, uint32_t index);
    uint32_t GetNamedTargetCount() const;
    void ApplyLayerParams(const char* name, const LayerParams& params, uint32_t index);
    // The other component's main-target slots and named-target values into this component's
    // main target and its index-1 named targets of the same names.
    void CopyParametersFrom(const ModelComponent& other);
    // Takes over the parameters of the model component of the entity this one was made for,
    // passes `value` to the child-entity slots and turns to `direction`.
    void InheritFromEntity(const Vector3& direction, uint32_t value);
    // The entity this one was made from or for (from the creation info).
    uint32_t GetSourceEntityId() const { return m_sourceEntityId; }
    void SetSourceEntityId(uint32_t id) { m_sourceEntityId = id; }
    // Colours from the rows of data tables 512, 513 and 516 into the shared material record; an
    // id of 0 or a missing row leaves its colours alone.
    void SetColourRows(uint32_t row512, uint32_t row513, uint32_t row516);
    void SetParameter(uint32_t slot, const RenderParameterValue& value, float fadeTime, int32_t curve,
                      uint32_t targetIndex, bool release);
    void SetParameterNow(uint32_t slot, const RenderParameterValue& value, uint32_t targetIndex);
    // The effective value of a slot as the shared material record holds it.
    RenderParameterValue GetEffectiveValue(uint32_t slot) const;
    void StartFade(float durationA, int32_t curveA, float delay, float durationB, float endB, int32_t curveB);
    void SetFadeAValue(float value, uint8_t option);
    void SetSlot5Value(float value, uint8_t option);
    void SetSlot20Value(float value);
    // A plain value into a slot of the main target (forwarded to the children).
    void SetMainSlot(uint32_t slot, float value);
    void SetSlot3(float value) { SetMainSlot(3, value); }
    // Slot 8 plain in the target of the index (forwarded).
    void SetSlot8Float(float value, uint32_t targetIndex);
    // Slot 2 of the main target as a pair (kind 2); not forwarded.
    void SetSlot2Pair(float first, float second);
    // The five values of the shared material record (forwarded).
    void SetMaterialRecordValues(const float values[5]);
    // Slot 8 as a packed record (kind 3) in the target of the index; a running slot-8 fade ends.
    void SetSlot8Value(const RenderParameterValue& packed, uint32_t targetIndex);
    // Applies a model-parameter row (data table 321) at once: the channels its columns give, in
    // the named part (column 1's text; the main target when it has none).
    void ApplyParameterRow(const DataRow& row, const DataTable& table);
    void ResetOverrides();
    // False (nothing added here) while two timed layers run; children receive the request
    // either way.
    bool AddTimedLayer(const TimedLayerRequest& request);
    uint32_t GetTimedLayerCount() const;
    // Per-frame step; true while a fade, delay or timed layer still runs.
    bool Update(float seconds);
    bool HasRunningWork() const;

    ModelComponentData* GetData() const { return m_data; }
    ModelComponent* GetParent() const { return m_parent; }
    void SetManager(ModelComponentManager* manager) { m_manager = manager; }

    // Hands each model instance to the render scene again / takes it out.
    void RegisterInstances() { m_instancesRegistered = true; }
    void WithdrawInstances() { m_instancesRegistered = false; }
    bool AreInstancesRegistered() const { return m_instancesRegistered; }

    uint32_t stateBits = 0;
    uint32_t flags = 0;
    uint32_t ownerId = 0;

    // Substitute instances that model-set nodes show in place of a model instance: a new
    // instance of the same model (null when none can be made), given back with
    // ReturnSubstitute; HandMaterialState gives one instance's bone name mapping and material
    // parameters to another.
    ModelInstance* MakeSubstitute(const ModelInstance& of);
    void ReturnSubstitute(ModelInstance* substitute);
    static void HandMaterialState(const ModelInstance& from, ModelInstance* to);
    uint32_t GetSubstituteCount() const { return m_substitutes; }

private:
    uint32_t m_substitutes = 0;
    template <class F>
    void ForwardToChildren(F&& f)
    {
        if ((flags & kNoForwarding) == 0) {
            for (ModelComponent* child : m_children) {
                f(*child);
            }
        }
    }
    uint32_t OwnerIdForModel() const;
    RenderModelComponent* MakeModel(const ModelResource* resource, SceneNode* parent, bool force,
                                    RenderModelComponent* source);
    void CreateShadowGroup();
    void DropShadowGroup();
    void AddToShadowGroup(ShadowCasterGroup* group);
    void RemoveFromShadowGroup(ShadowCasterGroup* group);
    void CancelSlotFade(uint32_t slot);
    void LeaveUpdateListIfIdle();
    void JoinUpdateList();
    void ApplyAppearanceRows(const DataRow* variant, const DataRow* appearance);
    void ApplySetupTables(const SetupParameters& parameters, const DataRow* appearance);
    void LoadVariantEffects(const DataRow* variant);
    void ReleaseNamedTargets(int32_t index);

    std::vector<RenderModelComponent*> m_models;
    ModelComponent* m_parent = nullptr;
    std::vector<ModelComponent*> m_children;
    ShadowCasterGroup* m_shadowGroup = nullptr;
    ModelComponentData* m_data = nullptr;
    ModelComponentManager* m_manager = nullptr;
    uint32_t m_sourceEntityId = 0;
    bool m_instancesRegistered = true;
};
