#pragma once
// ContentPack: a ".pac" file loaded like any resource (a character's pack, a map's timeline
// pack) whose members become resources of their own. It reads the whole file, checks its
// index, creates a resource per member from the pack's bytes and finishes once every member
// has loaded. Its members live at least as long as it does.
#include "data/resource/Resource.h"
#include "host/sync/CriticalSection.h"

#include <memory>
#include <vector>

class StoragePack;

class ContentPack final : public Resource
{
public:
    ContentPack();
    ~ContentPack() override;

    TORVALE_DECLARE_RUNTIME_TYPE();

    static Resource* Create(void* bound, void* userData);

    int32_t Update() override;
    void OnFinalRelease() override;
    void BeforeReload(const void* data, uint64_t size) override;
    Resource* const* GetDependents(uint32_t* count) override;
    uint64_t GetMemorySize() override { return sizeof(*this); }

    uint32_t MemberCount();

private:
    static constexpr int32_t kStepParse = 4;
    static constexpr int32_t kStepMembers = 5;

    Result ParseContentPack();
    void ReleaseMembers();

    std::unique_ptr<StoragePack> m_pack;
    std::vector<Resource*> m_members;
    host::CriticalSection m_section;
    bool m_freeData = false;
};
