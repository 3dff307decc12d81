#pragma once
// MediaGroup: drives its children through one set of states. Each operation goes to the
// children in order and stops at the first that fails, answering its code; when all succeed the
// group takes the operation's state. It becomes ready once every child is. Owns its children.
#include <vector>

#include "render/movie/MediaComponent.h"

class MediaGroup final : public MediaComponent {
public:
    ~MediaGroup() override;

    // Appends a child unless it is listed already; the group then owns it.
    void Add(MediaComponent* child);
    // Takes a child out; the caller owns it again.
    void Remove(MediaComponent* child);
    bool Contains(const MediaComponent* child) const;

    Result Update(double seconds) override;
    Result Open() override { return Apply([](MediaComponent& c) { return c.Open(); }, kOpening); }
    Result Close() override { return Apply([](MediaComponent& c) { return c.Close(); }, kStopped); }
    Result Start() override { return Apply([](MediaComponent& c) { return c.Start(); }, kPlaying); }
    Result StartAt(double seconds) override
    {
        return Apply([seconds](MediaComponent& c) { return c.StartAt(seconds); }, kPlaying);
    }
    Result Stop() override { return Apply([](MediaComponent& c) { return c.Stop(); }, kStopped); }
    Result Pause() override { return Apply([](MediaComponent& c) { return c.Pause(); }, kPaused); }
    Result Resume() override { return Apply([](MediaComponent& c) { return c.Resume(); }, kPlaying); }
    Result Seek(double seconds) override
    {
        return Apply([seconds](MediaComponent& c) { return c.Seek(seconds); }, m_state);
    }
    Result SeekToClock(int64_t clock) override
    {
        return Apply([clock](MediaComponent& c) { return c.SeekToClock(clock); }, m_state);
    }

private:
    template <class Operation>
    Result Apply(Operation operation, int32_t state)
    {
        for (MediaComponent* child : m_children) {
            const Result r = operation(*child);
            if (Failed(r)) {
                return r;
            }
        }
        m_state = state;
        return 0;
    }

    std::vector<MediaComponent*> m_children;
};
