#include "render/ShadowCasterGroup.h"

#include "render/RenderObject.h"
#include "render/RenderScene.h"

ShadowCasterGroup::~ShadowCasterGroup()
{
    for (uint32_t i = 0; i < m_count; ++i) {
        m_objects[i]->shadowGroupIndex = RenderObject::kNoShadowGroup;
        m_objects[i]->Release();
    }
    if (m_scene != nullptr) {
        m_scene->ForgetShadowGroup(this);
    }
}

bool ShadowCasterGroup::Add(RenderObject* object)
{
    if (object == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_count >= kMaxObjects) {
        return false;
    }
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_objects[i] == object) {
            return false;
        }
    }
    object->AddRef();
    object->shadowGroupIndex = m_index;
    m_objects[m_count++] = object;
    if (m_scene != nullptr) {
        m_scene->MarkDirty(object);
    }
    return true;
}

bool ShadowCasterGroup::Remove(RenderObject* object)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_objects[i] == object) {
            m_objects[i] = m_objects[--m_count];
            m_objects[m_count] = nullptr;
            object->shadowGroupIndex = RenderObject::kNoShadowGroup;
            if (m_scene != nullptr) {
                m_scene->MarkDirty(object);
            }
            object->Release();
            return true;
        }
    }
    return false;
}

bool ShadowCasterGroup::Contains(const RenderObject* object) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_objects[i] == object) {
            return true;
        }
    }
    return false;
}

uint32_t ShadowCasterGroup::GetCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}
