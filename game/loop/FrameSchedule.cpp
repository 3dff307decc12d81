#include "game/loop/FrameSchedule.h"

#include <initializer_list>

namespace {

// Bit lists such as "0,1,5" or "0-8,10-11", checked at compile time against `maxBit`.
constexpr uint32_t Bits(const char* text, int maxBit)
{
    uint32_t mask = 0;
    int i = 0;
    while (text[i] != '\0') {
        int first = 0;
        if (text[i] < '0' || text[i] > '9') {
            throw "bad bit list";
        }
        while (text[i] >= '0' && text[i] <= '9') {
            first = first * 10 + (text[i++] - '0');
        }
        int last = first;
        if (text[i] == '-') {
            ++i;
            last = 0;
            while (text[i] >= '0' && text[i] <= '9') {
                last = last * 10 + (text[i++] - '0');
            }
        }
        if (last > maxBit || first > last) {
            throw "bit out of range";
        }
        for (int b = first; b <= last; ++b) {
            mask |= 1u << b;
        }
        if (text[i] == ',') {
            ++i;
        } else if (text[i] != '\0') {
            throw "bad bit list";
        }
    }
    return mask;
}

struct Jobs {
    constexpr Jobs(std::initializer_list<int> list) : count(0), items{}
    {
        for (int job : list) {
            items[count++] = static_cast<int8_t>(job);
        }
    }
    int8_t count;
    int8_t items[ScheduleEntry::kMaxLinks];
};

constexpr bool kWhileHeld = true;
constexpr DelegateForm kPlain = DelegateForm::kPlain;
constexpr DelegateForm kObjectFunction = DelegateForm::kObjectFunction;
constexpr DelegateForm kMember = DelegateForm::kMember;

constexpr ScheduleEntry Make(uint16_t phase, ScheduleNodeKind kind, DelegateForm form, int job, FrameStep step,
                             const Jobs& links, const char* channels, const char* hold, bool whileHeld)
{
    ScheduleEntry e{};
    e.phase = phase;
    e.kind = kind;
    e.form = form;
    e.job = static_cast<int8_t>(job);
    e.step = step;
    e.channelMask = static_cast<uint8_t>(Bits(channels, 7));
    e.holdMask = Bits(hold, 16);
    e.runsWhileHeld = whileHeld;
    e.linkCount = links.count;
    for (int i = 0; i < links.count; ++i) {
        e.links[i] = links.items[i];
    }
    return e;
}

constexpr ScheduleEntry Call(uint16_t phase, DelegateForm form, FrameStep step, const char* channels = "",
                             const char* hold = "", bool whileHeld = false)
{
    return Make(phase, ScheduleNodeKind::kCall, form, -1, step, Jobs{}, channels, hold, whileHeld);
}

constexpr ScheduleEntry Submit(uint16_t phase, int job, DelegateForm form, FrameStep step, const Jobs& after,
                               const char* channels = "", const char* hold = "", bool whileHeld = false)
{
    return Make(phase, ScheduleNodeKind::kSubmit, form, job, step, after, channels, hold, whileHeld);
}

constexpr ScheduleEntry Join(uint16_t phase, int job, const Jobs& waitsFor, const char* channels = "",
                             const char* hold = "", bool whileHeld = false)
{
    return Make(phase, ScheduleNodeKind::kJoin, DelegateForm::kObjectFunction, job, FrameStep::kCount, waitsFor,
                channels, hold, whileHeld);
}

constexpr ScheduleEntry RendererHookJob(int job, DelegateForm form, FrameStep step)
{
    return Make(0, ScheduleNodeKind::kHookedJob, form, job, step, Jobs{}, "", "", false);
}

// Phases 101 to 368. Jobs submitted in 344 to 360 stay in flight across the frame boundary and
// are joined at 107 of the next frame; a Join placed before the Submit of a job it waits for
// joins the run submitted in the previous frame.
constexpr ScheduleEntry kSchedule[] = {
    Call(101, kPlain, FrameStep::kStampFrameStart),
    Call(102, kMember, FrameStep::kCollisionQueryManagerStep8, "0,1,5", "0-8,10-11", kWhileHeld),
    Call(103, kMember, FrameStep::kWorldStreamingSystemStep2, "0,1"),
    Call(104, kMember, FrameStep::kDeferredRequestQueueSystemStep6, "1"),
    Call(105, kPlain, FrameStep::kOpenBackgroundRequestLists),
    Call(106, kMember, FrameStep::kDeferredRequestWorkerStep7, "1"),
    Join(107, 50, Jobs{43, 75, 47, 48, 49, 44, 40, 8, 73, 85, 74, 76, 39, 86, 84}),
    Call(108, kPlain, FrameStep::kOpenCharacterPreparationList),
    Call(109, kMember, FrameStep::kWorldStreamingSystemStep3, "0,1"),
    Call(110, kMember, FrameStep::kDeferredRequestQueueSystemStep3, "1"),
    Call(111, kMember, FrameStep::kDeferredRequestQueueSystemStep1, "0,1", "0-3,7-8,10", kWhileHeld),
    Call(112, kMember, FrameStep::kDeferredRequestWorkerStep2, "0,1", "0-3,7,10", kWhileHeld),
    Call(113, kMember, FrameStep::kAmbientSpawnerSystemStep1, "0,1", "0-3,7-8,10"),
    Call(114, kMember, FrameStep::kDeferredRequestQueueSystemStep9, "1"),
    Call(115, kMember, FrameStep::kPlacedObjectWorldSystemAStep5, "1"),
    Submit(116, 23, kMember, FrameStep::kMotionClockUpdateMotions, Jobs{}, "0,1,6", "0-11,13,15-16"),
    Call(117, kPlain, FrameStep::kProcessRequestsAndSaves),
    Submit(118, 82, kMember, FrameStep::kGameDataStep, Jobs{}),
    Call(119, kMember, FrameStep::kPlacedObjectWorldSystemAStep1, "1"),
    Call(120, kObjectFunction, FrameStep::kCharacterStateComponentManagerStep2, "0,1,2", "0-8,15-16"),
    Call(121, kMember, FrameStep::kStatusEffectSystemStep2, "0,1", "0-3,5-8"),
    Call(122, kMember, FrameStep::kHitDetectionSystemEmptyStep, "0,1,5", "0-8,10-11"),
    Join(123, 68, Jobs{67}),
    Call(124, kMember, FrameStep::kTriggerVolumeSystemStep2, "0,1,5", "0-8,10-11"),
    Submit(125, 55, kMember, FrameStep::kComponentType49ManagerStep1, Jobs{}, "0,1", "0-8,10-11"),
    Submit(125, 56, kMember, FrameStep::kComponentType49ManagerStep2, Jobs{55}, "0,1", "0-8,10-11"),
    Submit(126, 4, kMember, FrameStep::kPlacedObjectRegistryStep2, Jobs{}, "0,1", "0-8", kWhileHeld),
    Submit(127, 0, kMember, FrameStep::kModelComponentManagerStep2, Jobs{}, "0,1,2", "0-8,15-16"),
    Call(128, kMember, FrameStep::kEventActionSystemStep2, "", "0-1,4-5,8"),
    Submit(128, 2, kMember, FrameStep::kEventActionSystemStep1, Jobs{}, "", "0-1,4-5,8"),
    Call(129, kMember, FrameStep::kBattleParameterSystemBStep, "0,1,5", "0-8,10-11"),
    Call(130, kMember, FrameStep::kHitDetectionSystemStep, "0,1", "0-3,5-8"),
    Submit(131, 6, kMember, FrameStep::kCharacterComponentManagerStep12, Jobs{}, "0,1", "0-8,15-16"),
    Call(132, kMember, FrameStep::kCombatSupportSystemStep, "1", "0-3,5-8"),
    Call(133, kMember, FrameStep::kDamageSystemStep, "0,1", "0-3,5-8"),
    Call(134, kObjectFunction, FrameStep::kCharacterStateComponentManagerStep3, "0,1,2", "0-8,15-16"),
    Call(135, kObjectFunction, FrameStep::kCharacterComponentManagerStep1, "0,1", "0-6,8,15-16"),
    Call(135, kMember, FrameStep::kComponentType53ManagerStep, "0,1", "0-8,15-16"),
    Call(136, kMember, FrameStep::kSlowMotionControllerStep2, "0,1", "0-3,5-8,15-16"),
    Call(137, kObjectFunction, FrameStep::kCharacterComponentManagerStep2, "0,1", "0-8,15-16"),
    Call(137, kMember, FrameStep::kNavigationAgentComponentManagerStep1, "1", "0-8"),
    Call(137, kMember, FrameStep::kComponentType20ManagerStep, "1", "0-8"),
    Call(138, kMember, FrameStep::kPlayStatisticsStep, "0,1", "0-3,5-8"),
    Call(139, kMember, FrameStep::kScoreManagerStep, "0,1", "0-3,5-8"),
    Call(140, kMember, FrameStep::kSlowMotionControllerStep3, "1", "0-8"),
    Call(141, kObjectFunction, FrameStep::kGameFrameClockApplyRequestedState),
    Submit(142, 80, kPlain, FrameStep::kUpdateSoundDirector, Jobs{}),
    Call(143, kObjectFunction, FrameStep::kCharacterBodyComponentManagerStep1, "0,1", "0-3,5-8,15-16"),
    Join(144, 24, Jobs{23}),
    Call(145, kMember, FrameStep::kMapManagerStep, "0", "0-1,8"),
    Call(145, kMember, FrameStep::kWorldMapSystemStep, "", "0-1,5,8"),
    Join(146, 1, Jobs{0}),
    Join(147, 5, Jobs{4}, "", "0-8", kWhileHeld),
    Call(148, kPlain, FrameStep::kStartCharacterPhysics, "0,1,6,7", "9,15-16"),
    Call(149, kMember, FrameStep::kPlacedObjectRegistryStep1, "0,1", "0-8", kWhileHeld),
    Call(150, kObjectFunction, FrameStep::kUpdateScripts),
    Join(151, 7, Jobs{6}),
    Call(152, kObjectFunction, FrameStep::kUpdateScriptListeners, "0,1", "0-3,5-8"),
    Call(153, kMember, FrameStep::kQuestManagerStep, "0,1", "0-3,5-8"),
    Call(154, kMember, FrameStep::kPartySystemStep, "0,1"),
    Call(155, kMember, FrameStep::kAiMovementSystemStep1, "0,1", "0-8"),
    Join(156, 81, Jobs{80}),
    Join(157, 57, Jobs{56}),
    Call(158, kMember, FrameStep::kDeferredRequestQueueSystemStep8, "1"),
    Call(159, kMember, FrameStep::kWorldStreamingSystemStep1, "0,1"),
    Call(160, kMember, FrameStep::kAmbientSpawnerSystemStep2, "1"),
    Call(161, kMember, FrameStep::kAmbientSpawnerSystemStep5, "1"),
    Call(162, kMember, FrameStep::kEntityManagerUpdate, "0,1"),
    Call(163, kMember, FrameStep::kEntityHandleRegistryStep, "0,1"),
    Call(164, kMember, FrameStep::kPlacedObjectWorldSystemAStep2, "0,1"),
    Call(165, kMember, FrameStep::kDeferredRequestQueueSystemStep2, "0,1"),
    Call(166, kMember, FrameStep::kDeferredRequestQueueSystemStep7, "0,1"),
    Submit(167, 9, kMember, FrameStep::kQuestObjectiveSystemStep, Jobs{}),
    Call(168, kMember, FrameStep::kDeferredRequestWorkerStep5, "1"),
    Submit(169, 11, kMember, FrameStep::kAiMovementSystemStep2, Jobs{}, "0,1", "0-8"),
    Call(170, kMember, FrameStep::kCommandSequenceSystemStep, "0,1", "0-3,5-8"),
    Call(171, kMember, FrameStep::kEventTableSystemStep, "0,1", "0-3,5-8"),
    Call(172, kMember, FrameStep::kGameMapDisplaySystemStep, "0,1", "0-3,5-8"),
    Call(173, kMember, FrameStep::kInteractionPointSystemStep, "0,1", "0-3,5-6,8"),
    Call(174, kMember, FrameStep::kPartyTalkManagerStep1),
    Call(175, kMember, FrameStep::kPartyTalkManagerStep2, "0,1", "0-3,6-8"),
    Call(176, kMember, FrameStep::kTalkManagerStep, "0,1", "0-3,5-6,8"),
    Call(177, kMember, FrameStep::kInteractionManagerStep, "0,1", "0-3,6-8"),
    Call(178, kMember, FrameStep::kEventDirectorStep1),
    Call(178, kMember, FrameStep::kEventDirectorStep2, "0,1", "0-3,5-8"),
    Submit(179, 84, kMember, FrameStep::kEventDirectorStep5, Jobs{}),
    Call(182, kObjectFunction, FrameStep::kUpdateScriptsLate, "0,1", "0-3,5-8"),
    Submit(183, 13, kMember, FrameStep::kComponentType37ManagerStep, Jobs{}, "0,1", "0-8,10-11"),
    Call(184, kMember, FrameStep::kPlayerControllerStep1),
    Call(184, kMember, FrameStep::kPlayerControllerStep2, "0,1", "0-8"),
    Call(184, kMember, FrameStep::kStageSelectSystemStep, "0,1", "0-8"),
    Call(185, kMember, FrameStep::kHitManagerStep, "0,1", "0-3,5-8"),
    Call(186, kObjectFunction, FrameStep::kUpdateCombatComponents, "0,1", "0-8,11,15-16"),
    Join(187, 14, Jobs{13}, "0,1"),
    Join(188, 12, Jobs{11}, "", "0-8"),
    Call(189, kObjectFunction, FrameStep::kUpdateAiAndQueries, "0,1", "0-8,11,15-16"),
    Submit(190, 71, kMember, FrameStep::kUiFlowManagerStep2, Jobs{}, "", "0-1,5,8"),
    Call(191, kMember, FrameStep::kPlayerCameraSupportSystemStep, "0,1"),
    Call(192, kMember, FrameStep::kGraphicsPresetSystemStep, "0,1"),
    Call(193, kMember, FrameStep::kSlowMotionControllerStep1, "0,1", "0-3,5-8,15-16"),
    Call(194, kMember, FrameStep::kEntityManagerStep1, "0,1", "0-3,5-8,11"),
    Call(195, kMember, FrameStep::kMagicSlotComponentManagerStep, "0,1", "0-3,5-8"),
    Call(196, kMember, FrameStep::kComponentType47ManagerStep, "0,1,5", "0-8,10-11"),
    Call(197, kMember, FrameStep::kComponentType49ManagerStep3, "0,1", "0-8,10-11"),
    Call(199, kObjectFunction, FrameStep::kCharacterStateComponentManagerStep1, "0,1,2", "0-8"),
    Call(200, kObjectFunction, FrameStep::kActionRequestComponentManagerStep1, "0,1,2", "0-8"),
    Submit(201, 17, kMember, FrameStep::kEqsSlotRegistryStep, Jobs{}, "0,1", "0-8,11,15-16"),
    Call(202, kObjectFunction, FrameStep::kCharacterStateComponentManagerStep5, "0,1,2", "0-8"),
    Call(203, kMember, FrameStep::kBattleParameterSystemAStep, "0,1", "0-8"),
    Call(204, kObjectFunction, FrameStep::kActionRequestComponentManagerStep2, "0,1,2", "0-8"),
    Call(205, kMember, FrameStep::kAiUpdateSchedulerStep, "0,1", "0-8"),
    Call(206, kObjectFunction, FrameStep::kCharacterStateComponentManagerStep4, "0,1,2", "0-8"),
    Call(207, kMember, FrameStep::kPlayerControllerStep3, "0,1,2", "0-8"),
    Call(208, kObjectFunction, FrameStep::kCharacterComponentManagerStep3, "0,1", "0-8,15-16"),
    Call(209, kMember, FrameStep::kEventDirectorStep3, "0,1", "0-3,5-8"),
    Call(210, kMember, FrameStep::kStageRulesStep, "0,1", "0-3,5-8"),
    Call(211, kMember, FrameStep::kCharacterSkinSystemStep, "0,1", "0-3,5-6,8"),
    Join(213, 10, Jobs{9}),
    Submit(214, 19, kMember, FrameStep::kProgressQueueStep, Jobs{}, "1", "0"),
    Call(215, kPlain, FrameStep::kCloseCharacterPreparationList),
    Call(216, kPlain, FrameStep::kBeginResourceCacheReleases),
    Call(217, kPlain, FrameStep::kFinishCharacterPhysics, "0,1,6,7", "9,15-16"),
    Call(218, kMember, FrameStep::kMapResourceSystemStep1),
    Call(219, kObjectFunction, FrameStep::kAnimationComponentManagerStep1, "0,1,6", "0-11,13,15-16"),
    Call(220, kMember, FrameStep::kSlowMotionSupportSystemStep, "", "9,15-16"),
    Call(221, kObjectFunction, FrameStep::kModelSetComponentManagerStep3, "0,1,6", "0-11,15-16"),
    Submit(221, 51, kMember, FrameStep::kComponentType5ManagerStep1, Jobs{}, "0,1,6", "0-11,15-16"),
    Submit(222, 78, kMember, FrameStep::kAnimationComponentManagerStep6, Jobs{}, "0,1,6", "9,15-16"),
    Submit(223, 63, kMember, FrameStep::kCharacterComponentManagerStep5, Jobs{}, "0,1,5", "0-11,15-16"),
    Call(224, kObjectFunction, FrameStep::kAnimationComponentManagerStep2, "0,1,6", "0-11,13,15-16"),
    Call(225, kObjectFunction, FrameStep::kAnimationComponentManagerStep3, "0,1,6", "0-11,13,15-16"),
    Call(226, kObjectFunction, FrameStep::kAnimationComponentManagerStep4, "0,1,6", "0-11,13,15-16"),
    Call(227, kObjectFunction, FrameStep::kModelSetComponentManagerStep1, "0,1,6", "0-11,13,15-16"),
    Call(228, kMember, FrameStep::kMotionClockUpdateDistanceBodies, "0,1,6", "0-11,13,15-16"),
    Join(229, 52, Jobs{51}),
    Join(230, 79, Jobs{78}),
    Join(231, 64, Jobs{63}),
    Call(232, kMember, FrameStep::kComponentType23ManagerStep, "0,1,7", "0-8,10,15-16"),
    Call(233, kObjectFunction, FrameStep::kAnimationComponentManagerStep5, "0,1,6", "9,15-16"),
    Call(234, kObjectFunction, FrameStep::kAnimationComponentManagerStep7, "0,1,6", "9,15-16"),
    Call(235, kMember, FrameStep::kComponentType27ManagerStep1, "0,1", "0-8"),
    Call(236, kMember, FrameStep::kPlacedObjectWorldSystemAStep6, "1"),
    Call(237, kMember, FrameStep::kDeferredRequestWorkerStep8, "1"),
    Call(238, kObjectFunction, FrameStep::kCharacterComponentManagerStep6, "0,1,5", "0-11,15-16"),
    Call(239, kObjectFunction, FrameStep::kCharacterComponentManagerStep7, "0,1,5", "0-11,15-16"),
    Call(240, kMember, FrameStep::kComponentType31ManagerStep1, "0,1,5", "0-11,15-16"),
    Call(241, kObjectFunction, FrameStep::kCharacterBodyComponentManagerStep2, "0,1,5", "0-11,15-16"),
    Call(242, kObjectFunction, FrameStep::kAnimationComponentManagerEmptyStep, "0,1,6", "9,15-16"),
    Call(243, kObjectFunction, FrameStep::kAnimationComponentManagerEmptyStep, "0,1,7", "9,15-16"),
    Call(244, kMember, FrameStep::kPlacedObjectWorldSystemAStep7, "1"),
    Call(245, kMember, FrameStep::kDeferredRequestWorkerStep9, "1"),
    Call(246, kMember, FrameStep::kDeferredRequestWorkerStep3, "0,1"),
    Join(247, 3, Jobs{2}),
    Call(247, kMember, FrameStep::kAiMovementSystemStep3, "0,1", "0-8"),
    Join(247, 18, Jobs{17}, "0,1", "0-8,11,15-16"),
    Call(248, kMember, FrameStep::kCollisionQueryManagerStep2, "0,1,5", "0-3,6-11"),
    Call(248, kMember, FrameStep::kCollisionQueryManagerStep3),
    Call(249, kObjectFunction, FrameStep::kStartCollisionBackgroundJob, "0,1,5", "0-3,5-11"),
    Call(250, kObjectFunction, FrameStep::kStartEffectBackgroundJob, "0,1", "0-3,5-8"),
    Call(251, kMember, FrameStep::kCollisionQueryManagerStep1, "0,1,5", "0-3,6-11"),
    Call(252, kObjectFunction, FrameStep::kWaitCollisionBackgroundJob, "0,1,5", "0-3,5-11"),
    Call(253, kMember, FrameStep::kPlacedObjectWorldSystemAStep8, "1"),
    Call(254, kMember, FrameStep::kCollisionQueryManagerStep4, "0,1,5", "0-11,15-16"),
    Call(255, kObjectFunction, FrameStep::kModelSetComponentManagerStep4, "0,1,6", "9,15-16"),
    Call(255, kMember, FrameStep::kComponentType5ManagerStep2, "0,1,6", "9,15-16"),
    Call(256, kObjectFunction, FrameStep::kWaitEffectBackgroundJob, "0,1", "0-3,5-8"),
    Call(257, kObjectFunction, FrameStep::kCharacterBodyComponentManagerStep3, "0,1,5", "0-11,15-16"),
    Call(258, kMember, FrameStep::kComponentType8ManagerStep, "0,1,5", "0-11,15-16"),
    Call(259, kObjectFunction, FrameStep::kCharacterComponentManagerStep8, "0,1,5", "0-11,15-16"),
    Call(260, kMember, FrameStep::kComponentType31ManagerStep2, "0,1,5", "0-11,15-16"),
    Call(261, kPlain, FrameStep::kPlaceFlaggedEntityLinks, "0,1,7", "0-10"),
    Call(262, kObjectFunction, FrameStep::kAnimationComponentManagerStep8, "0,1,6", "0-11,15-16"),
    Call(263, kObjectFunction, FrameStep::kAnimationComponentManagerStep9, "0,1,7", "9,15-16"),
    Call(264, kMember, FrameStep::kDeferredRequestWorkerRun, "0,1"),
    Call(265, kMember, FrameStep::kPlacedObjectWorldSystemDStep, "0,1", "0-3,7-8,10", kWhileHeld),
    Call(266, kMember, FrameStep::kComponentType5ManagerStep3, "0,1,6", "9"),
    Call(267, kObjectFunction, FrameStep::kAnimationComponentManagerStep10, "0,1,7", "9,15-16"),
    Call(268, kMember, FrameStep::kAttachedObjectComponentManagerStep2, "0,1,7", "0-11"),
    Submit(269, 53, kMember, FrameStep::kEffectComponentManagerStep1, Jobs{}, "0,1", "0-8,10-11,15-16"),
    Submit(270, 69, kMember, FrameStep::kCharacterComponentManagerStep9, Jobs{}, "0,1", "0-8,15-16"),
    Submit(271, 36, kMember, FrameStep::kAttachedRenderModelComponentManagerStep2, Jobs{}, "0,1", "0-3,5-8,11-12"),
    Submit(272, 37, kMember, FrameStep::kAttachedRenderModelComponentManagerStep3, Jobs{36}),
    Call(273, kMember, FrameStep::kLocatorComponentManagerStep, "0,1,7", "0-8,10,15-16"),
    Call(274, kPlain, FrameStep::kUpdateEntityLinks, "0,1,7", "0-8,10,15-16"),
    Submit(275, 61, kMember, FrameStep::kNavigationAgentComponentManagerStep2, Jobs{}, "0,1,7", "0-8,10-11"),
    Submit(276, 26, kMember, FrameStep::kEffectComponentManagerStep2, Jobs{53}, "0,1", "0-8,10-11,15-16"),
    Call(277, kMember, FrameStep::kComponentType22ManagerStep, "0,1,7", "0-8,10,15-16"),
    Call(278, kMember, FrameStep::kAttachedObjectComponentManagerStep1, "0,1,7", "0-8,10-11,15-16"),
    Join(279, 70, Jobs{69}),
    Join(279, 62, Jobs{61}),
    Join(280, 72, Jobs{71}),
    Call(281, kObjectFunction, FrameStep::kAnimationComponentManagerStep11, "0,1,7", "9,15-16"),
    Call(282, kMember, FrameStep::kTargetPointManagerUpdate),
    Call(283, kObjectFunction, FrameStep::kChildEntityComponentManagerStep, "0,1", "0-3,5-8"),
    Call(284, kMember, FrameStep::kPlayerControllerStep4, "0,1,2", "0-8,10-11,13,15-16"),
    Call(285, kMember, FrameStep::kAiMovementSystemStep4, "0,1", "0-8"),
    Call(286, kMember, FrameStep::kPlacedObjectRegistryUpdateLayers, "0,1", "0-8", kWhileHeld),
    Call(287, kMember, FrameStep::kNavigationSystemStep, "0,1", "0-1,6-8"),
    Call(288, kObjectFunction, FrameStep::kAnimationComponentManagerStep12, "0,1,7", "9,15-16"),
    Join(289, 54, Jobs{26}, "", "0-8,10-11,15-16"),
    Call(290, kPlain, FrameStep::kUpdatePositionalListener, "", "9,15-16"),
    Submit(290, 45, kPlain, FrameStep::kUpdateSoundEnvironment, Jobs{}, "", "9,15-16"),
    Call(291, kMember, FrameStep::kUiFlowManagerStep1, "", "0-1,5,8"),
    Call(292, kMember, FrameStep::kMagicManagerStep, "0,1", "0-8"),
    Call(293, kMember, FrameStep::kComponentType27ManagerStep2, "0,1", "0-8"),
    Join(294, 38, Jobs{36, 37}),
    Call(295, kObjectFunction, FrameStep::kFadeComponentManagerStep1),
    Submit(296, 65, kMember, FrameStep::kAnimationComponentManagerStep14, Jobs{}, "", "15-16"),
    Submit(297, 25, kMember, FrameStep::kAttachedRenderModelComponentManagerStep1, Jobs{}, "0,1,7", "0-8,10-11,15-16"),
    Submit(298, 29, kMember, FrameStep::kComponentType9ManagerStep1, Jobs{}, "0,1,7", "0-8,10-11,15-16"),
    Submit(299, 58, kMember, FrameStep::kCharacterComponentManagerStep10, Jobs{}, "0,1,7", "0-8,10-11,13,15-16"),
    Submit(300, 21, kMember, FrameStep::kModelSetComponentManagerStep2, Jobs{}, "0,1,6", "0-11,13,15-16"),
    Call(301, kMember, FrameStep::kCameraManagerUpdateFrame, "1,3", "0-2,4-6,8"),
    Call(302, kMember, FrameStep::kEffectComponentManagerStep3, "0,1", "0-8,10-11,15-16"),
    Submit(303, 59, kMember, FrameStep::kCharacterComponentManagerStep11, Jobs{58}, "0,1,7", "0-8,10-11,13,15-16"),
    Join(304, 31, Jobs{25}, "0,1", "0-3,5-8,15-16"),
    Call(305, kObjectFunction, FrameStep::kAnimationComponentManagerStep13, "0,1,7", "15-16"),
    Call(306, kMember, FrameStep::kMapResourceSystemStep2),
    Join(307, 22, Jobs{21}),
    Call(308, kMember, FrameStep::kSoundDirectorStep1, "", "0-1,8"),
    Call(308, kMember, FrameStep::kSoundDirectorStep2, "", "0-1,4-5,8"),
    Call(309, kPlain, FrameStep::kUpdateSoundListener, "0", "0-1,3,5,7-8"),
    Join(310, 20, Jobs{19}, "1"),
    Submit(311, 32, kMember, FrameStep::kCameraManagerStep, Jobs{}, "1,3", "0-2,4-6,8"),
    Submit(312, 34, kPlain, FrameStep::kUpdateEffectInstances, Jobs{59}, "0,1", "0-3,5-8"),
    Call(313, kObjectFunction, FrameStep::kUpdateUiFirst, "4", "0-1,8,11"),
    Call(318, kPlain, FrameStep::kCloseBackgroundRequestLists),
    Call(319, kMember, FrameStep::kPlacedObjectWorldSystemAStep3, "1"),
    Call(320, kMember, FrameStep::kAmbientSpawnerSystemStep3, "1"),
    Join(321, 33, Jobs{32}, "1,3", "0-2,4-6,8"),
    Join(322, 60, Jobs{59}),
    Join(323, 66, Jobs{65}),
    Call(324, kObjectFunction, FrameStep::kFadeComponentManagerStep2),
    Call(325, kMember, FrameStep::kModelComponentManagerStep1, "0,1", "0-3,5-8"),
    Call(327, kPlain, FrameStep::kUpdateGraphicsParameters, "0,1", "0-3,5-8,11-12"),
    Call(327, kPlain, FrameStep::kUpdateGraphicsParameterViews, "0,1"),
    Call(328, kMember, FrameStep::kDeferredRequestWorkerStep1, "", "0-1,5,8"),
    Call(328, kPlain, FrameStep::kUpdateEnvironmentParameters, "0,1", "0-8,12"),
    Join(329, 35, Jobs{34}, "0,1", "0-3,5-8"),
    Call(330, kObjectFunction, FrameStep::kFadeComponentManagerStep3),
    Join(331, 30, Jobs{29}),
    Call(332, kPlain, FrameStep::kSweepEffectInstances, "0,1", "0-3,5-8"),
    Call(333, kMember, FrameStep::kEntityAnchorStep2, "0,1", "0-8"),
    Call(334, kMember, FrameStep::kEntityManagerStep2),
    Call(335, kMember, FrameStep::kEntityAnchorStep1),
    Call(336, kMember, FrameStep::kWorldSectorGridStep, "0,1", "0-8"),
    Call(337, kObjectFunction, FrameStep::kUpdateUiSecond, "4", "0-1,8,11"),
    Call(338, kPlain, FrameStep::kUpdateMoviePlayers, "", "0-1,5,8"),
    Join(339, 46, Jobs{45}),
    Call(340, kMember, FrameStep::kEventDirectorStep4),
    Call(341, kMember, FrameStep::kDeferredRequestWorkerStep10, "1"),
    Call(342, kMember, FrameStep::kDeferredRequestQueueSystemStep4, "1"),
    Call(343, kMember, FrameStep::kComponentType24ManagerStep2),
    Submit(344, 86, kMember, FrameStep::kStageManagerStep, Jobs{}),
    Submit(345, 41, kMember, FrameStep::kComponentType5ManagerStep4, Jobs{}),
    Submit(347, 42, kMember, FrameStep::kCollisionQueryManagerStep5, Jobs{}),
    Submit(347, 43, kMember, FrameStep::kCollisionQueryManagerStep6, Jobs{42}, "0,1,5", "0-8,10-11", kWhileHeld),
    Submit(348, 39, kMember, FrameStep::kWorldStreamingSystemStep4, Jobs{42}, "0,1"),
    Call(349, kPlain, FrameStep::kWaitRendererFrameJob, "0,1,5", "0-8,10-11", kWhileHeld),
    Submit(350, 44, kMember, FrameStep::kPhysicsWorldSystemWorldStep, Jobs{43, 75, 41}, "5", "0-3,5-8,10-11,15-16", kWhileHeld),
    Submit(351, 67, kMember, FrameStep::kTriggerVolumeSystemStep1, Jobs{44}, "0,1,5", "0-8,10-11"),
    Submit(352, 47, kMember, FrameStep::kCharacterSoundComponentManagerStep, Jobs{44}, "0,1,7", "0-8,10-11"),
    Submit(353, 48, kMember, FrameStep::kComponentType9ManagerStep2, Jobs{44}, "0,1,7", "0-8,10-11"),
    Submit(354, 49, kMember, FrameStep::kCharacterComponentManagerStep4, Jobs{44}, "0,1,5", "0-8,10-11"),
    Submit(355, 40, kMember, FrameStep::kCollisionQueryManagerStep7, Jobs{44, 49}, "0,1,5", "0-8,10-11", kWhileHeld),
    Submit(356, 8, kMember, FrameStep::kPlayerControllerStep5, Jobs{44}, "0,1,2", "0-8"),
    Submit(357, 74, kMember, FrameStep::kCharacterStateComponentManagerStep6, Jobs{8}, "0,1,2", "0-8"),
    Submit(358, 76, kMember, FrameStep::kComponentType27ManagerStep3, Jobs{44}, "0,1", "0-8"),
    Submit(359, 73, kMember, FrameStep::kHitDetectionSystemGatherHitCandidates, Jobs{44}, "0,1,5", "0-8,10-11"),
    Submit(360, 85, kMember, FrameStep::kStatusEffectSystemStep1, Jobs{44}, "0,1", "0-3,5-8"),
    Join(361, 83, Jobs{82}),
    Call(362, kPlain, FrameStep::kFinishBackgroundRequestLists),
    Call(363, kMember, FrameStep::kPlacedObjectWorldSystemAStep4, "1"),
    Call(364, kMember, FrameStep::kAmbientSpawnerSystemStep4, "1"),
    Call(365, kMember, FrameStep::kDeferredRequestWorkerStep4, "1"),
    Call(366, kMember, FrameStep::kDeferredRequestWorkerStep6, "1"),
    Call(367, kMember, FrameStep::kDeferredRequestQueueSystemStep5, "1"),
    Call(368, kPlain, FrameStep::kStampStepStart),
    RendererHookJob(75, kMember, FrameStep::kComponentType24ManagerStep1),
};

}  // namespace

namespace frame_schedule {

const ScheduleEntry* Entries() { return kSchedule; }
size_t EntryCount() { return sizeof(kSchedule) / sizeof(kSchedule[0]); }

}  // namespace frame_schedule
