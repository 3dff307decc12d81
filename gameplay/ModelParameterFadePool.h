#pragma once
// ModelParameterFadePool: the model-parameter fades a character runs, at most 16 at once. Each
// fade names the parameter (its own copy of the text), holds one reference on the object it
// writes into, and runs for its delay plus its duration; the pool advances them in the order
// they started and ends each that has run its time, releasing what it held. Writing the
// interpolated value into the model belongs to the model side. Kept by value in the character
// component; main thread.
#include <cstdint>
#include <string>

class RefCountedObject;

struct ModelParameterFade {
    std::string name;
    RefCountedObject* heldObject = nullptr;  // one reference while the fade runs (may be null)
    uint32_t kind = 0;
    float elapsed = 0.0f;
    float delay = 0.0f;
    float duration = 0.0f;

    void Update(float seconds) { elapsed += seconds; }
    bool IsFinished() const { return elapsed >= delay + duration; }
};

class ModelParameterFadePool {
public:
    static constexpr uint32_t kNodeCount = 16;

    ModelParameterFadePool();
    ~ModelParameterFadePool();
    ModelParameterFadePool(const ModelParameterFadePool&) = delete;
    ModelParameterFadePool& operator=(const ModelParameterFadePool&) = delete;

    // A new fade at the end of the running ones, taking a reference on `heldObject`; null (and
    // no reference taken) when 16 already run.
    ModelParameterFade* Start(const char* name, uint32_t kind, RefCountedObject* heldObject, float delay,
                              float duration);
    // Advances every running fade by `seconds`; those that have run their delay plus duration
    // end (also one whose delay and duration are both 0, at its first update).
    void Update(float seconds);
    // Ends every running fade at once.
    void ReleaseAll();
    // Ends at once every running fade of that name whose kind (below 32) has its bit in
    // `kindMask`; answers how many ended.
    uint32_t EndMatching(const char* name, uint32_t kindMask);
    uint32_t GetActiveCount() const;
    // The running fade at position `index` in start order, or null.
    const ModelParameterFade* GetActive(uint32_t index) const;

private:
    struct Node {
        Node* next = nullptr;
        Node* previous = nullptr;
        ModelParameterFade* payload = nullptr;
    };
    static void Unlink(Node* node);
    static void LinkBefore(Node* head, Node* node);
    void End(Node* node);

    Node m_nodes[kNodeCount];
    ModelParameterFade m_payloads[kNodeCount];
    Node m_active;  // self-linked when empty
    Node m_free;
};
