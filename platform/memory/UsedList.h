#pragma once
// The list of descriptors in use shared by the unit and range allocators: newest first, linked
// through the descriptors' own links (lower = next entry, higher = previous entry).
#include <cstdint>

template <class Descriptor>
void PushUsedDescriptor(Descriptor*& first, uint32_t& count, Descriptor* d)
{
    d->higher = nullptr;
    d->lower = first;
    if (first)
        first->higher = d;
    first = d;
    ++count;
}

template <class Descriptor>
void RemoveUsedDescriptor(Descriptor*& first, uint32_t& count, Descriptor* d)
{
    if (d->higher)
        d->higher->lower = d->lower;
    else
        first = d->lower;
    if (d->lower)
        d->lower->higher = d->higher;
    d->lower = d->higher = nullptr;
    --count;
}
