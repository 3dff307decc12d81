#include "story/FlowComponentPool.h"

FlowComponentPool* g_flowComponentPool = nullptr;

FlowComponentPool::~FlowComponentPool()
{
    g_flowComponentPool = nullptr;
}
