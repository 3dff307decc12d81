// The variants of a model set: switching a group now or through its transition timelines, the
// per-frame update of the playing variant timelines, the node polling and the variant actions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/tables/DataRow.h"
#include "data/tables/DataTable.h"
#include "entity/core/Entity.h"
#include "entity/core/ModelSetComponent.h"
#include "entity/core/OriginRows.h"
#include "platform/core/DeltaTimer.h"

namespace model_set_variants {

// Column 3 of a data table 379 row: the group index; column 2: the variant's own timeline.
constexpr uint32_t kGroupColumn = 3;
constexpr uint32_t kOwnTimelineColumn = 2;
// Byte 16 of the row: play the own timeline after a transition into the variant.
constexpr uint32_t kFollowUpByte = 16;
// Transition rows: from, to, timeline.
constexpr uint32_t kFromColumn = 1;
constexpr uint32_t kToColumn = 2;
constexpr uint32_t kTransitionTimelineColumn = 3;
// Action rows: variant, timeline.
constexpr uint32_t kActionVariantColumn = 1;
constexpr uint32_t kActionTimelineColumn = 2;
constexpr uint32_t kTimelineLengthAt = 28;

int32_t Column(const DataRow* row, uint32_t column) { return static_cast<int32_t>(RowWord(row, column)); }

// The length of a timeline record in seconds (its frame count at +28, else its last clip end).
double TimelineSeconds(const ModelSetTimelinePlayer& player, const uint8_t* record)
{
    int32_t frames = 0;
    if (record != nullptr) {
        std::memcpy(&frames, record + kTimelineLengthAt, sizeof(frames));
    }
    if (frames <= 0) {
        frames = const_cast<ModelSetTimelinePlayer&>(player).GetTimeline().GetEndFrame();
    }
    return frames > 0 ? frames / TimelineInstance::kFramesPerSecond : 0.0;
}

}  // namespace model_set_variants

using namespace model_set_variants;

const DataRow* ModelSetComponent::FindVariantRow(int32_t variantId) const
{
    const DataTable* table = FindUsableTable(kVariantTable);
    const DataRow* row = table != nullptr ? table->FindRowByPair(uint32_t(modelSetId), uint32_t(variantId)) : nullptr;
    return row != nullptr && !row->IsEmpty() ? row : nullptr;
}

int32_t ModelSetComponent::GetVariantGroupIndex(int32_t variantId) const
{
    return Column(FindVariantRow(variantId), kGroupColumn);
}

bool ModelSetComponent::PlayGroupTimeline(VariantGroup& group, int32_t index)
{
    const uint8_t* record = GetTimelineRecord(index);
    if (record == nullptr) {
        return false;
    }
    const Entity* entity = GetEntity();
    if (!group.timeline.Bind(record, entity != nullptr ? entity->GetId() : 0)) {
        return false;
    }
    group.timelineRecord = record;
    group.timelineState = kTimelinePlaying;
    group.nextDelta = 0.0;
    return true;
}

void ModelSetComponent::FinishGroupTimeline(VariantGroup& group)
{
    if (!IsGroupPlaying(group)) {
        return;
    }
    const double length = TimelineSeconds(group.timeline, group.timelineRecord);
    TimelineInstance& timeline = group.timeline.GetTimeline();
    timeline.AdvanceTime(std::max(length - timeline.GetTime(), 0.0));
    if (timeline.looping && timeline.GetStartFrame() != timeline.GetEndFrame()) {
        timeline.ClearClock();
    }
}

void ModelSetComponent::StopGroupTimeline(VariantGroup& group)
{
    if (group.timeline.IsBound()) {
        group.timeline.GetTimeline().EndRunningClips();
    }
    group.timelineState &= ~(kTimelinePlaying | kTimelineSkipAdvance);
}

bool ModelSetComponent::SetGroupVariantNow(VariantGroup& group, int32_t variant, bool force)
{
    if (!force && variant == group.current && group.settled != 0) {
        return true;
    }
    const DataRow* row = FindVariantRow(variant);
    if (row == nullptr) {
        return false;
    }
    float duration = 0.0f;
    const int32_t own = Column(row, kOwnTimelineColumn);
    if (GetTimelineRecord(own) != nullptr) {
        if (IsGroupPlaying(group)) {
            FinishGroupTimeline(group);
            StopGroupTimeline(group);
            NotifyVariantReached(group.groupIndex, group.current);
        }
        group.speed = 1.0f;
        if (PlayGroupTimeline(group, own)) {
            MarkActive();
            duration = float(TimelineSeconds(group.timeline, group.timelineRecord));
        }
    }
    if (m_tree != nullptr) {
        m_tree->RefreshEffectNodes();
    }
    const int32_t old = group.current;
    group.followUp = 0;
    group.current = variant;
    group.settled = 1;
    group.endedSent = 0;
    NotifyVariantChangeStarted(group.groupIndex, old, variant, duration);
    return true;
}

