#include "host/kit/kit_task.h"

#include <thread>

namespace kit {

bool TaskQueue::Submit(TaskGraph& graph)
{
    if (m_stopped.load() || graph.TaskCount() > m_setting)
        return false;
    TaskGraph* none = nullptr;
    if (m_graph.load() != nullptr)
        return false;
    m_next.store(0);
    m_done.store(0);
    return m_graph.compare_exchange_strong(none, &graph);
}

int TaskQueue::Process()
{
    m_processing.fetch_add(1);
    TaskGraph* graph = m_graph.load();
    int ran = 0;
    if (graph != nullptr) {
        const int count = graph->TaskCount();
        for (;;) {
            const int index = m_next.fetch_add(1);
            if (index >= count)
                break;
            // Phases are serial: wait for the task before this one.
            while (m_done.load(std::memory_order_acquire) != index)
                std::this_thread::yield();
            const TaskGraph::Task& task = graph->m_tasks[static_cast<size_t>(index)];
            task.function(task.context);
            m_done.store(index + 1, std::memory_order_release);
            ++ran;
        }
    }
    m_processing.fetch_sub(1);
    return ran;
}

void TaskQueue::Finish()
{
    TaskGraph* graph = m_graph.load();
    if (graph == nullptr)
        return;
    Process();
    while (m_done.load(std::memory_order_acquire) < graph->TaskCount() || m_processing.load() != 0)
        std::this_thread::yield();
    m_graph.store(nullptr);
}

}  // namespace kit
