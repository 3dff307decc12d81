#pragma once
// CharacterBodyListener: told when a character body jumps (teleports) or is moved by a transform
// change, so that what follows the body (sound emitters, attached objects, AI action nodes) can
// jump with it. Registered with the body by the listener's own Initialize (at most 10 per body)
// and removed in its Shutdown. Main thread.
#include <cstdint>

class CharacterBodyComponent;

class CharacterBodyListener {
public:
    // Reasons of a teleport.
    static constexpr uint32_t kPlainMove = 0;
    static constexpr uint32_t kImmediate = 1;
    static constexpr uint32_t kByWorldTransform = 2;

    virtual ~CharacterBodyListener() = default;
    virtual void OnTeleported(CharacterBodyComponent& body, uint32_t reason) = 0;
    // A move by a transform change; by default a teleport of reason 0.
    virtual void OnMoved(CharacterBodyComponent& body) { OnTeleported(body, kPlainMove); }
};
