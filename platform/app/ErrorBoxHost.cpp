#include "platform/app/ErrorBoxHost.h"

#include "gpu/GpuDevice.h"
#include "host/window/MessageBox.h"
#include "platform/app/MainWindowHolder.h"
#include "platform/core/Language.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

ErrorBoxHost* g_host = nullptr;

// The message box takes UTF-8 as plain characters.
const char* AsChars(const char8_t* text)
{
    return reinterpret_cast<const char*>(text);
}

const char8_t* const kDriverTexts[14] = {
    u8"グラフィックスカードのドライバーが未対応のため、ゲームが正常に動作しない可能性があります。\n\n最新のグラフィックスカードのドライバーへアップデートを行ってください",
    u8"Unable to start game.\nGraphics card driver is incompatible with TORVALE.\nUpdate to the latest driver and try again.",
    u8"Les pilotes de la carte graphique de l'ordinateur ne sont pas pris en charge.\nLe jeu ne peut pas démarrer correctement.\nMettez à jour les pilotes de la carte et réessayez.",
    u8"Das Spiel kann nicht gestartet werden.\nDer vorhandene Grafikkartentreiber ist nicht mit TORVALE kompatibel.\nAktualisiere den Grafikkartentreiber und versuche es erneut.",
    u8"No se ha podido iniciar el juego porque los controladores\nde tu tarjeta gráfica no son compatibles.\nActualízalos para poder jugar.",
    u8"No se ha podido iniciar el juego porque el controlador de\nla tarjeta gráfica no es compatible con TORVALE.\nActualiza e inténtalo de nuevo.",
    u8"由于显卡驱动程序不兼容，游戏可能无法正常运行。\n请将显卡的驱动程序更新至最新版本。",
    u8"顯示卡的驅動程式未支援，因此遊戲可能會無法正常運作。\n\n請將顯示卡的驅動程式更新到最新版本。",
    u8"그래픽 카드의 드라이버가 대응되지 않아\n게임이 정상적으로 동작하지 않을 가능성이 있습니다.\n\n최신 그래픽 카드 드라이버로 업데이트하십시오.",
    u8"Impossibile avviare il gioco.\nI driver della scheda grafica non sono compatibili con TORVALE.\nAggiorna ai driver più recenti e riprova.",
    u8"لا يمكن بدء اللعبة.\nبرنامج تشغيل بطاقة الرسوميات غير متوافق مع TORVALE.\nقم بالتحديث إلى أحدث برنامج تشغيل وحاول مرة أخرى.",
    u8"Nie można uruchomić gry.\nSterownik karty graficznej jest niekompatybilny z grą TORVALE.\nZaktualizuj sterownik do najnowszej wersji i spróbuj ponownie.",
    u8"Não foi possível iniciar o jogo.\nO driver da placa de vídeo é incompatível com o TORVALE.\nAtualize o driver e tente novamente.",
    u8"Не удалось запустить игру.\nДрайвер видеокарты несовместим с TORVALE.\nУстановите последнюю версию драйвера и повторите попытку.",
};

const char8_t* const kCardTexts[14] = {
    u8"グラフィックスカードが未対応のため、ゲームを起動できませんでした。",
    u8"Unable to start game. Graphics card is not supported.",
    u8"La carte graphique n'est pas compatible. Impossible de lancer le jeu.",
    u8"Das Spiel kann nicht gestartet werden. Die Grafikkarte ist nicht kompatibel.",
    u8"No se puede iniciar el juego porque la tarjeta gráfica no es compatible.",
    u8"No se ha podido iniciar el juego porque la tarjeta gráfica no es compatible.",
    u8"显卡不支持，无法启动游戏。",
    u8"顯示卡不支援，因此無法啟動遊戲。",
    u8"그래픽 카드가 대응되지 않아 게임을 시작할 수 없습니다.",
    u8"Impossibile avviare il gioco. Scheda video non supportata.",
    u8"لا يمكن بدء اللعبة. بطاقة الرسوميات ليست مدعومة.",
    u8"Nie można uruchomić gry. Karta graficzna nie jest wspierana.",
    u8"Impossível iniciar o jogo. Placa de vídeo não compatível.",
    u8"Не удалось начать игру. Видеокарта не поддерживается.",
};

host::WindowHandle BoxOwner()
{
    const GpuDevice* device = GpuDevice::Get();
    return device != nullptr ? device->GetWindowHandle() : host::kNoWindow;
}

}  // namespace

Result ErrorBoxHost::Create()
{
    if (g_host != nullptr)
        return ResultCode(0x96020000);
    g_host = new (std::nothrow) ErrorBoxHost();
    return g_host != nullptr ? kResultOk : ResultCode(0x96020000);
}

void ErrorBoxHost::Destroy()
{
    ErrorBoxHost* host = g_host;
    g_host = nullptr;
    delete host;
}

ErrorBoxHost* ErrorBoxHost::Get()
{
    return g_host;
}

void ErrorBoxHost::CloseSplash() const
{
    if (MainWindowHolder* holder = MainWindowHolder::Get())
        holder->splash.Close();
}

bool ErrorBoxHost::ShowMessage(const char* text, int32_t language)
{
    if (text == nullptr || m_busy.exchange(1) != 0)
        return false;
    CloseSplash();
    host::ShowMessageBox(BoxOwner(), kTitle, text, language == kArabic ? host::kMessageBoxRightToLeft : host::kMessageBoxOk);
    m_busy.store(0);
    return true;
}

void ErrorBoxHost::FatalSystemError(uint32_t messageId)
{
    if (m_busy.exchange(1) != 0)
        return;
    CloseSplash();
    // The machine's text for the error number; there is one language of system texts here.
    const char* text = std::strerror(static_cast<int>(messageId));
    host::ShowMessageBox(BoxOwner(), kTitle, text != nullptr ? text : "", host::kMessageBoxOk);
    m_busy.store(0);
    std::_Exit(static_cast<int>(messageId));
}

const char* GraphicsErrorText(Result code, int32_t language)
{
    if (language < 0 || language >= 14)
        return nullptr;
    if (code == 1)
        return AsChars(kDriverTexts[language]);
    if (code == kResultGraphicsCardNotSupported)
        return AsChars(kCardTexts[language]);
    return nullptr;
}

bool ShowGraphicsErrorBox(Result code)
{
    const LanguageSettings* settings = LanguageSettings::Get();
    const int32_t language = settings != nullptr ? settings->GetLanguage() : 1;
    const char* text = GraphicsErrorText(code, language);
    ErrorBoxHost* host = ErrorBoxHost::Get();
    if (text == nullptr || host == nullptr)
        return false;
    return host->ShowMessage(text, language);
}
