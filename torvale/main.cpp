// TORVALE: the game's entry point. Everything it does is started by the platform layer.
#include "game/app/GameApplication.h"
#include "platform/app/PlatformEntry.h"

int main(int argumentCount, char** arguments)
{
    GameApplication game;
    return RunPlatformMain(argumentCount, arguments, &game);
}
