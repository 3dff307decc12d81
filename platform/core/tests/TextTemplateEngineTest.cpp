#include "platform/core/TextTemplateEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextTemplateEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(TextTemplateEngine::CreateEngine(), 0);
        engine = TextTemplateEngine::Get();
        engine->SetLanguage(1);
    }
    void TearDown() override { TextTemplateEngine::Destroy(); }

    std::string Expand(const char* text, std::initializer_list<TemplateValue> args = {})
    {
        std::string out;
        last = engine->Expand(out, text, args.begin(), static_cast<uint32_t>(args.size()));
        return out;
    }

    TextTemplateEngine* engine = nullptr;
    Result last = 0;
};

TEST_F(TextTemplateEngineTest, ExpandsTheCommonForms)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a<br>b", "a\nb"},
        {"a\nb\r\n", "ab"},
        {"<b>x<b>y</b>z</b>", "\xee\x80\x80xyz\xee\x80\x81"},
        {"<num 1+2*3>", "9"},
        {"<num 10/4>", "2"},
        {"<num 10.0/4>", "2.50"},
        {"<num 7%4>", "3"},
        {"<num -3-2>", "-5"},
        {"<num 1e+2>", "100.00"},
        {"<string 1 2>", "12"},
        {"<switch(7, a, b, c)>", "c"},
        {"<switch(0, a, b)>", "a"},
        {"<kilo 1234567>", "1,234,567"},
        {"<kilo -1234>", "-1,234"},
        {"<kilo(1234567, \".\")>", "1.234.567"},
        {"x<u+41>y", "xAy"},
        {"x<u+0>y", "xy"},
        {"<cmt>note<br></cmt>x", "\nx"},
        {"a<!-- <bogus> -->b", "ab"},
        {"\\<\\>\\\\", "<>\\"},
        {"<head \xc3\xa9t\xc3\xa9>", "\xc3\x89t\xc3\xa9"},
        {"<lower Abc>", "abc"},
        {"<headall(\"war and the peace of a\")>", "War and the Peace of A"},
        {"<if([2 == 2], yes, no)>", "yes"},
        {"<num [1.0 == 1]>", "True"},
        {"<string(\"a\" + \"b\")>", "ab"},
        {"<color=3>r</color>", "\xee\x80\x8c\xf3\xb0\x80\x83r\xee\x80\x8d"},
        {"<scale 1>", "\xee\x84\x80\xf3\xb0\x84\x80"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Expand(c.text), c.expected) << c.text;
        EXPECT_EQ(last, 0) << c.text;
    }
}

TEST_F(TextTemplateEngineTest, ArgumentsFeedComparisonsAndTexts)
{
    EXPECT_EQ(Expand("<if([lnum0 > 3], big, small)>", {TemplateValue::Integer(5)}), "big");
    EXPECT_EQ(Expand("<if([lnum0 > 3], big, small)>", {TemplateValue::Integer(2)}), "small");
    EXPECT_EQ(Expand("<num lnum0+1>", {TemplateValue::Text("41")}), "42");
    EXPECT_EQ(Expand("<string lstr0>", {TemplateValue::Float(1.5f)}), "1.50");
    EXPECT_EQ(Expand("<string lnum3>", {TemplateValue::Integer(1)}), "");
}

TEST_F(TextTemplateEngineTest, GroupingFollowsTheLanguage)
{
    EXPECT_EQ(Expand("<kilo 5000>"), "5,000");
    engine->SetLanguage(2);
    EXPECT_EQ(Expand("<kilo 5000>"), "5000");
    EXPECT_EQ(Expand("<kilo 1234567>"), "1,234,567");
}

TEST_F(TextTemplateEngineTest, FailuresGiveTheirCodes)
{
    struct Case {
        const char* text;
        Result expected;
    } cases[] = {
        {"</b>", kResultTemplateUnbalanced},
        {"<b>open", kResultTemplateUnbalanced},
        {"a > b", kResultTemplateSyntax},
        {"<u+zz>", kResultTemplateSyntax},
        {"<u+>", kResultTemplateSyntax},
        {"<nosuch>", kResultTemplateUnknownFunction},
        {"</br>", kResultTemplateSyntax},
        {"<br", kResultTemplateMissingEnd},
        {"<!-- never closed", kResultTemplateMissingEnd},
        {"<string(1,", kResultTemplateMissingEnd},
        {"<string \"abc>", kResultTemplateMissingEnd},
        {"<if([1 ~ 2], a, b)>", kResultTemplateBadComparison},
        {"<string *2>", kResultTemplateSyntax},
        {"<num abc>", kResultTemplateWrongKind},
        {"<if(1, a)>", kResultTemplateMissingArgument},
        {"<string \"a\" - 1>", kResultTemplateBadOperator},
        {"<num -abc>", kResultTemplateBadOperator},
        {"<color=nosuch>x</color>", kResultTemplateSyntax},
    };
    for (const Case& c : cases) {
        Expand(c.text);
        EXPECT_EQ(last, c.expected) << c.text;
    }
}

