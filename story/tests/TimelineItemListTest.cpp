#include "story/TimelineItemList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A clip of a type placed on the timeline, with an attack sub-object of its own.
class TestClip final : public TimelineItem {
public:
    TestClip(uint32_t type, float start, float length) : TimelineItem(&m_type), m_type(type), m_start(start), m_length(length) {}
    float StartFrame() const override { return m_start; }
    float LengthFrames() const override { return m_length; }
    void* AttackObject() override { return &attack; }

    int attack = 0;

private:
    uint32_t m_type;
    float m_start;
    float m_length;
};

}  // namespace

TEST(TimelineItemListTest, Accessors)
{
    TimelineItemList list;
    TestClip a(5, 0, 1), b(6, 0, 1), c(5, 0, 1);
    EXPECT_EQ(list.FindNthOfType(5, 0), nullptr);
    EXPECT_EQ(list.IndexOf(&a), TimelineItemList::kNotFound);
    list.Append(&a);
    list.Append(&b);
    list.Append(&c);
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.FindNthOfType(5, 0), &a);
    EXPECT_EQ(list.FindNthOfType(5, 1), &c);
    EXPECT_EQ(list.FindNthOfType(5, 2), nullptr);
    EXPECT_EQ(list.FindNthOfType(7, 0), nullptr);
    EXPECT_EQ(list.GetAt(1), &b);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.IndexOf(&c), 2u);
    TestClip absent(5, 0, 1);
    EXPECT_EQ(list.IndexOf(&absent), 0xFFFFFFFFu);
    EXPECT_EQ(list.IndexOf(nullptr), 0xFFFFFFFFu);
}

TEST(TimelineItemListTest, ActiveAttackClip)
{
    TimelineItemList list;
    TestClip first(kAttackClipType, 0, 30);        // 0 s to 1 s
    TestClip second(kAttackClipType, 60, 30);      // 2 s to 3 s
    TestClip alternate(kAlternateAttackClipType, 45, 30);  // 1.5 s to 2.5 s
    TestClip other(1003, 0, 300);
    list.Append(&other);
    list.Append(&first);
    list.Append(&second);
    list.Append(&alternate);
    struct Case {
        float seconds;
        void* expected;
    };
    const Case cases[] = {
        {-1.0f, &first.attack},      // at or before 0: the first clips; 1002 starts first
        {0.0f, &first.attack},
        {0.5f, &first.attack},
        {1.0f, &first.attack},       // exactly at the first clip's end
        {1.2f, &alternate.attack},   // the covering 1002 clip starts after the 1064 one
        {2.5f, &alternate.attack},
        {2.7f, &second.attack},      // the 1064 clip has ended
        {3.0f, &second.attack},
        {3.5f, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindActiveAttackClip(list, c.seconds), c.expected) << c.seconds;

    TimelineItemList none;
    none.Append(&other);
    EXPECT_EQ(FindActiveAttackClip(none, 0.0f), nullptr);
}
