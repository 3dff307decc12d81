#pragma once
// How a script takes part in request flags: turning on gives it a RequestHolder (kept through the
// script's request key); turning off gives up every flag it still holds, with their release
// effects, and then frees the holder. A script that leaves while holding flags therefore never
// leaves a feature locked or a music layer held. Main thread only.
struct RequestHolder;

// False when turning on and no holder can be made (or there is no arbiter); turning on twice
// keeps the first holder.
bool SetRequestParticipation(RequestHolder** requestKey, bool on);
