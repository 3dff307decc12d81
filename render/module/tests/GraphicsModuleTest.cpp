#include "render/module/GraphicsModule.h"

#include "data/resource/ResourceManager.h"
#include "data/storage/StorageSystem.h"
#include "data/tables/DataTableManager.h"
#include "gpu/GameWindow.h"
#include "gpu/GpuDevice.h"
#include "gpu/GpuWorkerHolder.h"
#include "gpu/RenderTargetSet.h"
#include "host/window/WindowSystem.h"
#include "physics/CharacterPhysicsManager.h"
#include "physics/PhysicsModule.h"
#include "physics/PhysicsWorldSystem.h"
#include "physics/ik/IkRigLibrary.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A game that counts the calls it gets and answers its start-up with a chosen code.
class CountingGame : public GameApplicationBase {
public:
    Result Initialize() override
    {
        ++initializes;
        return answer;
    }
    void ReadStartupConfig(GpuDeviceDesc&) override {}
    void Shutdown() override { ++shutdowns; }
    void Update() override { ++updates; }
    void RenderUpdate() override { ++renderUpdates; }
    bool IsBusy() override { return busy; }
    void ConfigureRenderer(RendererSettings&) override { ++configures; }

    Result answer = kResultOk;
    int initializes = 0;
    int shutdowns = 0;
    int updates = 0;
    int renderUpdates = 0;
    int configures = 0;
    bool busy = false;
};

class OrderedHook : public FrameHook {
public:
    OrderedHook(std::vector<int>& order, int id, bool answer) : m_order(order), m_id(id), m_answer(answer) {}
    bool Run(float budget) override
    {
        EXPECT_FLOAT_EQ(budget, GraphicsModule::kFrameHookBudget);
        m_order.push_back(m_id);
        return m_answer;
    }

private:
    std::vector<int>& m_order;
    int m_id;
    bool m_answer;
};

// The module over a started software device (hidden window) and a resource manager over an
// empty content folder; no job pools (the renderer then runs its groups on the main thread).
class GraphicsModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() / ("torvale-graphics-module-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "data");
        ASSERT_EQ(StorageSystem::Create(0, true, StorageOptionsUnderFolder(root.string())), 0);
        resources = ResourceManager::Create(1);
        ASSERT_EQ(resources->Initialize(), 0);
        device = GpuDevice::Create();
        GpuDeviceDesc description;
        description.vsync = 0;
        description.windowStyle &= ~kWindowStyleVisible;
        ASSERT_EQ(device->Initialize(description), 0);
    }
    void TearDown() override
    {
        GraphicsModule::SetFaults({});
        module.Shutdown();
        EXPECT_EQ(PhysicsModule::Get(), nullptr);
        EXPECT_EQ(PhysicsWorldSystem::Get(), nullptr);
        EXPECT_EQ(g_characterPhysicsManager, nullptr);
        EXPECT_FALSE(IkRigLibrary::IsRunning());
        EXPECT_EQ(Renderer::Get(), nullptr);
        EXPECT_EQ(DataTableManager::Get(), nullptr);
        device->Shutdown();
        device->ReleaseNativeDevice();
        GpuDevice::Destroy();
        resources->Shutdown();
        ResourceManager::Destroy();
        StorageSystem::Destroy();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
    ResourceManager* resources = nullptr;
    GpuDevice* device = nullptr;
    CountingGame game;
    GraphicsModule module{&game};
};

TEST_F(GraphicsModuleTest, FrameHooksRunInOrderAndAnswerWhetherAllFinished)
{
    EXPECT_TRUE(module.RunFrameHooks(GraphicsModule::kFrameHookBudget)) << "no hooks";
    std::vector<int> order;
    OrderedHook first(order, 1, true);
    OrderedHook refusing(order, 2, false);
    OrderedHook last(order, 3, true);
    EXPECT_TRUE(module.AddFrameHook(&first));
    EXPECT_TRUE(module.AddFrameHook(&refusing));
    EXPECT_TRUE(module.AddFrameHook(&last));
    EXPECT_TRUE(module.AddFrameHook(&first)) << "no duplicate check";
    EXPECT_FALSE(module.RunFrameHooks(GraphicsModule::kFrameHookBudget));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1}));
    const size_t capacity = module.FrameHookCapacity();
    module.ClearFrameHooks();
    EXPECT_EQ(module.FrameHookCount(), 0u);
    EXPECT_TRUE(module.AddFrameHook(&last));
    EXPECT_EQ(module.FrameHookCapacity(), capacity) << "the storage is kept";
}

