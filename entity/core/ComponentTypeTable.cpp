#include "entity/core/ComponentTypeTable.h"

#include <initializer_list>

namespace {

constexpr uint32_t Bits(std::initializer_list<uint32_t> bits)
{
    uint32_t mask = 0;
    for (uint32_t bit : bits) {
        mask |= 1u << bit;
    }
    return mask;
}

constexpr uint32_t kAll = kAllCategories;
constexpr uint32_t kEvery = kAllWorlds;

}  // namespace

const ComponentTypeInfo kComponentTypeTable[kRegisteredComponentTypes] = {
    {"ComponentType1", 512, Bits({1, 2, 3, 7, 8, 9}), kEvery},
    {"FadeComponent", 2560, kAll, kEvery},
    {"ModelComponent", 256, Bits({0, 1, 2, 3, 4, 5, 7, 8, 9}), kEvery},
    {"AnimationComponent", 512, Bits({0, 1, 2, 3, 7, 8, 9}), kEvery},
    {"ComponentType5", 1024, kAll, kEvery},
    {"EffectComponent", 2048, kAll, kEvery},
    {"AttachedObjectComponent", 2560, Bits({0, 1, 2, 3, 4, 5}), kEvery},
    {"ComponentType8", 512, Bits({0, 3}), Bits({0})},
    {"ComponentType9", 512, kAll, kEvery},
    {"CharacterBodyComponent", 320, Bits({0, 3, 7}), kEvery},
    {"ActionRequestComponent", 160, Bits({1, 2}), Bits({0, 1})},
    {"CharacterStateComponent", 160, Bits({1, 2}), Bits({0, 1})},
    {"ComponentType13", 640, kAll, kEvery},
    {"CharacterComponent", 160, Bits({1, 2, 3}), kEvery},
    {"AttachedRenderModelComponent", 1024, Bits({0}), kEvery},
    {"ComponentType16", 160, Bits({1, 2}), kEvery},
    {"ComponentType17", 512, kAll, kEvery},
    {"ComponentType18", 128, kAll, kEvery},
    {"NavigationAgentComponent", 160, Bits({1, 2}), Bits({0})},
    {"ComponentType20", 64, Bits({0, 5}), Bits({0})},
    {"ComponentType21", 192, Bits({0, 5}), Bits({0})},
    {"ComponentType22", 160, Bits({3}), Bits({0, 1})},
    {"EntityLinkComponent", 160, Bits({0, 1, 2, 3, 5, 7, 9}), kEvery},
    {"ComponentType24", 2, kAll, kEvery},
    {"AccessPromptComponent", 160, Bits({0, 1, 2, 4, 5}), kEvery},
    {"AccessPointComponent", 192, Bits({1, 2, 4}), kEvery},
    {"ComponentType27", 256, Bits({0}), Bits({0, 1})},
    {"ComponentType28", 32, kAll, kEvery},
    {"ComponentType29", 320, kAll, kEvery},
    {"ComponentType30", 320, kAll, kEvery},
    {"AttachmentComponent", 160, Bits({1}), kEvery},
    {"AiGroupComponent", 64, kAll, kEvery},
    {"AiCombatComponent", 128, Bits({1, 2}), kEvery},
    {"ComponentType34", 128, kAll, kEvery},
    {"BehaviourModuleComponent", 160, Bits({1}), Bits({0, 1})},
    {"CharacterStatusComponent", 160, Bits({1}), kEvery},
    {"ComponentType37", 128, Bits({2}), Bits({0})},
    {"CharacterSoundComponent", 128, Bits({1, 2}), kEvery},
    {"ComponentType39", 32, Bits({0, 4, 5}), kEvery},
    {"ComponentType40", 160, Bits({1}), Bits({0})},
    {"LocatorComponent", 768, kAll, kEvery},
    {"ComponentType42", 4, Bits({1}), Bits({0, 1})},
    {"ComponentType43", 256, kAll, kEvery},
    {"ComponentType44", 160, kAll, kEvery},
    {"MagicSlotComponent", 4, Bits({1}), Bits({0, 1})},
    {"ChildEntityComponent", 160, Bits({1}), kEvery},
    {"FollowerLightComponent", 16, Bits({1}), kEvery},
    {"ComponentType48", 512, kAll, kEvery},
    {"ComponentType49", 64, Bits({8}), Bits({0, 1})},
    {"ComponentType50", 384, kAll, kEvery},
    {"ComponentType51", 384, Bits({1, 2, 3}), Bits({0, 1})},
    {"ComponentType52", 512, Bits({0, 4, 5}), kEvery},
    {"ComponentType53", 160, Bits({1}), Bits({0})},
    {"ComponentType54", 8, kAll, kEvery},
    {"ComponentType55", 64, Bits({9}), kEvery},
    {"ModelSetComponent", 2560, Bits({4, 5}), kEvery},
};
