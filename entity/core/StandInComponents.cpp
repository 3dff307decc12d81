#include "entity/core/StandInComponents.h"

TORVALE_DEFINE_RUNTIME_TYPE(ComponentType34, Component);
