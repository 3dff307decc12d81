#include "entity/scene/NodeScriptMessage.h"

#include "story/ScriptSystem.h"

bool NodeScriptMessage::Send(uint32_t value) const
{
    return g_scriptSystem != nullptr && g_scriptSystem->SendMessage(*this, value);
}
