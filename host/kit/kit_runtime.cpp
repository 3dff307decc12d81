// Runtime start-up, init nodes, thread scopes, error handler and output streams.
#include "host/kit/kit_runtime.h"

#include "host/kit/kit_native_memory.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kit {

// ---------------------------------------------------------------------------------------------
// Output streams and reference counting

void OutputStream::Print(const char* text)
{
    Write(text, std::strlen(text));
}

void OutputStream::Printf(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0)
        return;
    if (static_cast<size_t>(length) < sizeof(buffer)) {
        Write(buffer, static_cast<size_t>(length));
        return;
    }
    std::string big(static_cast<size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    Write(big.data(), static_cast<size_t>(length));
}

void RefCounted::RemoveReference() const
{
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Dispose();
}

// ---------------------------------------------------------------------------------------------
// Threads

namespace {

thread_local int32_t t_threadNumber = -1;
// Owned by the thread: a thread that ends without `Quit` does not leak its data.
thread_local std::unique_ptr<ThreadData> t_threadData;
std::atomic<int32_t> g_threadCounter{0};
ThreadData::Entry g_entryTemplate[ThreadData::kEntryCount] = {};

}  // namespace

void ThreadScope::Init(MemoryRouter* router, int32_t number)
{
    if (number < 0)
        number = g_threadCounter.fetch_add(1) + 1;
    t_threadNumber = number;
    if (t_threadData == nullptr)
        t_threadData = std::make_unique<ThreadData>();
    std::memcpy(t_threadData->entries, g_entryTemplate, sizeof(g_entryTemplate));
    t_threadData->router = router;
}

void ThreadScope::Quit()
{
    t_threadData.reset();
    t_threadNumber = -1;
}

int32_t ThreadScope::Number()
{
    return t_threadNumber;
}

ThreadData* ThreadScope::Data()
{
    return t_threadData.get();
}

void ThreadScope::SetEntryTemplate(const ThreadData::Entry (&entries)[ThreadData::kEntryCount])
{
    std::memcpy(g_entryTemplate, entries, sizeof(g_entryTemplate));
}

// ---------------------------------------------------------------------------------------------
// Errors

namespace {

std::mutex g_handlerLock;
std::unique_ptr<ErrorHandler> g_handler;

}  // namespace

bool ErrorHandler::Message(MessageType type, uint32_t id, const char* text, const char* file,
                           int line)
{
    if (static_cast<int32_t>(type) < m_minimumLevel.load())
        return false;
    std::string formatted;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (uint32_t disabled : m_disabled) {
            if (disabled == id)
                return false;
        }
        const char* section = m_sections.empty() ? nullptr : m_sections.back().second.c_str();
        formatted = FormatMessage(type, id, text, file, line, section);
    }
    ShowMessage(type, id, formatted);
    return true;
}

void ErrorHandler::SetEnabled(uint32_t id, bool enabled)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto it = m_disabled.begin(); it != m_disabled.end(); ++it) {
        if (*it == id) {
            if (enabled)
                m_disabled.erase(it);
            return;
        }
    }
    if (!enabled)
        m_disabled.push_back(id);
}

bool ErrorHandler::IsEnabled(uint32_t id) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (uint32_t disabled : m_disabled) {
        if (disabled == id)
            return false;
    }
    return true;
}

void ErrorHandler::BeginSection(uint32_t id, const char* name)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sections.emplace_back(id, name != nullptr ? name : "");
}

void ErrorHandler::EndSection()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_sections.empty())
        m_sections.pop_back();
}

const char* ErrorHandler::TypeName(MessageType type)
{
    switch (type) {
    case MessageType::Report: return "Report";
    case MessageType::Warning: return "Warning";
    case MessageType::Assert: return "Assert";
    case MessageType::Error: return "Error";
    case MessageType::FatalError: return "Fatal Error";
    }
    return "Message";
}

std::string ErrorHandler::FormatMessage(MessageType type, uint32_t id, const char* text,
                                        const char* file, int line, const char* section)
{
    char head[96];
    std::snprintf(head, sizeof(head), "%s 0x%08" PRIX32 ": ", TypeName(type), id);
    std::string out = head;
    if (section != nullptr && section[0] != '\0') {
        out += "[";
        out += section;
        out += "] ";
    }
    out += text != nullptr ? text : "";
    if (file != nullptr) {
        out += " (";
        out += file;
        out += ":";
        out += std::to_string(line);
        out += ")";
    }
    return out;
}

void ErrorHandler::ShowMessage(MessageType, uint32_t, const std::string&) {}

