#include "render/movie/MediaGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A component that records its calls in a shared log, can refuse the open, and becomes ready
// when told.
class RecordingComponent final : public MediaComponent {
public:
    RecordingComponent(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    ~RecordingComponent() override { m_log->push_back(m_name + " gone"); }

    Result Open() override
    {
        m_log->push_back(m_name + " open");
        if (refuseOpen)
            return ResultCode(0x96140009);
        return MediaComponent::Open();
    }
    Result Update(double) override
    {
        if (becomeReady)
            m_state = kReady;
        return 0;
    }

    bool refuseOpen = false;
    bool becomeReady = false;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

}  // namespace

TEST(MediaGroupTest, OperationsStopAtTheFirstRefusalAndSetTheStateOnlyOnSuccess)
{
    std::vector<std::string> log;
    auto* first = new RecordingComponent("first", &log);
    auto* second = new RecordingComponent("second", &log);
    auto* third = new RecordingComponent("third", &log);
    {
        MediaGroup group;
        group.Add(first);
        group.Add(second);
        group.Add(third);
        group.Add(first);  // listed once
        second->refuseOpen = true;
        EXPECT_EQ(group.Open(), ResultCode(0x96140009));
        EXPECT_EQ(log, (std::vector<std::string>{"first open", "second open"}));
        EXPECT_TRUE(group.IsIdle());

        second->refuseOpen = false;
        log.clear();
        ASSERT_EQ(group.Open(), 0);
        EXPECT_EQ(log, (std::vector<std::string>{"first open", "second open", "third open"}));
        EXPECT_TRUE(group.IsOpening());
        EXPECT_TRUE(group.IsOpen());

        // Ready once every child is.
        first->becomeReady = true;
        second->becomeReady = true;
        ASSERT_EQ(group.Update(0.0), 0);
        EXPECT_TRUE(group.IsOpening());
        third->becomeReady = true;
        ASSERT_EQ(group.Update(0.0), 0);
        EXPECT_TRUE(group.IsReady());

        ASSERT_EQ(group.StartAt(1.5), 0);
        EXPECT_TRUE(group.IsPlaying());
        EXPECT_TRUE(group.IsActive());
        ASSERT_EQ(group.Seek(3.0), 0);
        EXPECT_TRUE(group.IsPlaying()) << "a seek keeps the state";
        ASSERT_EQ(group.Pause(), 0);
        EXPECT_TRUE(group.IsPaused());
        ASSERT_EQ(group.Stop(), 0);
        EXPECT_TRUE(group.IsStopped());
        EXPECT_FALSE(group.IsOpen());

        group.Remove(third);
        log.clear();
    }
    // The group destroys the children it still lists.
    EXPECT_EQ(log, (std::vector<std::string>{"first gone", "second gone"}));
    delete third;
}
