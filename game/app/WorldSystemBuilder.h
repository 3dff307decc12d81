#pragma once
// WorldSystemBuilder: the game's creation table and the builder over it. It creates the world
// objects in their fixed order (the movie player list, the resource kinds of the map and world
// files, the UI start-up object, then the 106 world systems of rows 4 to 109), each allocated
// as a world object and stored in its global, and hands every world system to the GameLoop for
// its start-up passes. Its Initialize pass runs in creation order and stops at the first false;
// the three teardown passes run in the reverse order, so a system may use any system of an
// earlier row in its Shutdown, PostShutdown and destructor.
//
// Any failure stops the build at once: what was created stays alive in its global, the rest
// stays null. A second build fails at the UI start-up row, whose global is already set.
// One builder per application, used on the main thread only.
#include <cstdint>

#include "game/loop/WorldObjectBuilder.h"
#include "game/app/AddOnContentManager.h"

class GameLoop;
class WorldSystem;

// One row of the creation table.
struct WorldObjectRow {
    uint32_t row;
    const char* name;
    bool (*create)();                 // false when the global is set already or the allocation fails
    WorldSystem* (*get)();            // the object in its global, or null
    void (*destroy)(uint32_t flags);  // the deleting destructor of the object in its global
};

// Sees every creation and every call of a pass, in the order they happen (tests, diagnostics).
class WorldBuildObserver {
public:
    enum class Event : uint8_t { kCreate, kInitialize, kShutdown, kPostShutdown, kDestroy };
    virtual ~WorldBuildObserver() = default;
    virtual void OnWorldEvent(Event event, uint32_t row, const char* name) = 0;
};

class WorldSystemBuilder final : public WorldObjectBuilder {
public:
    static constexpr uint32_t kFirstSystemRow = 4;
    static constexpr uint32_t kLastRow = 109;
    static constexpr uint32_t kResourceKindCount = 11;

    // Rows 4 to 109 in creation order.
    static const WorldObjectRow* SystemRows();
    static uint32_t SystemRowCount();
    // The extensions registered with the resource manager, in registration order.
    static const char* const* ResourceKindExtensions();

    explicit WorldSystemBuilder(WorldBuildObserver* observer = nullptr) : m_observer(observer) {}

    // The platform facts handed to the add-on content manager when it is created.
    void SetAddOnPlatformState(const AddOnPlatformState& state) { m_platformState = state; }

    // Row 1 when it does not exist (its allocation failure is not fatal), the resource kinds,
    // then row 2; false when the UI start-up object exists already or cannot be made.
    bool CreateFrontObjects() override;
    bool CreateWorldSystems(GameLoop& loop) override;
    bool RunInitializePass() override;
    // Starts the UI runtime; false when it does not start.
    bool FinishStartUp() override;
    void RunShutdownPass() override;
    void RunPostShutdownPass() override;
    void RunDestroyPass() override;
    void DestroyFrontObjects() override;
    // Hand the start-up's data steps to the add-on content manager.
    void OnDataTablesLoaded() override;
    void OnDataTablesReady() override;

    // Registers the eleven kinds with the resource manager when it exists. Each result is
    // ignored: a kind that exists already is refused and reported by the manager.
    static void RegisterResourceKinds();

private:
    // Installs the memory manager's third shared heap as the world objects' interface.
    void UseSharedAllocator();
    void Notify(WorldBuildObserver::Event event, const WorldObjectRow& row) const;

    WorldBuildObserver* m_observer;
    AddOnPlatformState m_platformState;
    bool m_installedSharedAllocator = false;
};
