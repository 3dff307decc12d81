#pragma once
// FeatureRestrictions: the feature restriction bits. One instance, created by the world-system
// builder and reached through g_featureRestrictions from then until the builder's destroy pass; its
// world-system operations do nothing yet. Main thread only.
#include "game/world/WorldObject.h"

class FeatureRestrictions : public WorldObject<FeatureRestrictions> {
public:
    FeatureRestrictions() = default;
    ~FeatureRestrictions() override;
};

extern FeatureRestrictions* g_featureRestrictions;