TEST_F(GraphicsModuleTest, EachFailingStepGivesItsCode)
{
    struct Case {
        bool GraphicsModuleFaults::*fault;
        Result code;
        bool worldSystemMade;
    };
    const Case cases[] = {
        {&GraphicsModuleFaults::physicsModule, ResultCode(0x96130003), false},
        {&GraphicsModuleFaults::physicsKit, ResultCode(0x96130003), false},
        {&GraphicsModuleFaults::characterManager, ResultCode(0x96130004), false},
        {&GraphicsModuleFaults::characterScheduler, ResultCode(0x96130004), false},
        {&GraphicsModuleFaults::worldSystem, ResultCode(0x96130005), false},
        {&GraphicsModuleFaults::queryScheduler, ResultCode(0x96130005), true},
        {&GraphicsModuleFaults::backBufferTarget, ResultCode(0x96020000), true},
        {&GraphicsModuleFaults::rendererAllocation, ResultCode(0x96020000), true},
        {&GraphicsModuleFaults::rendererInitialize, ResultCode(0x96130007), true},
        {&GraphicsModuleFaults::dataTables, ResultCode(0x96020000), true},
    };
    for (const Case& c : cases) {
        GraphicsModuleFaults faults;
        faults.*c.fault = true;
        GraphicsModule::SetFaults(faults);
        EXPECT_EQ(module.Initialize(), c.code);
        EXPECT_EQ(game.initializes, 0);
        // What was made stays until the shutdown.
        if (!faults.physicsModule) {
            EXPECT_NE(PhysicsModule::Get(), nullptr);
        }
        EXPECT_EQ(PhysicsWorldSystem::Get() != nullptr, c.worldSystemMade);
        module.Shutdown();
        EXPECT_EQ(PhysicsModule::Get(), nullptr);
        EXPECT_EQ(PhysicsWorldSystem::Get(), nullptr);
        EXPECT_EQ(Renderer::Get(), nullptr);
    }
}

TEST_F(GraphicsModuleTest, ServicesThatExistAlreadyFailTheStartUp)
{
    ASSERT_TRUE(PhysicsModule::Start());
    EXPECT_EQ(module.Initialize(), ResultCode(0x96130003));
    module.Shutdown();  // stops the module that was there (the physics services are the module's)
    EXPECT_EQ(PhysicsModule::Get(), nullptr);

    ASSERT_NE(Renderer::Create(), nullptr);
    EXPECT_EQ(module.Initialize(), ResultCode(0x96020000));
    EXPECT_NE(g_characterPhysicsManager, nullptr) << "the physics services stay until the shutdown";
    module.Shutdown();

    ASSERT_NE(DataTableManager::Create(), nullptr);
    EXPECT_EQ(module.Initialize(), ResultCode(0x96020000));
    EXPECT_NE(Renderer::Get(), nullptr);
    module.Shutdown();  // releases the manager with the rest
}

TEST_F(GraphicsModuleTest, StartUpMakesTheServicesInOrderAndAnswersTheGamesResult)
{
    GpuWorkerHolder* holder = GpuWorkerHolder::Create();
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->Start());
    game.answer = ResultCode(0x12345);
    EXPECT_EQ(module.Initialize(), ResultCode(0x12345));
    // The GPU device's pool is lent to the physics work.
    ASSERT_NE(PhysicsModule::Get(), nullptr);
    EXPECT_EQ(PhysicsModule::Get()->GetJobPool(), holder->Pool());
    EXPECT_EQ(game.configures, 1);
    EXPECT_EQ(game.initializes, 1);
    EXPECT_NE(PhysicsWorldSystem::Get(), nullptr);
    EXPECT_NE(g_characterPhysicsManager, nullptr);
    EXPECT_TRUE(IkRigLibrary::IsRunning());
    EXPECT_NE(module.GetBackBufferTarget(), nullptr);
    ASSERT_NE(Renderer::Get(), nullptr);
    EXPECT_NE(DataTableManager::Get(), nullptr);
    // The graphics kinds in order, then the text kind.
    const std::vector<std::string> kinds = resources->GetKindExtensions();
    const auto at = [&kinds](const char* extension) { return std::find(kinds.begin(), kinds.end(), extension) - kinds.begin(); };
    EXPECT_LT(at("pcb"), at("mdl"));
    EXPECT_EQ(at("gwb"), at("mdl") + 16);
    EXPECT_EQ(at("pzd"), at("gwb") + 1);
    for (int frame = 0; frame < 2; ++frame) {
        device->BeginFrame();
        module.RenderUpdate();
        device->MidFrame();
        device->EndFrame();
    }
    EXPECT_EQ(game.renderUpdates, 2);
    EXPECT_EQ(Renderer::Get()->GetFrameCount(), 2u);
    module.Shutdown();
    EXPECT_EQ(game.shutdowns, 1);
    holder->Stop();
    GpuWorkerHolder::Destroy();
}

TEST_F(GraphicsModuleTest, TheBackBufferTargetFollowsAResizeOfTheMainWindowUntilShutdown)
{
    const uint32_t listenersBefore = device->ResizeListeners().Count();
    ASSERT_EQ(module.Initialize(), kResultOk);
    // The module's listener and the renderer's.
    EXPECT_EQ(device->ResizeListeners().Count(), listenersBefore + 2);
    RenderTargetSet* target = module.GetBackBufferTarget();
    GameWindow* window = device->GetMainWindow();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(target->GetColorView(), window->SceneView(0));

    host::SendWindowMessage(window->Handle(), host::kMsgSize, host::kSizeRestored, (200 << 16) | 400);
    device->UpdatePendingWindows();
    const GpuViewport& viewport = target->Layout()->Viewports()[0];
    EXPECT_EQ(viewport.width, 400.0f);
    EXPECT_EQ(viewport.height, 200.0f);
    // A change of a window the target is not over leaves it alone.
    module.OnSwapChainChanged(nullptr);
    EXPECT_EQ(viewport.width, 400.0f);

    module.Shutdown();
    EXPECT_EQ(device->ResizeListeners().Count(), listenersBefore);
}

TEST_F(GraphicsModuleTest, CallsAreForwardedToTheGame)
{
    module.Update();
    module.RenderUpdate();
    game.busy = true;
    EXPECT_TRUE(module.IsBusy());
    EXPECT_EQ(game.updates, 1);
    EXPECT_EQ(game.renderUpdates, 1);
}

}  // namespace
