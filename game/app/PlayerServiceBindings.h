#pragma once
// PlayerServiceBindings: what the character skin system and the equipment manager need of the
// world above the shared services, given by the assembly that knows every subsystem: their
// stage and game-data listeners, the skin system's place in entity construction (a component-
// manager listener of the entity manager that holds back an entity until its skin has loaded),
// the entity manager's weapon creations and the shared character resources. The world-system
// builder installs it once the systems exist (before their Initialize) and removes it after the
// destroy pass. Neighbours that do not answer yet (conditions, inventory categories, the party's
// spawning, the leader's weapon hand) answer "none". Main thread only.
class PlayerServiceBindings {
public:
    PlayerServiceBindings();
    ~PlayerServiceBindings();
    PlayerServiceBindings(const PlayerServiceBindings&) = delete;
    PlayerServiceBindings& operator=(const PlayerServiceBindings&) = delete;

    void Install();
    void Uninstall();

private:
    struct Parts;
    Parts* m_parts;
};

extern PlayerServiceBindings g_playerServiceBindings;
