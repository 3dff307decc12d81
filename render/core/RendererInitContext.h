#pragma once
// RendererInitContext: the resources the renderer waits for before its first frame. Passes add
// the effect files and textures they request during their initialisation; the readiness gate
// asks whether every listed resource has finished loading, whatever the outcome. The list holds
// no references (each pass keeps its own) and allows duplicates. Main thread only; owned by the
// Renderer for its whole life.
#include <cstdint>
#include <vector>

class RenderPass;
class Resource;

class RendererInitContext {
public:
    // Appends `resource` to the list `pass` points to (nothing without a list or a resource).
    static void AddPendingResource(RenderPass* pass, Resource* resource);

    void Add(Resource* resource) { m_resources.push_back(resource); }
    // True when every listed resource's load state is 1 (finished).
    bool AllFinished() const;
    uint32_t Count() const { return static_cast<uint32_t>(m_resources.size()); }
    Resource* At(uint32_t index) const { return m_resources[index]; }
    // Gives back the storage beyond the entries (after the readiness gate passed).
    void ShrinkToFit() { m_resources.shrink_to_fit(); }
    size_t Capacity() const { return m_resources.capacity(); }

private:
    std::vector<Resource*> m_resources;
};
