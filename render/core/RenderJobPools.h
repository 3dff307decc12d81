#pragma once
// The job pools the renderer runs on: the platform's general pool (the renderer's job groups,
// the passes' own jobs, the task dispatcher's tasks) and the GPU device's background pool (the
// noise generation, the frame memory's reset). The graphics module sets them at its start-up
// and clears them at its shutdown; tests set their own. Read from any thread, written on the
// main thread while no frame runs.
class JobWorkerPool;

struct RenderJobPools {
    static void Set(JobWorkerPool* general, JobWorkerPool* background);
    static JobWorkerPool* General();
    static JobWorkerPool* Background();
};
