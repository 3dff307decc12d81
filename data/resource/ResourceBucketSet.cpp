#include "data/resource/ResourceBucketSet.h"

void ResourceBucketSet::Insert(Bucket& bucket, uint32_t hash, Resource* resource)
{
    bucket.entries.emplace(hash, resource);
    AddToCount(1);
}

bool ResourceBucketSet::Remove(Bucket& bucket, uint32_t hash, Resource* resource)
{
    for (auto it = bucket.entries.lower_bound(hash); it != bucket.entries.end() && it->first == hash; ++it) {
        if (it->second == resource) {
            bucket.entries.erase(it);
            AddToCount(-1);
            return true;
        }
    }
    return false;
}

bool ResourceBucketSet::Contains(Bucket& bucket, uint32_t hash, Resource* resource)
{
    for (auto it = bucket.entries.lower_bound(hash); it != bucket.entries.end() && it->first == hash; ++it)
        if (it->second == resource)
            return true;
    return false;
}
