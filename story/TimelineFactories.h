#pragma once
// The two faces a timeline family's clip factory shows its TimelineTypeContext: the item
// factory (the family's items) and the clip factory (its typed clips). Owned by the world
// objects that implement them; the context only points at them while they are attached.
class TimelineItemFactory {
public:
    virtual ~TimelineItemFactory() = default;
};

class TimelineClipFactory {
public:
    virtual ~TimelineClipFactory() = default;
};
