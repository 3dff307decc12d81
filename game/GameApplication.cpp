#include "game/GameApplication.h"

#include "gpu/WindowDescription.h"
#include "platform/app/PlatformApplication.h"
#include "platform/core/StartupOptions.h"
#include "platform/scene/SceneNodePool.h"

namespace {
constexpr uint32_t kTopmostExtendedStyle = 0x00000008;
constexpr uint32_t kFixedCaptionedStyle = 0x10CA0000;  // visible, captioned, system menu, minimise box
constexpr int32_t kMinimisedPositionBelow = -31999;
}  // namespace

Result GameApplication::Initialize()
{
    // The game loop and the world systems are built here.
    return kResultOk;
}

void GameApplication::ReadStartupConfig(WindowDescription& description)
{
    // The system save's configuration (unless the options ask to ignore it) is read here with
    // the save data; until then the window keeps its defaults.
    description.className = "MAROVGame";
    description.windowName = "TORVALE DEMO";
    description.title = "TORVALE";
    description.iconResource = 108;

    const PlatformApplication* application = GetPlatformApplication();
    if (application == nullptr)
        return;
    const StartupOptions& options = application->options;
    if (options.windowWidth != StartupOptions::kNotSet)
        description.clientWidth = options.windowWidth;
    if (options.windowHeight != StartupOptions::kNotSet)
        description.clientHeight = options.windowHeight;
    if (options.windowX != StartupOptions::kNotSet)
        description.x = options.windowX;
    if (options.windowY != StartupOptions::kNotSet)
        description.y = options.windowY;
    description.minimised = (options.windowX != StartupOptions::kNotSet && options.windowX < kMinimisedPositionBelow) ||
                            (options.windowY != StartupOptions::kNotSet && options.windowY < kMinimisedPositionBelow);
    if (options.windowTopmost != 0)
        description.extendedStyle |= kTopmostExtendedStyle;
    description.style = kFixedCaptionedStyle;
}

void GameApplication::ConfigureSceneNodePool(SceneNodePoolParameters& parameters)
{
    parameters.capacity = kSceneNodeCapacity;
}

void GameApplication::Shutdown()
{
}

void GameApplication::Update()
{
    ++m_frames;
}

void GameApplication::Stop(uint64_t, uint64_t, uint64_t)
{
    m_stopping = true;
}

bool GameApplication::IsBusy()
{
    return false;
}
