#include "entity/scene/StageLocationMessage.h"

#include "entity/scene/SceneRows.h"
#include "story/QuestManager.h"
#include "world/LocationRows.h"

namespace {

constexpr uint32_t kMapRowLocationWord = 3;

}  // namespace

void StageLocationMessage::OnStageStart()
{
    if (g_scriptSystem == nullptr || !g_scriptSystem->stageScript.present || m_sent) {
        return;
    }
    const ScriptSystem::StageScript& stage = g_scriptSystem->stageScript;
    int32_t value = 0;
    if (stage.kind == kQuestStageKind && g_questManager != nullptr) {
        value = g_questManager->locationValue;
    }
    if (value == 0) {
        value = SceneRowInt(FindMapLocationRow(stage.location[0], stage.location[1]), kMapRowLocationWord);
        if (value == 0) {
            return;
        }
    }
    m_sent = true;
    m_value = value;
    g_scriptSystem->SendMessage(LocationScriptMessage(stage.location, value), 1);
}

void StageLocationMessage::OnQuestUpdate()
{
    if (g_scriptSystem == nullptr || !g_scriptSystem->stageScript.present ||
        g_scriptSystem->stageScript.kind != kQuestStageKind) {
        return;
    }
    m_value = g_questManager != nullptr ? g_questManager->locationValue : 0;
    g_scriptSystem->SendMessage(LocationScriptMessage(g_scriptSystem->stageScript.location, m_value), 1);
}

void StageLocationMessage::Reset()
{
    m_sent = false;
    m_value = 0;
}
