#include "render/movie/MediaGroup.h"

#include <algorithm>

MediaGroup::~MediaGroup()
{
    for (MediaComponent* child : m_children) {
        delete child;
    }
}

void MediaGroup::Add(MediaComponent* child)
{
    if (child != nullptr && std::find(m_children.begin(), m_children.end(), child) == m_children.end()) {
        m_children.push_back(child);
    }
}

void MediaGroup::Remove(MediaComponent* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

bool MediaGroup::Contains(const MediaComponent* child) const
{
    return child != nullptr && std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

Result MediaGroup::Update(double seconds)
{
    bool allReady = true;
    for (MediaComponent* child : m_children) {
        const Result r = child->Update(seconds);
        if (Failed(r)) {
            return r;
        }
        allReady = allReady && child->IsReady();
    }
    if (m_state == kOpening && allReady) {
        m_state = kReady;
    }
    return 0;
}
