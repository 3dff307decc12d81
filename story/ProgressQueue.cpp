#include "story/ProgressQueue.h"

ProgressQueue* g_progressQueue = nullptr;

ProgressQueue::~ProgressQueue()
{
    g_progressQueue = nullptr;
}
