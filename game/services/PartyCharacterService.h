#pragma once
// PartyCharacterService: prepares characters outside entity creation (the party's members
// before they are built). Systems that know which files a character needs register a listener;
// to prepare a described character the service asks every listener to add its paths to the
// request, and a character is ready once every listener says so. Not owned by its listeners;
// reached through g_partyCharacterService while its owner keeps it. Main thread.
#include <cstdint>
#include <vector>

class ResourceRequestSet;

// A character described by its values rather than an origin row (party characters).
struct DescribedCharacter {
    uint32_t originId = 0;
    uint32_t characterId = 0;
    uint32_t variant = 0;
    uint32_t appearanceKey1 = 0;
    uint32_t appearanceKey2 = 0;
};

class PartyCharacterListener {
public:
    // Adds the files the described character needs to the request.
    virtual void RequestDescribedCharacter(const DescribedCharacter& description, ResourceRequestSet* request) = 0;
    // Whether what this listener prepared is ready (both readiness questions of the service).
    virtual bool IsCharacterReady() const { return true; }
    virtual bool AreCharacterResourcesReady() const { return true; }

protected:
    ~PartyCharacterListener() = default;
};

class PartyCharacterService {
public:
    // False when the listener is already registered.
    bool AddListener(PartyCharacterListener* listener);
    void RemoveListener(PartyCharacterListener* listener);
    uint32_t GetListenerCount() const { return static_cast<uint32_t>(m_listeners.size()); }

    // Every listener adds the described character's files to the request.
    void RequestCharacter(const DescribedCharacter& description, ResourceRequestSet* request) const;
    // True when every listener answers both readiness questions with true.
    bool IsReady() const;

private:
    std::vector<PartyCharacterListener*> m_listeners;
};

extern PartyCharacterService* g_partyCharacterService;
