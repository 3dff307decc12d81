#include "entity/core/StandInComponents.h"
