#include "online/OnlineValueFactory.h"

#include "platform/memory/HeapAllocator.h"

#include <new>

namespace {
OnlineValueFactory* g_factory = nullptr;
}

OnlineValueFactory* OnlineValueFactory::Get()
{
    return g_factory;
}

Result OnlineValueFactory::Initialize()
{
    if (Failed(m_backing.Initialize(nullptr, 0, nullptr, nullptr))) {
        return kResultOnlineNoMemory;
    }
    m_heap = new (std::nothrow) HeapAllocator();
    if (m_heap == nullptr ||
        Failed(m_heap->Initialize(&m_backing, kLockOwned, nullptr, &m_backing)) ||
        Failed(m_heap->Configure(256, 4ull << 20, 512, 64, 16, 2048))) {
        return kResultOnlineNoMemory;
    }
    m_textAllocator.SetAllocator(m_heap);
    return kResultOk;
}

OnlineValueFactory::~OnlineValueFactory()
{
    if (m_heap != nullptr) {
        m_heap->Release();
        m_heap = nullptr;
    }
    m_backing.Terminate();
}

Result OnlineValueFactory::Create()
{
    if (g_factory != nullptr)
        return kResultOnlineExists;
    g_factory = new (std::nothrow) OnlineValueFactory();
    if (g_factory == nullptr || Failed(g_factory->Initialize())) {
        delete g_factory;
        g_factory = nullptr;
        return ReportResult("", nullptr, kResultOnlineNoMemory, kLevelError);
    }
    return kResultOk;
}

void OnlineValueFactory::Destroy()
{
    delete g_factory;
    g_factory = nullptr;
}

void* OnlineValueFactory::AllocateValue(uint64_t size)
{
    return m_heap->Allocate(size, 8, nullptr);
}

void OnlineValueFactory::FreeValue(void* pointer, uint64_t size)
{
    if (pointer != nullptr) {
        m_heap->Free(pointer, size);
    }
}
