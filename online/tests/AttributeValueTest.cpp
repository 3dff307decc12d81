#include "online/AttributeValue.h"
#include "online/OnlineValueFactory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class AttributeValueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(OnlineValueFactory::Create(), 0); }
    void TearDown() override { OnlineValueFactory::Destroy(); }

    static StringAttributeValue* Text(const char* text)
    {
        return StringAttributeValue::Make(text, std::strlen(text));
    }
};

TEST_F(AttributeValueTest, StringsCompareByteForByte)
{
    StringAttributeValue* a = Text("");
    StringAttributeValue* b = Text("");
    StringAttributeValue* name = Text("Ayla");
    StringAttributeValue* longer = Text("Aylan");
    StringAttributeValue* lower = Text("ayla");
    EXPECT_EQ(a->GetKind(), 1u);
    EXPECT_TRUE(a->Equals(*b));
    EXPECT_EQ(a->Capacity(), 15u);
    EXPECT_TRUE(name->NotEquals(*longer));
    EXPECT_TRUE(name->NotEquals(*lower));
    EXPECT_FALSE(name->Equals(*lower));
    for (StringAttributeValue* value : {a, b, name, longer, lower}) {
        value->Destroy();
    }
}

TEST_F(AttributeValueTest, LongTextsGetABlockOfTheirOwn)
{
    StringAttributeValue* fifteen = Text("123456789012345");
    StringAttributeValue* sixteen = Text("1234567890123456");
    EXPECT_EQ(fifteen->Capacity(), 15u);
    EXPECT_GE(sixteen->Capacity(), 16u);
    AttributeValue* clone = sixteen->Clone();
    ASSERT_NE(clone, nullptr);
    sixteen->Destroy();
    EXPECT_STREQ(static_cast<StringAttributeValue*>(clone)->Text(), "1234567890123456");
    fifteen->Destroy();
    clone->Destroy();
}

TEST_F(AttributeValueTest, OrderingsAndUpdatesDoNothingForTheseKinds)
{
    BoolAttributeValue* yes = BoolAttributeValue::Make(true);
    BoolAttributeValue* no = BoolAttributeValue::Make(false);
    StringAttributeValue* a = Text("a");
    StringAttributeValue* b = Text("b");
    struct Pair {
        AttributeValue* left;
        AttributeValue* right;
    } pairs[] = {{yes, no}, {no, yes}, {a, b}, {b, a}};
    for (const Pair& p : pairs) {
        EXPECT_FALSE(p.left->Less(*p.right));
        EXPECT_FALSE(p.left->LessOrEqual(*p.right));
        EXPECT_FALSE(p.left->Greater(*p.right));
        EXPECT_FALSE(p.left->GreaterOrEqual(*p.right));
        EXPECT_EQ(&p.left->Assign(*p.right), p.left);
        EXPECT_EQ(&p.left->Add(*p.right), p.left);
        EXPECT_EQ(&p.left->Increment(), p.left);
    }
    EXPECT_STREQ(a->Text(), "a");
    EXPECT_TRUE(yes->Value());
    AttributeValue* clone = yes->Clone();
    yes->Destroy();
    EXPECT_EQ(clone->GetKind(), 8u);
    EXPECT_TRUE(static_cast<BoolAttributeValue*>(clone)->Value());
    EXPECT_TRUE(clone->NotEquals(*no));
    for (AttributeValue* value : {clone, static_cast<AttributeValue*>(no),
                                  static_cast<AttributeValue*>(a), static_cast<AttributeValue*>(b)}) {
        value->Destroy();
    }
}

TEST(AttributeValueWithoutFactoryTest, NothingIsMade)
{
    EXPECT_EQ(BoolAttributeValue::Make(true), nullptr);
    EXPECT_EQ(StringAttributeValue::Make("x", 1), nullptr);
}

} // namespace
