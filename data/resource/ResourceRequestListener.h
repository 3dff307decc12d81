#pragma once
// A listener of the ResourceRequestList: told, on the main thread and in registration order,
// when a request has completed (its files are loaded and the failed ones dropped) and when its
// holder has released it.
class ResourceRequest;

class ResourceRequestListener {
public:
    virtual ~ResourceRequestListener() = default;
    virtual void OnRequestCompleted(ResourceRequest* request) = 0;
    virtual void OnRequestReleased(ResourceRequest* request) = 0;
};
