#pragma once
// The kit's step tasks: a `TaskGraph` lists the tasks of one world step, one serial task per
// phase, and a `TaskQueue` runs a submitted graph on whichever threads call `Process`.
//
// Phases run in order and never overlap: a thread that takes a task waits until the task
// before it has finished. Any number of threads may call `Process` on one queue at once; one
// graph is pending at a time. A `Process` call that starts after `Finish` returned finds nothing
// to do, so callers join their helpers before they submit the next graph. The queue owns nothing of the graph: the graph and the contexts
// its tasks point to must outlive `Finish`.
#include <atomic>
#include <cstdint>
#include <vector>

namespace kit {

class TaskGraph {
public:
    using Function = void (*)(void* context);

    void AddTask(Function function, void* context) { m_tasks.push_back({function, context}); }
    int TaskCount() const { return static_cast<int>(m_tasks.size()); }
    void Clear() { m_tasks.clear(); }

private:
    friend class TaskQueue;
    struct Task {
        Function function;
        void* context;
    };
    std::vector<Task> m_tasks;
};

class TaskQueue {
public:
    // `setting` bounds the tasks of one graph (64 by default).
    explicit TaskQueue(int setting = 64) : m_setting(setting) {}
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    int Setting() const { return m_setting; }
    // The number of threads the program lets process a graph (recorded for the step).
    void SetThreadCount(int count) { m_threadCount = count < 1 ? 1 : count; }
    int ThreadCount() const { return m_threadCount; }

    // Makes the graph the pending one; false when stopped, another graph is pending, or the
    // graph has more tasks than the setting allows.
    bool Submit(TaskGraph& graph);
    // Runs tasks of the pending graph until none is left to take; answers how many this
    // thread ran.
    int Process();
    // Runs what is left on the calling thread, waits for the others, and clears the pending
    // graph.
    void Finish();
    // Refuses every later submission; a pending graph still finishes.
    void Stop() { m_stopped.store(true); }
    bool Stopped() const { return m_stopped.load(); }

private:
    int m_setting;
    int m_threadCount = 1;
    std::atomic<TaskGraph*> m_graph{nullptr};
    std::atomic<int> m_next{0};
    std::atomic<int> m_done{0};
    std::atomic<int> m_processing{0};
    std::atomic<bool> m_stopped{false};
};

}  // namespace kit
