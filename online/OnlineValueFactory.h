#pragma once
// The online services' value factory singleton. Least form: it exists or not.
#include "platform/core/Result.h"

constexpr Result kResultOnlineExists = ResultCode(0x960b0000);
constexpr Result kResultOnlineNoMemory = ResultCode(0x960b0002);

class OnlineValueFactory {
public:
    static OnlineValueFactory* Get();
    // 0x960b0000 when one exists, 0x960b0002 (reported) when it cannot be allocated.
    static Result Create();
    static void Destroy();

private:
    OnlineValueFactory() = default;
};
