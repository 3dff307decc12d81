#pragma once
// GraphicsParameterManager: graphics and environment parameters blended per view. One instance,
// created by the world-system builder and reached through g_graphicsParameterManager from then
// until the builder's destroy pass; its world-system operations do nothing yet. Main thread only.
#include <cstdint>

#include "game/world/WorldObject.h"
#include "render/GraphicsParameterBlender.h"
#include "render/RenderObjectHolder.h"
#include "render/RenderModelComponent.h"

class ModelInstance;
class ModelRenderItem;
class ModelResource;
class Resource;
class SceneNode;
struct Vector3;

// The parameter state of one render view; flag 0x1000 follows the terrain conditions.
struct ViewParameterState {
    uint32_t flags = 0;
};

class GraphicsParameterManager : public WorldObject<GraphicsParameterManager> {
public:
    // Graphics options by the number of their preset column (2 to 17).
    static constexpr uint32_t kOptionCount = 18;
    static constexpr uint32_t kUpscalerSettingCount = 5;

    struct Override {
        bool present = false;
        int32_t value = 0;
    };

    GraphicsParameterManager() = default;
    ~GraphicsParameterManager() override;

    // Option values as the settings apply them; an option out of range is ignored.
    void SetOption(uint32_t option, int32_t value)
    {
        if (option < kOptionCount) {
            m_options[option] = value;
        }
    }
    int32_t GetOption(uint32_t option) const { return option < kOptionCount ? m_options[option] : 0; }
    void SetUpscalerSetting(uint32_t setting, int32_t value)
    {
        if (setting < kUpscalerSettingCount) {
            m_upscaler[setting] = value;
        }
    }
    int32_t GetUpscalerSetting(uint32_t setting) const
    {
        return setting < kUpscalerSettingCount ? m_upscaler[setting] : 0;
    }

    // Situation overrides: a present flag and a value per option, and a mask bit per option.
    void SetOverride(uint32_t option, bool present, int32_t value);
    const Override& GetOverride(uint32_t option) const { return m_overrides[option < kOptionCount ? option : 0]; }
    uint32_t GetOverrideMask() const { return m_overrideMask; }
    void SetFrameRateOverride(bool present, uint32_t numerator, uint32_t denominator)
    {
        m_frameRateOverride = {present, numerator, denominator};
    }
    bool GetFrameRateOverride(uint32_t* numerator, uint32_t* denominator) const;

    // The graphics card class (1 to 7) of the device.
    uint32_t GetGraphicsCardClass() const { return m_cardClass; }
    void SetGraphicsCardClass(uint32_t cardClass) { m_cardClass = cardClass; }
    // The frame delta limit in frames per second (1: a delta of up to one second).
    uint32_t GetFrameDeltaLimit() const { return m_frameDeltaLimit; }
    GraphicsParameterBlender& GetBlender() { return m_blender; }
    void SetFrameDeltaLimit(uint32_t framesPerSecond) { m_frameDeltaLimit = framesPerSecond; }

    // Model pool: a model of the resource for the entity sub-kind under the parent node (one
    // reference for the caller); null when the pool is exhausted (0x96020000 reported) or the
    // set-up fails (a missing or unloaded resource, no render object).
    RenderModelComponent* CreateModel(uint8_t subKind, const ModelResource* resource, bool attachToSkeleton,
                                      SceneNode* parent);
    RenderModelPool& GetModelPool() { return m_modelPool; }
    // Attached-model pool (the models of attached render model components).
    AttachedRenderModel* AllocateAttachedModel() { return m_attachedModelPool.AllocateAttachedModel(); }
    RenderModelPool& GetAttachedModelPool() { return m_attachedModelPool; }

