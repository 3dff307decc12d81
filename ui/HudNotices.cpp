#include "ui/HudNotices.h"

HudNotices* g_hudNotices = nullptr;
