#include "platform/input/InputWindow.h"

#include <new>

InputWindow* InputWindow::Create(host::WindowHandle window, host::InputBackend* devices)
{
    InputWindow* input = new (std::nothrow) InputWindow();
    if (input == nullptr)
        return nullptr;
    input->window = window;
    input->mouse.Open(window, devices);
    input->keyboard.Attach(window);
    if (!input->cursor.Attach(window)) {
        input->cursor.Detach();
        input->keyboard.Detach();
        input->mouse.Close();
        delete input;
        return nullptr;
    }
    return input;
}

void InputWindow::Destroy(InputWindow* input)
{
    if (input == nullptr)
        return;
    input->cursor.Detach();
    input->keyboard.Detach();
    input->mouse.Close();
    delete input;
}