    // Render-object holders of 120, 96 and 32 bytes: taken (null and 0x96020000 reported when
    // the size has none left or is not one of the three) and given back.
    void* TakeRenderObjectHolder(uint32_t size);
    void GiveBackRenderObjectHolder(uint32_t size, void* holder);
    uint32_t GetHolderCount(uint32_t size) const;
    void SetHolderCapacity(uint32_t size, uint32_t capacity);
    // The same pools as typed holders: null (0x96020000 reported) when the pool has none left.
    // Giving a holder back releases its render object and its own scene node.
    RenderObjectHolder* TakeHolder(RenderObjectHolder::Pool pool);
    void GiveBackHolder(RenderObjectHolder* holder);
    // Set-ups of a taken holder: its render object (and, while a scene-node pool exists, an own
    // scene node to hang it by). False, with the holder left as it was, when the resource is not
    // loaded or the render object cannot be made. From a resource: kind 31, render flag 0 =
    // `flag`; of a kind; a light placed at a point or turned to a direction.
    bool SetUpFromResource(RenderObjectHolder& holder, const Resource* resource, uint8_t subKind, bool flag);
    bool SetUpKind(RenderObjectHolder& holder, uint32_t kind, uint8_t subKind);
    bool SetUpLight(RenderObjectHolder& holder, const Vector3& value, bool isDirection);
    // A render-node item's renderer object for the world (render flag 0 = `flag`); no own node.
    bool SetUpNodeItem(RenderObjectHolder& holder, uint8_t worldIndex, bool flag);
    // The spline-rope object between the holder's own nodes A and B (B may be missing: a hanging
    // rope) with the rope data and three parameters; false without node A or data.
    bool SetUpRope(RenderObjectHolder& holder, uint8_t worldIndex, const void* ropeData, const float parameters[3]);
    // Give-backs of the render-node list's items and of ropes.
    void DestroyRenderNodeItem(RenderObjectHolder* item) { GiveBackHolder(item); }
    void DestroyRope(RenderObjectHolder* rope) { GiveBackHolder(rope); }
    // A model render item for the instance (one reference for the caller): its render object
    // of the model, and a render part hung on `node`, or on an own scene node when null, with
    // a shadow part; null without an instance or when the render object cannot be made.
    ModelRenderItem* CreateModelRenderItem(uint8_t worldIndex, ModelInstance* model, SceneNode* node, bool flag);

    // Lighting at a point of a world, for the scene node there: the four sample values are
    // written to `outSample` and the handle of the world's lighting record returned (0: the
    // world index is outside the table and the sample is the default). The record holds the
    // world's ambient value (SetWorldLighting; white until set) until environment lighting is
    // evaluated per point. Any thread; the records change only between frames.
    static constexpr uint32_t kLightingWorlds = 256;
    uint64_t SampleLighting(uint32_t worldIndex, const Vector3& point, const SceneNode* node, float outSample[4]) const;
    void SetWorldLighting(uint32_t worldIndex, const float sample[4]);

    // Parameter entries of the render views: each view id added gets the next entry index; the
    // current view is the one whose parameters the per-view setters address.
    static constexpr uint32_t kViewEntries = 16;
    // The view's entry index (a view added twice keeps its first); -1 when the table is full.
    int32_t AddViewParameters(uint32_t viewId);
    // -1 when the view has no entry.
    int32_t FindViewEntry(uint32_t viewId) const;
    void SetCurrentViewId(uint32_t viewId) { m_currentViewId = viewId; }
    uint32_t GetCurrentViewId() const { return m_currentViewId; }
    // The parameter state of the view; null when the view has no entry.
    ViewParameterState* FindViewParameters(uint32_t viewId)
    {
        const int32_t entry = FindViewEntry(viewId);
        return entry >= 0 ? &m_viewStates[entry] : nullptr;
    }

private:
    struct FrameRateOverride {
        bool present = false;
        uint32_t numerator = 0;
        uint32_t denominator = 0;
    };

    int32_t m_options[kOptionCount] = {};
    int32_t m_upscaler[kUpscalerSettingCount] = {};
    Override m_overrides[kOptionCount];
    uint32_t m_overrideMask = 0;
    FrameRateOverride m_frameRateOverride;
    uint32_t m_cardClass = 7;
    uint32_t m_frameDeltaLimit = 15;
    GraphicsParameterBlender m_blender;
    RenderModelPool m_modelPool{4096};
    RenderModelPool m_attachedModelPool{1024};
    struct HolderPool {
        uint32_t size;
        uint32_t capacity;
        uint32_t taken;
    };
    HolderPool m_holders[5] = {{120, 2048, 0}, {96, 2048, 0}, {32, 4096, 0}, {48, 2048, 0}, {160, 512, 0}};
    HolderPool* FindHolderPool(uint32_t size);
    float m_worldLighting[kLightingWorlds][4] = {};
    bool m_worldLightingSet[kLightingWorlds] = {};
    uint32_t m_viewIds[kViewEntries] = {};
    uint32_t m_viewEntryCount = 0;
    uint32_t m_currentViewId = 0;
    ViewParameterState m_viewStates[kViewEntries];
};

// The frame-rate pair of a row of the frame-rate table (1212): words 2 and 3; 0, 0 for a missing
// row.
void GetFrameRateOverride(uint32_t row, uint32_t* numerator, uint32_t* denominator);

extern GraphicsParameterManager* g_graphicsParameterManager;
