#include "gpu/GpuCallbackList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each listener appends its name (its storage) to the log it is given as user data.
void CallbackListRecord(void* log, void* storage, void*, void*, void*)
{
    static_cast<std::string*>(log)->push_back(*static_cast<const char*>(storage));
}

struct CallbackListCase {
    const char* steps;  // per listener: 'a'..'z' appended, 'A'..'Z' put at the front, '-x' removes x
    const char* runOrder;
};

}  // namespace

TEST(GpuCallbackListTest, ListenersRunInListOrderWithFrontInsertionsFirstAndRemovalsGone)
{
    const CallbackListCase cases[] = {
        {"abc", "abc"},     {"aBc", "bac"},  {"ABC", "cba"}, {"abcdefG", "gabcdef"},
        {"aB-b", "a"},     {"aB-aC", "cb"}, {"A-aB", "b"},  {"ab-b-aCd", "cd"},
    };
    for (const CallbackListCase& c : cases) {
        SCOPED_TRACE(c.steps);
        GpuCallbackList list;
        std::string log;
        std::vector<std::pair<char, GpuCallbackList::Node*>> nodes;
        for (const char* step = c.steps; *step != '\0'; ++step) {
            if (*step == '-') {
                const char name = *++step;
                for (auto& [each, node] : nodes)
                    if (each == name)
                        list.Remove(node);
                continue;
            }
            const bool front = *step >= 'A' && *step <= 'Z';
            const char name = static_cast<char>(front ? *step - 'A' + 'a' : *step);
            GpuCallbackList::Node* node = front ? list.AddResizeFront(&CallbackListRecord, &log, &name, 1)
                                                : list.AddResize(&CallbackListRecord, &log, &name, 1);
            ASSERT_NE(node, nullptr);
            nodes.emplace_back(name, node);
        }
        list.RunResize(nullptr, nullptr, nullptr);
        EXPECT_EQ(log, c.runOrder);
        EXPECT_EQ(list.Count(), std::string(c.runOrder).size());
    }
}
