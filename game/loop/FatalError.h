#pragma once
// Programming errors that the game frame cannot continue from (a hold flag or channel bit out
// of range): the message goes to the error output and the program stops.
#include <cstdint>

[[noreturn]] void FatalRangeError(const char* what, int64_t value);
