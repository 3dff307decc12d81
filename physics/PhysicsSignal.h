#pragma once
// Subscriptions of physics-layer objects to the kit's signals (step, contact and body events).
// The kit calls the callback with the object and the signal's arguments each time the signal
// fires; the newest subscriber hears first. Change subscriptions only while the world that
// fires the signal is held exclusively.
#include "host/kit/kit_runtime.h"

template <typename... Args>
void SignalSubscribe(kit::Signal<Args...>& signal, void* object, typename kit::Signal<Args...>::Callback callback)
{
    signal.Subscribe(object, callback);
}

// Removes the subscription made for that object and callback; false when there is none.
template <typename... Args>
bool SignalUnsubscribe(kit::Signal<Args...>& signal, void* object, typename kit::Signal<Args...>::Callback callback)
{
    return signal.Unsubscribe(object, callback);
}