void ErrorHandler::Install(std::unique_ptr<ErrorHandler> handler)
{
    std::unique_ptr<ErrorHandler> previous;
    {
        std::lock_guard<std::mutex> lock(g_handlerLock);
        previous = std::move(g_handler);
        g_handler = std::move(handler);
    }
    // `previous` is deleted here, outside the lock.
}

ErrorHandler* ErrorHandler::Current()
{
    std::lock_guard<std::mutex> lock(g_handlerLock);
    return g_handler.get();
}

bool ErrorHandler::Raise(MessageType type, uint32_t id, const char* text)
{
    ErrorHandler* handler = Current();
    return handler != nullptr && handler->Message(type, id, text);
}

// ---------------------------------------------------------------------------------------------
// Runtime

const char* const Runtime::kInitNodeNames[kInitNodeCount] = {
    "Common::ReadFormatBinaryTagfile",
    "Common::WriteFormatBinaryTagfile",
    "Common::ReadFormatXmlTagfile",
    "Common::WriteFormatXmlTagfile",
    "Common::Patcher",
    "Common::VersionBundle",
    "Common::ReadFormatBinaryTagfile2014",
    "Common::CompatFormats",
    "Common::ReadFormatBinaryPackfile2014",
    "Common::ReadFormatXmlTagfile2014",
    "Common::ReadFormatXmlPackfile2010",
    "Compat::Patcher",
    "Patches::Legacy::Common",
    "Patches::Legacy::Collide",
    "Patches::Legacy::Animation",
    "Patches::V201220r1::Physics",
    "Patches::V201310r1::Constraint",
    "SimdTreeBroadPhase",
};

namespace {

constexpr int32_t kNodeFailed = -1;
constexpr int32_t kNodeUnknown = -2;

std::mutex g_nodeLock;
bool g_nodeRun[Runtime::kInitNodeCount] = {};
bool g_nodeFailNext[Runtime::kInitNodeCount] = {};
std::atomic<bool> g_readerRegistered{false};
std::atomic<bool> g_started{false};

int NodeIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < Runtime::kInitNodeCount; ++i) {
        if (std::strcmp(Runtime::kInitNodeNames[i], name) == 0)
            return i;
    }
    return -1;
}

bool IsFormatNode(const char* name)
{
    return std::strstr(name, "ReadFormat") != nullptr || std::strstr(name, "WriteFormat") != nullptr;
}

}  // namespace

int32_t Runtime::RunInitNode(const char* name)
{
    int index = NodeIndex(name);
    if (index < 0) {
        ErrorHandler::Raise(MessageType::Error, message::kUnknownInitNode, "unknown init node");
        return kNodeUnknown;
    }
    std::lock_guard<std::mutex> lock(g_nodeLock);
    if (g_nodeRun[index])
        return 0;
    if (g_nodeFailNext[index]) {
        g_nodeFailNext[index] = false;
        ErrorHandler::Raise(MessageType::Error, message::kInitNodeFailed, name);
        return kNodeFailed;
    }
    if (IsFormatNode(name))
        g_readerRegistered.store(true);
    g_nodeRun[index] = true;
    return 0;
}

bool Runtime::HasRun(const char* name)
{
    int index = NodeIndex(name);
    std::lock_guard<std::mutex> lock(g_nodeLock);
    return index >= 0 && g_nodeRun[index];
}

bool Runtime::IsContainerReaderRegistered()
{
    return g_readerRegistered.load();
}

void Runtime::FailInitNodeForTesting(const char* name)
{
    int index = NodeIndex(name);
    std::lock_guard<std::mutex> lock(g_nodeLock);
    if (index >= 0)
        g_nodeFailNext[index] = true;
}

void Runtime::ResetInitNodesForTesting()
{
    std::lock_guard<std::mutex> lock(g_nodeLock);
    for (int i = 0; i < kInitNodeCount; ++i) {
        g_nodeRun[i] = false;
        g_nodeFailNext[i] = false;
    }
    g_readerRegistered.store(false);
}

bool Runtime::Start(MemoryRouter& router)
{
    ThreadScope::Init(&router, 0);
    RouteNativeMemory(&router.System());
    if (ErrorHandler::Current() == nullptr)
        ErrorHandler::Install(std::make_unique<ErrorHandler>());
    g_started.store(true);
    for (const char* name : kInitNodeNames) {
        if (RunInitNode(name) < 0)
            return false;
    }
    return true;
}

void Runtime::Stop()
{
    RouteNativeMemory(nullptr);
    ThreadScope::Quit();
    ErrorHandler::Install(nullptr);
    g_started.store(false);
}

bool Runtime::IsStarted()
{
    return g_started.load();
}

int64_t Runtime::NativeBlocksInKitMemory()
{
    return kit::NativeBlocksInKitMemory();
}

}  // namespace kit
