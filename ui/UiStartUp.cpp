#include "ui/UiStartUp.h"

#include "platform/input/InputActionManager.h"
#include "platform/input/InputSystem.h"
#include "save/GameData.h"
#include "ui/InputBindingTables.h"

#include <chrono>

UiStartUp* g_uiStartUp = nullptr;

namespace {

int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

UiStartUp::~UiStartUp()
{
    StopListening();
    StopInput();
    g_uiStartUp = nullptr;
}

bool UiStartUp::Initialize()
{
    if (g_gameData != nullptr && !m_listening) {
        g_gameData->AddListener(this);
        m_listening = true;
    }
    StartInput();
    return true;
}

void UiStartUp::StopListening()
{
    if (m_listening && g_gameData != nullptr) {
        g_gameData->RemoveListener(this);
    }
    m_listening = false;
}

void UiStartUp::StartInput()
{
    InputActionManager* manager = InputActionManager::Get();
    if (manager == nullptr)
        manager = InputActionManager::Create();
    if (manager == nullptr)
        return;
    InputSystem* input = InputSystem::Get();
    const uint32_t layoutId = input != nullptr ? input->GetKeyboard().layoutId : KeyboardInput::kDefaultLayoutId;
    const InputTableSource& tables = DataTableInputSource();
    manager->keyboardLayoutId = layoutId;
    manager->keyboardLayout = static_cast<int32_t>(KeyboardLayoutKind(layoutId, tables));
    WriteInputBindings(manager->state, static_cast<uint32_t>(manager->padLayout),
                       static_cast<uint32_t>(manager->keyboardLayout), tables);
    manager->Initialize();
    if (input != nullptr && !m_inputHooked) {
        InputCallbackSlot& slot = input->CallbackSlot(InputSystem::kUiSlot);
        slot.invoker = OnInputFrame;
        slot.user = this;
        slot.function = nullptr;
        m_inputHooked = true;
        m_lastFrame = SteadyNanoseconds();
    }
}

void UiStartUp::StopInput()
{
    if (m_inputHooked) {
        if (InputSystem* input = InputSystem::Get()) {
            InputCallbackSlot& slot = input->CallbackSlot(InputSystem::kUiSlot);
            if (slot.user == this)
                slot = InputCallbackSlot{};
        }
        m_inputHooked = false;
    }
    InputActionManager::Destroy();
}

void UiStartUp::OnInputFrame(void* user, void*, RawInputSnapshot* snapshot)
{
    UiStartUp* self = static_cast<UiStartUp*>(user);
    const int64_t now = SteadyNanoseconds();
    self->m_clock.Advance(static_cast<float>(static_cast<double>(now - self->m_lastFrame) / 1e9));
    self->m_lastFrame = now;
    InputActionManager* manager = InputActionManager::Get();
    if (manager == nullptr)
        return;
    manager->Update(*snapshot, self->m_clock.TotalMilliseconds(), self->m_clock.FrameMilliseconds());
    if (manager->enabled)
        *snapshot = manager->state.raw;
}

void UiStartUp::OnFrameUpdate(float seconds)
{
    ++m_frameUpdates;
    m_uiSeconds += seconds;
}
