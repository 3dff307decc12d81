#pragma once
// The streaming focus that scripts ask for (request flag 28): the first entry of the list whose
// layout id names a placed object of the main layer points world 0's streaming focus at that
// object; without one the override is removed. Main thread only.
struct StreamingFocusList;

void RefreshStreamingFocus(const StreamingFocusList& list);
