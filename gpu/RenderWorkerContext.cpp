#include "gpu/RenderWorkerContext.h"

#include "gpu/state/BarrierBatch.h"

#include <new>

bool RenderWorkerContext::CreateNativeContext()
{
    m_native.reset(new (std::nothrow) NativeCommandContext());
    return m_native != nullptr && m_native->Initialize(m_worker, m_uploadBase, m_uploadSize);
}
