#include "host/input/InputDevices.h"

#include <SDL.h>

#include <cstring>

namespace host {
namespace {

// Pads over SDL's game controllers: each opened controller takes the lowest free user. The
// controller list is brought up to date at every read of user 0 (once per frame).
class SdlInputBackend : public InputBackend {
public:
    bool GetGamepadState(uint32_t user, GamepadState* state) override
    {
        if (user >= kMaxGamepadUsers || !Start())
            return false;
        if (user == 0)
            Refresh();
        SDL_GameController* pad = m_pads[user];
        if (pad == nullptr)
            return false;
        GamepadState next;
        next.buttons = Buttons(pad);
        next.leftTrigger = Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        next.rightTrigger = Trigger(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        next.thumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        next.thumbLY = Up(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
        next.thumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
        next.thumbRY = Up(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
        GamepadState& last = m_last[user];
        next.packet = last.packet;
        if (std::memcmp(&next.buttons, &last.buttons, sizeof(GamepadState) - sizeof(uint32_t)) != 0)
            ++next.packet;
        last = next;
        *state = next;
        return true;
    }

    bool SetGamepadVibration(uint32_t user, uint16_t left, uint16_t right) override
    {
        if (user >= kMaxGamepadUsers || m_pads[user] == nullptr)
            return false;
        // The rumble runs until changed; SDL wants a duration, so give it a long one.
        SDL_GameControllerRumble(m_pads[user], left, right, 0xFFFFFFFFu);
        return true;
    }

    bool OpenMouse() override
    {
        // The mouse state comes from the window pump's events; there is always one.
        int dx = 0;
        int dy = 0;
        SDL_GetRelativeMouseState(&dx, &dy);  // starts the motion afresh
        m_mouseOpen = true;
        return true;
    }

    void CloseMouse() override { m_mouseOpen = false; }

    bool ReadMouseMotion(int32_t* dx, int32_t* dy) override
    {
        if (!m_mouseOpen)
            return false;
        int x = 0;
        int y = 0;
        SDL_GetRelativeMouseState(&x, &y);
        *dx = x;
        *dy = y;
        return true;
    }

    bool ReadMouseButtons(uint8_t buttons[kMouseDeviceButtons]) override
    {
        if (!m_mouseOpen)
            return false;
        const uint32_t state = SDL_GetMouseState(nullptr, nullptr);
        std::memset(buttons, 0, kMouseDeviceButtons);
        const uint32_t order[] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK,
                                  SDL_BUTTON_X2MASK};
        for (uint32_t i = 0; i < 5; ++i)
            buttons[i] = (state & order[i]) != 0 ? 0x80 : 0;
        return true;
    }

    void Shutdown()
    {
        for (SDL_GameController*& pad : m_pads) {
            if (pad != nullptr)
                SDL_GameControllerClose(pad);
            pad = nullptr;
        }
        if (m_started)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_started = false;
        m_tried = false;
    }

private:
    bool Start()
    {
        if (!m_tried) {
            m_tried = true;
            // PlayStation pads belong to the program's own pad driver: SDL's HID drivers must not
            // claim them (nor write their lights and rumble) before the subsystem starts.
            SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS4, "0");
            SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS5, "0");
            m_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        }
        return m_started;
    }

    void Refresh()
    {
        SDL_GameControllerUpdate();
        for (SDL_GameController*& pad : m_pads) {
            if (pad != nullptr && !SDL_GameControllerGetAttached(pad)) {
                SDL_GameControllerClose(pad);
                pad = nullptr;
            }
        }
        const int count = SDL_NumJoysticks();
        for (int index = 0; index < count; ++index) {
            if (!SDL_IsGameController(index))
                continue;
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            bool known = false;
            for (SDL_GameController* pad : m_pads)
                known = known || (pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id);
            if (known)
                continue;
            for (uint32_t user = 0; user < kMaxGamepadUsers; ++user) {
                if (m_pads[user] == nullptr) {
                    m_pads[user] = SDL_GameControllerOpen(index);
                    m_last[user] = GamepadState{};
                    break;
                }
            }
        }
    }

    static uint16_t Buttons(SDL_GameController* pad)
    {
        static constexpr struct {
            SDL_GameControllerButton button;
            uint16_t bit;
        } kMap[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, kGamepadDpadUp},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kGamepadDpadDown},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kGamepadDpadLeft},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kGamepadDpadRight},
            {SDL_CONTROLLER_BUTTON_START, kGamepadStart},
            {SDL_CONTROLLER_BUTTON_BACK, kGamepadBack},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, kGamepadLeftThumb},
            {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kGamepadRightThumb},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kGamepadLeftShoulder},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kGamepadRightShoulder},
            {SDL_CONTROLLER_BUTTON_A, kGamepadA},
            {SDL_CONTROLLER_BUTTON_B, kGamepadB},
            {SDL_CONTROLLER_BUTTON_X, kGamepadX},
            {SDL_CONTROLLER_BUTTON_Y, kGamepadY},
        };
        uint16_t buttons = 0;
        for (const auto& entry : kMap) {
            if (SDL_GameControllerGetButton(pad, entry.button) != 0)
                buttons |= entry.bit;
        }
        return buttons;
    }

    static uint8_t Trigger(SDL_GameController* pad, SDL_GameControllerAxis axis)
    {
        const int value = SDL_GameControllerGetAxis(pad, axis);  // 0..32767
        return static_cast<uint8_t>(value <= 0 ? 0 : value * 255 / 32767);
    }

    // SDL's stick y grows downwards; XInput's upwards.
    static int16_t Up(int16_t y) { return static_cast<int16_t>(y == -32768 ? 32767 : -y); }

    SDL_GameController* m_pads[kMaxGamepadUsers] = {};
    GamepadState m_last[kMaxGamepadUsers];
    bool m_tried = false;
    bool m_started = false;
    bool m_mouseOpen = false;
};

SdlInputBackend g_sdl;
InputBackend* g_installed = nullptr;

}  // namespace

InputBackend& GetInputBackend()
{
    return g_installed != nullptr ? *g_installed : g_sdl;
}

void SetInputBackend(InputBackend* backend)
{
    g_installed = backend;
}

void ShutdownInputDevices()
{
    g_sdl.Shutdown();
}

}  // namespace host
