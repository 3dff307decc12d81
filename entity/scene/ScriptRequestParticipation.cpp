#include "entity/scene/ScriptRequestParticipation.h"

#include "entity/scene/ScriptRequestFlags.h"

bool SetRequestParticipation(RequestHolder** requestKey, bool on)
{
    ScriptRequestFlags* flags = ScriptRequestFlags::Get();
    if (flags == nullptr) {
        return !on;
    }
    if (on) {
        return *requestKey != nullptr || flags->AddHolder(requestKey);
    }
    if (*requestKey != nullptr) {
        flags->ReleaseAll(requestKey);
        flags->RemoveHolder(requestKey);
    }
    return true;
}
