#include "ui/UiStartUp.h"

#include "save/GameData.h"

UiStartUp* g_uiStartUp = nullptr;

UiStartUp::~UiStartUp()
{
    StopListening();
    g_uiStartUp = nullptr;
}

bool UiStartUp::Initialize()
{
    if (g_gameData != nullptr && !m_listening) {
        g_gameData->AddListener(this);
        m_listening = true;
    }
    return true;
}

void UiStartUp::StopListening()
{
    if (m_listening && g_gameData != nullptr) {
        g_gameData->RemoveListener(this);
    }
    m_listening = false;
}
