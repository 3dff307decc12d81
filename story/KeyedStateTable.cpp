#include "story/KeyedStateTable.h"

KeyedStateTable* g_keyedStateTable = nullptr;