bool ModelSetComponent::SetGroupVariantFaded(VariantGroup& group, int32_t target, float speed)
{
    if (target == group.current) {
        if (group.settled == 0) {
            SetGroupVariantNow(group, target, false);
        }
        return true;
    }
    const DataTable* transitions = FindUsableTable(kTransitionTable);
    const DataRowSpan rows = transitions != nullptr ? transitions->GetGroupRows(uint32_t(modelSetId)) : DataRowSpan{};
    const auto firstRow = [&](auto&& accept) -> const DataRow* {
        for (uint32_t i = 0; i < rows.count; ++i) {
            if (accept(rows.first[i])) {
                return &rows.first[i];
            }
        }
        return nullptr;
    };
    const DataRow* direct = firstRow([&](const DataRow& row) {
        return Column(&row, kFromColumn) == group.current && Column(&row, kToColumn) == target;
    });
    int32_t b = direct != nullptr ? Column(direct, kTransitionTimelineColumn) : -1;
    const DataRow* targetRow = FindVariantRow(target);
    const int32_t followUp = RowByte(targetRow, kFollowUpByte) != 0 ? Column(targetRow, kOwnTimelineColumn) + 1 : 0;

    if (direct == nullptr) {
        // Walk back from the target until the current variant is reached. A table whose rows form
        // a cycle elsewhere would never end the walk: it may take at most one step per row.
        int32_t d = target;
        int32_t e = 0;
        bool reached = false;
        for (uint32_t steps = 0; steps < rows.count; ++steps) {
            const DataRow* row = firstRow([&](const DataRow& r) {
                return Column(&r, kToColumn) == d && Column(&r, kFromColumn) != e;
            });
            if (row == nullptr) {
                return false;
            }
            if (Column(row, kFromColumn) == group.current) {
                reached = true;
                break;
            }
            e = d;
            d = Column(row, kFromColumn);
        }
        if (!reached) {
            return false;
        }
        const DataRow* into = firstRow([&](const DataRow& r) { return Column(&r, kToColumn) == target; });
        b = into != nullptr ? Column(into, kTransitionTimelineColumn) : -1;
        if (b == -1) {
            return false;
        }
        const int32_t f = Column(into, kFromColumn);
        const DataRow* fRow = FindVariantRow(f);
        const int32_t fOwn = Column(fRow, kOwnTimelineColumn);
        if (fRow != nullptr && GetTimelineRecord(fOwn) != nullptr) {
            if (IsGroupPlaying(group)) {
                FinishGroupTimeline(group);
                StopGroupTimeline(group);
                NotifyVariantReached(group.groupIndex, group.current);
            }
            // The group shows f at once, then plays the transition from f.
            if (PlayGroupTimeline(group, fOwn)) {
                FinishGroupTimeline(group);
                StopGroupTimeline(group);
            }
            MarkActive();
            NotifyVariantReached(group.groupIndex, f);
        }
    }

    float duration = 0.0f;
    if (GetTimelineRecord(b) != nullptr) {
        if (IsGroupPlaying(group)) {
            FinishGroupTimeline(group);
            StopGroupTimeline(group);
            NotifyVariantReached(group.groupIndex, group.current);
        }
        group.speed = speed;
        if (PlayGroupTimeline(group, b)) {
            MarkActive();
            duration = float(TimelineSeconds(group.timeline, group.timelineRecord));
        }
    }
    const int32_t old = group.current;
    NotifyVariantChangeStarted(group.groupIndex, old, target, duration);
    group.followUp = followUp;
    group.current = target;
    group.settled = 1;
    group.endedSent = 0;
    return true;
}

void ModelSetComponent::FinishGroupVariant(VariantGroup& group, int32_t variant)
{
    if (variant != group.current || !IsGroupPlaying(group)) {
        return;
    }
    FinishGroupTimeline(group);
    StopGroupTimeline(group);
    group.followUp = 0;
    NotifyVariantReached(group.groupIndex, group.current);
}

ModelSetComponent::VariantGroup* ModelSetComponent::FindGroupOfVariant(int32_t variantId)
{
    const DataRow* row = FindVariantRow(variantId);
    return row != nullptr ? FindGroup(Column(row, kGroupColumn)) : nullptr;
}

