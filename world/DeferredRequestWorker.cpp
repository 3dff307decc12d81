#include "world/DeferredRequestWorker.h"

DeferredRequestWorker* g_deferredRequestWorker = nullptr;

DeferredRequestWorker::~DeferredRequestWorker()
{
    g_deferredRequestWorker = nullptr;
}
