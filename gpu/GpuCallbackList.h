#pragma once
// GpuCallbackList: a list of device callbacks (mid-frame, end-of-frame, device release and
// recreation, resize listeners). Each node holds a function, its user data and a few bytes of the
// callback's own data; running the list calls every node whose user data is set, in list order.
// The first four nodes live inside the list. Not locked itself: the device guards each list with
// its critical section.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class GpuCallbackList {
public:
    static constexpr uint32_t kInlineNodes = 4;
    static constexpr size_t kStorageBytes = 32;
    using Callback = void (*)(void* userData, void* storage);
    // A resize listener also gets the addresses of the window pointer, the new width and height.
    using ResizeCallback = void (*)(void* userData, void* storage, void* window, void* width, void* height);

    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        void* function = nullptr;
        void* userData = nullptr;
        alignas(8) uint8_t storage[kStorageBytes] = {};
    };

    explicit GpuCallbackList(uint32_t inlineNodes = kInlineNodes);
    GpuCallbackList(const GpuCallbackList&) = delete;
    GpuCallbackList& operator=(const GpuCallbackList&) = delete;

    // Appends a node; `bytes` (at most kStorageBytes) are copied into its storage. Null when full
    // of memory or the data does not fit.
    Node* Add(Callback callback, void* userData, const void* data = nullptr, size_t bytes = 0);
    Node* AddResize(ResizeCallback callback, void* userData, const void* data = nullptr, size_t bytes = 0);
    // As AddResize, at the front of the list: it runs before the listeners added earlier.
    Node* AddResizeFront(ResizeCallback callback, void* userData, const void* data = nullptr, size_t bytes = 0);
    void Remove(Node* node);
    uint32_t Count() const { return m_count; }

    void Run();
    void RunResize(void* window, void* width, void* height);

private:
    Node* Insert(void* function, void* userData, const void* data, size_t bytes, bool atFront);

    std::vector<Node> m_inline;
    std::vector<std::unique_ptr<Node>> m_extra;
    std::vector<Node*> m_free;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    uint32_t m_count = 0;
};