bool ModelSetComponent::SetVariantFade(int32_t variantId, float speed)
{
    VariantGroup* group = FindGroupOfVariant(variantId);
    return group != nullptr && SetGroupVariantFaded(*group, variantId, speed);
}

bool ModelSetComponent::SetVariant(int32_t variantId)
{
    VariantGroup* group = FindGroupOfVariant(variantId);
    return group != nullptr && SetGroupVariantNow(*group, variantId, false);
}

bool ModelSetComponent::SetVariantForced(int32_t variantId)
{
    VariantGroup* group = FindGroupOfVariant(variantId);
    return group != nullptr && SetGroupVariantNow(*group, variantId, true);
}

void ModelSetComponent::ResetVariants()
{
    for (uint32_t i = 0; i < m_groupCount; ++i) {
        SetGroupVariantNow(m_groups[i], m_groups[i].initial, false);
    }
}

bool ModelSetComponent::SwitchVariant(int32_t variantId)
{
    VariantGroup* group = FindGroupOfVariant(variantId);
    if (group == nullptr) {
        return false;
    }
    return SetGroupVariantFaded(*group, variantId, 1.0f) || SetGroupVariantNow(*group, variantId, false);
}

bool ModelSetComponent::FinishVariant(int32_t variantId)
{
    if (VariantGroup* group = FindGroupOfVariant(variantId)) {
        FinishGroupVariant(*group, variantId);
    }
    return false;
}

bool ModelSetComponent::PlayVariantAction(int32_t actionId)
{
    const DataTable* actions = FindUsableTable(kActionTable);
    const DataRow* row = actions != nullptr ? actions->FindRowByPair(uint32_t(modelSetId), uint32_t(actionId)) : nullptr;
    if (row == nullptr || row->IsEmpty()) {
        return false;
    }
    const int32_t variant = Column(row, kActionVariantColumn);
    const int32_t timeline = Column(row, kActionTimelineColumn);
    VariantGroup* group = FindGroupOfVariant(variant);
    if (group != nullptr && GetTimelineRecord(timeline) != nullptr) {
        if (IsGroupPlaying(group[0])) {
            // The playing timeline runs to its end on the next update; the action follows it.
            const double length = TimelineSeconds(group->timeline, group->timelineRecord);
            group->nextDelta = std::max(length - group->timeline.GetTimeline().GetTime(), 0.0);
            group->timelineState |= kTimelineSkipAdvance;
            group->followUp = timeline + 1;
        } else {
            group->followUp = 0;
            group->speed = 1.0f;
            PlayGroupTimeline(*group, timeline);
        }
    }
    MarkActive();
    return true;
}

void ModelSetComponent::UpdateVariants(const DeltaTimer& timer)
{
    bool idle = m_tree == nullptr || !m_tree->HasAnimatedSkeleton();
    double ticks = double(timer.delta);
    if (m_deltaOverride >= 0.0f) {
        ticks = std::max(std::floor(double(m_deltaOverride) * kTicksPerSecond + 0.5), 0.0);
        m_deltaOverride = -1.0f;
    }
    for (uint32_t i = 0; i < m_groupCount; ++i) {
        VariantGroup& group = m_groups[i];
        if (!IsGroupPlaying(group)) {
            continue;
        }
        idle = false;
        if ((group.timelineState & kTimelineSkipAdvance) != 0) {
            group.timelineState &= ~kTimelineSkipAdvance;
        } else {
            group.nextDelta = std::max(0.0, ticks * timer.timeScale / kTicksPerSecond * double(group.speed));
        }
        TimelineInstance& timeline = group.timeline.GetTimeline();
        timeline.AdvanceTime(group.nextDelta);
        group.nextDelta = 0.0;
        const double length = TimelineSeconds(group.timeline, group.timelineRecord);
        if (timeline.looping || timeline.GetTime() < length) {
            continue;
        }
        if (group.endedSent == 0) {
            NotifyVariantReached(group.groupIndex, group.current);
        }
        StopGroupTimeline(group);
        group.endedSent = 0;
        if (group.followUp > 0) {
            const int32_t next = group.followUp - 1;
            group.followUp = 0;
            group.speed = 1.0f;
            if (PlayGroupTimeline(group, next)) {
                group.endedSent = 1;
            }
        }
    }
    if (m_tree != nullptr) {
        m_tree->ClearUpdateBits();
    }
    if (idle) {
        flags |= kFlagIdle;
    } else {
        flags &= ~(kFlagIdle | kFlagIdleSeen);
    }
}

void ModelSetComponent::PollNodes()
{
    if (m_tree != nullptr && m_tree->PollNodes() && (flags & kFlagIdle) != 0) {
        flags &= ~(kFlagIdle | kFlagIdleSeen);
    }
}
