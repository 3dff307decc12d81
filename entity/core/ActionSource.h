#pragma once
// ActionSource: an object that chooses a character's actions (the player's input, an AI). The
// character's action-source component owns the one it holds and tells it when it is attached,
// replaced or detached; the character's action requests take their actions from their current
// source, falling back to the remembered one. Main thread.
class ActionSource {
public:
    virtual ~ActionSource() = default;
    virtual void OnAttached() {}
    // Another source takes this one's place (it is destroyed next).
    virtual void OnReplaced() {}
    // The component lets the source go (it is destroyed next).
    virtual void OnDetached() {}
};
