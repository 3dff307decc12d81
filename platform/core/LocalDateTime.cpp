#include "platform/core/LocalDateTime.h"

#include "host/clock/HostClock.h"

void LocalDateTime::Now(LocalDateTime* out)
{
    FromSeconds(out, host::ReadWallClockSeconds());
}

void LocalDateTime::FromSeconds(LocalDateTime* out, int64_t secondsSince1970)
{
    *out = LocalDateTime{};
    out->secondsSince1970 = secondsSince1970;
    if (secondsSince1970 == 0)
        return;
    host::CalendarTime calendar{};
    if (!host::ToLocalCalendar(secondsSince1970, &calendar))
        return;
    out->second = calendar.second;
    out->minute = calendar.minute;
    out->hour = calendar.hour;
    out->dayOfMonth = calendar.dayOfMonth;
    out->month = calendar.month;
    out->yearsSince1900 = calendar.yearsSince1900;
    out->weekday = calendar.weekday;
    out->dayOfYear = calendar.dayOfYear;
    out->daylightSaving = calendar.daylightSaving;
}
