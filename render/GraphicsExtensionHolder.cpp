#include "render/GraphicsExtensionHolder.h"

GraphicsExtensionHolder* g_graphicsExtensionHolder = nullptr;

GraphicsExtensionHolder::~GraphicsExtensionHolder()
{
    g_graphicsExtensionHolder = nullptr;
}
