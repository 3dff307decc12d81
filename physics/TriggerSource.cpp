#include "physics/TriggerSource.h"

#include "physics/AttachedCollisionObject.h"
#include "physics/CollisionObjectPool.h"

TriggerSource::~TriggerSource()
{
    UnlinkAll();
}

void TriggerSource::LinkBody(AttachedCollisionObject* object)
{
    if (object == nullptr) {
        return;
    }
    object->AddRef();
    object->SetVolumeKind(kLinkKind, this);
    m_linked.push_back(object);
}

void TriggerSource::UnlinkAll()
{
    std::vector<AttachedCollisionObject*> linked;
    linked.swap(m_linked);
    for (AttachedCollisionObject* object : linked) {
        // An object linked to something else since keeps that link.
        if (object->Owner().linkTarget == this) {
            object->SetVolumeKind(0, nullptr);
        }
        object->Release();
    }
}

void TriggerSource::Destroy()
{
    CollisionObjectPool* home = m_home;
    if (home == nullptr) {
        delete this;
        return;
    }
    this->~TriggerSource();
    home->Free(this);
}
