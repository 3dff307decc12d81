#include "gpu/BindlessDescriptorTable.h"

bool BindlessDescriptorTable::Initialize()
{
    m_initialized = true;
    return true;
}

void BindlessDescriptorTable::Update()
{
    if (m_initialized)
        ++m_updates;
}

void BindlessDescriptorTable::Shutdown()
{
    m_initialized = false;
}
