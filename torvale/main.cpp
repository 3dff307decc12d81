// TORVALE: the game's entry point. Everything it does is started by the platform layer.
#include "game/app/GameApplication.h"
#include "host/process/Process.h"
#include "platform/app/PlatformEntry.h"
#include "render/module/GraphicsModule.h"

int main(int argumentCount, char** arguments)
{
    // The platform drives the graphics module, which wraps the game.
    GameApplication game;
    GraphicsModule module(&game);
    // Only a status's low byte reaches the parent: a failing code must not read as 0.
    return host::ExitStatusOfResult(RunPlatformMain(argumentCount, arguments, &module));
}