TEST_F(TextTemplateEngineTest, ErrorPositionCountsLinesAndCodePoints)
{
    std::string program;
    engine->Compile("ab\n\xc3\xa9x>", program);
    EXPECT_EQ(engine->ErrorLine(), 1u);
    EXPECT_EQ(engine->ErrorColumn(), 2u);
}

TEST_F(TextTemplateEngineTest, IntegerDivisionByZeroIsRefused)
{
    Expand("a<num 1/0>b");
    EXPECT_EQ(last, kResultTemplateBadOperator);
    Expand("<num 5%0>");
    EXPECT_EQ(last, kResultTemplateBadOperator);
    Expand("<num lnum0/lnum1>", {TemplateValue::Integer(INT32_MIN), TemplateValue::Integer(-1)});
    EXPECT_EQ(last, kResultTemplateBadOperator);
    EXPECT_EQ(Expand("<num 1.0/0>"), "inf");
}

TEST_F(TextTemplateEngineTest, CallsHoldAtMostTheirRoomOfArguments)
{
    std::string many = "<switch(31";
    for (int i = 0; i < 31; ++i) {
        many += "," + std::to_string(i);
    }
    EXPECT_EQ(Expand((many + ")>").c_str()), "30");  // 32 arguments: the last one
    many += ",99,100,101)>";
    EXPECT_EQ(Expand(many.c_str()), "");
    EXPECT_EQ(last, kResultTemplateSyntax);
}

TEST_F(TextTemplateEngineTest, AMalformedProgramIsRefused)
{
    std::string out;
    EXPECT_EQ(engine->Execute(std::string("\x01\x00", 2), nullptr, 0, out), kResultTemplateBadProgram);
    EXPECT_EQ(engine->Execute(std::string("\xff\x01\x09x", 4), nullptr, 0, out), kResultTemplateBadProgram);
    EXPECT_EQ(engine->Execute(std::string("\xff\x40\x04\x30", 4), nullptr, 0, out), kResultTemplateBadProgram);
    EXPECT_EQ(engine->Execute(std::string("\xff\x40\xee\x00", 4), nullptr, 0, out), kResultTemplateUnknownFunction);
    EXPECT_EQ(engine->Execute(std::string("\xff\x00", 2), nullptr, 0, out), 0);
    EXPECT_EQ(out, "");
}

std::string g_handlerName;

Result Handler(TemplateValue* result, const char* name, const TemplateValue*, uint32_t,
               char* scratch, size_t)
{
    g_handlerName = name;
    std::snprintf(scratch, 64, "<b>Ayla</b>");
    *result = TemplateValue::Text(scratch);
    TextTemplateEngine::Get()->SetExpandAgain();
    return 0;
}

TEST_F(TextTemplateEngineTest, OtherFunctionsGoToTheHandlerAndItsTagsExpand)
{
    EXPECT_EQ(Expand("[<player>]"), "[]");
    engine->SetFunctionHandler(Handler);
    EXPECT_EQ(Expand("[<player>]<disp>"), "[\xee\x80\x80" "Ayla\xee\x80\x81]");
    EXPECT_EQ(g_handlerName, "player");
    EXPECT_TRUE(engine->DispSeen());
    EXPECT_FALSE(engine->HideSeen());
}

TEST(TextTemplateEngineSingletonTest, SecondEngineIsRefused)
{
    ASSERT_EQ(TextTemplateEngine::CreateEngine(), 0);
    EXPECT_EQ(TextTemplateEngine::CreateEngine(), kResultTemplateEngineExists);
    TextTemplateEngine::Destroy();
    EXPECT_EQ(TextTemplateEngine::Get(), nullptr);
}

} // namespace
