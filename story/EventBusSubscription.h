#pragma once
// EventBusSubscription: keeps one listener on the global event bus from Start to Stop, and at the
// latest until the subscription is destroyed. The listener owns it as a member, so a manager that
// hears the bus between its Initialize and Release cannot leave a dangling entry behind. Main
// thread only.
class GameEventListener;

class EventBusSubscription {
public:
    explicit EventBusSubscription(GameEventListener* listener) : m_listener(listener) {}
    ~EventBusSubscription() { Stop(); }
    EventBusSubscription(const EventBusSubscription&) = delete;
    EventBusSubscription& operator=(const EventBusSubscription&) = delete;

    // Adds the listener when a bus exists (once, however often it is called); returns whether it
    // is on the bus.
    bool Start();
    // Takes the listener off the bus it was added to, if that bus still exists.
    void Stop();
    bool IsActive() const { return m_active; }

private:
    GameEventListener* m_listener;
    bool m_active = false;
};
