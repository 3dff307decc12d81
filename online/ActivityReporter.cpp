#include "online/ActivityReporter.h"

ActivityReporter* g_activityReporter = nullptr;

ActivityReporter::~ActivityReporter()
{
    g_activityReporter = nullptr;
}
