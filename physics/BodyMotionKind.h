#pragma once
// The motion kinds of body descriptions and which kit bodies the physics layer may change.
#include "host/kit/kit_world.h"

#include <cstdint>

// Motion kind 3 dynamic, 2 keyframed, any other static.
inline kit::MotionType MotionTypeOfKind(uint32_t motionKind)
{
    return motionKind == 3 ? kit::MotionType::Dynamic
         : motionKind == 2 ? kit::MotionType::Keyframed
                           : kit::MotionType::Static;
}

// A live body that is static, dynamic or keyframed.
inline bool IsChangeableBody(const kit::Reader& reader, int64_t body)
{
    return reader.IsValid(body) &&
           (reader.Flags(body) & (kit::kBodyIsStatic | kit::kBodyIsDynamic | kit::kBodyIsKeyframed)) != 0;
}
