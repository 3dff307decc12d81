// The native command context's resource states: requests through the resources' trackers into
// the worker's barrier batch, and the end of the worker's list, where the states the worker
// started with are handed off to the end of the list that runs before it.
#include "gpu/NativeCommandContext.h"

#include "gpu/GpuView.h"
#include "gpu/object/GpuResource.h"
#include "gpu/object/GpuResourceImpl.h"
#include "gpu/state/BarrierBatch.h"
#include "gpu/state/ResourceStateTracker.h"
#include "host/gpu/CommandList.h"
#include "host/sync/Event.h"

uint32_t NativeCommandContext::RequestState(ResourceStateTracker* tracker, uint32_t subresource, uint32_t state)
{
    if (tracker == nullptr || m_barriers == nullptr)
        return 0;
    return tracker->Transition(*m_barriers, subresource, state);
}

void NativeCommandContext::RequestViewState(const GpuView* view, uint32_t readState)
{
    if (view == nullptr || m_barriers == nullptr || view->Resource() == nullptr ||
        view->Resource()->Implementation() == nullptr)
        return;
    view->TransitionFor(*m_barriers, view->Resource()->Implementation()->StateTracker(), readState);
}

void NativeCommandContext::FlushBarriers()
{
    if (m_barriers != nullptr)
        m_barriers->Flush();
}

void NativeCommandContext::MeetOtherWorkers()
{
    if (m_workerEvents == nullptr)
        return;
    if (m_workerIndex < m_workerCount && m_workerEvents[m_workerIndex] != nullptr)
        m_workerEvents[m_workerIndex]->Set();
    for (uint32_t worker = 0; worker < m_workerCount; ++worker)
        if (m_workerEvents[worker] != nullptr)
            m_workerEvents[worker]->Wait();
}

int32_t NativeCommandContext::HandOffAndClose()
{
    // Every worker has taken its chunks: the bindless descriptors go to the frame's heaps.
    FinishBindlessUpdate();
    if (m_previousList == nullptr || m_previousList->IsClosed())
        return 0;
    // The previous worker has ended: its list takes the transitions from the state it left each
    // resource in to the state this worker started with.
    if (m_barriers != nullptr)
        m_barriers->HandOff(m_previousList);
    return m_previousList->Close();
}

void NativeCommandContext::AbandonCommandList()
{
    // The others wait for this worker's event; the previous list still needs its close.
    MeetOtherWorkers();
    if (m_workerEvents != nullptr)
        HandOffAndClose();
}
