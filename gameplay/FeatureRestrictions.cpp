#include "gameplay/FeatureRestrictions.h"

FeatureRestrictions* g_featureRestrictions = nullptr;

FeatureRestrictions::~FeatureRestrictions()
{
    g_featureRestrictions = nullptr;
}
