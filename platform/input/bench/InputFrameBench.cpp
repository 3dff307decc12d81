// One frame of input: 256 queued key, mouse-move and wheel events go through the window pump,
// the game window's procedure chain (keyboard, mouse, cursor and input-system hooks) and
// InputSystem::Update into the frame's snapshot. The peer is SDL alone taking the same events
// through SDL_PushEvent, SDL_PollEvent and SDL_GetKeyboardState.
// The argument cuts the frame short to show where the time goes: 0 the pump alone, 1 the pump
// and the procedures, 2 the whole frame (the figure compared with the peer).
#include "host/input/FakeInputBackend.h"
#include "host/window/VideoWindow.h"
#include "host/window/WindowSystem.h"
#include "platform/input/ActiveGameWindow.h"
#include "platform/input/InputSystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kEvents = 256;

// 256 events: a key down and its release, a mouse move and a wheel notch, over and over.
void PushEvents(uint32_t windowId)
{
    static constexpr SDL_Scancode kKeys[] = {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D};
    for (int i = 0; i < kEvents; ++i) {
        SDL_Event event{};
        switch (i % 4) {
        case 0:
        case 1:
            event.type = i % 4 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = windowId;
            event.key.state = i % 4 == 0 ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = kKeys[(i / 4) % 4];
            event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
            break;
        case 2:
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = windowId;
            event.motion.x = i % 640;
            event.motion.y = i % 360;
            event.motion.xrel = 1;
            event.motion.yrel = -1;
            break;
        default:
            event.type = SDL_MOUSEWHEEL;
            event.wheel.windowID = windowId;
            event.wheel.y = 1;
            break;
        }
        SDL_PushEvent(&event);
    }
}

host::WindowHandle g_window = host::kNoWindow;

void InputFrameThroughThePump(benchmark::State& state)
{
    host::FakeInputBackend devices;
    host::SetInputBackend(&devices);
    host::WindowCreateInfo info;
    info.visible = false;
    info.width = 640;
    info.height = 360;
    g_window = host::CreateHostWindow(info);
    SDL_Window* video = host::VideoWindowOf(g_window);
    if (video == nullptr || !InputSystem::Create(g_window)) {
        state.SkipWithError("no video window");
        return;
    }
    SetActiveGameWindowQuery([] { return g_window; });
    const uint32_t windowId = SDL_GetWindowID(video);
    InputSystem* input = InputSystem::Get();
    int64_t messages = 0;
    for (auto _ : state) {
        PushEvents(windowId);
        host::Message message;
        while (host::PeekNextMessage(&message, true)) {
            if (state.range(0) > 0)
                host::DispatchWindowMessage(message);
            ++messages;
        }
        if (state.range(0) > 1)
            input->Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(input->Published());
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    state.counters["messages_per_frame"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
    InputSystem::Destroy();
    SetActiveGameWindowQuery(nullptr);
    host::SetInputBackend(nullptr);
    host::ShutdownWindowing();
}
BENCHMARK(InputFrameThroughThePump)->Arg(0)->Arg(1)->Arg(2);

void SdlAlone(benchmark::State& state)
{
    // The same video driver the pump starts: headless machines have no display.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video driver");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 640, 360, SDL_WINDOW_HIDDEN);
    const uint32_t windowId = window != nullptr ? SDL_GetWindowID(window) : 0;
    for (auto _ : state) {
        PushEvents(windowId);
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            benchmark::DoNotOptimize(event);
        benchmark::DoNotOptimize(SDL_GetKeyboardState(nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(SdlAlone);

}  // namespace
