#include "data/path/ResourcePath.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(ResourcePathTest, AssignNormalisesAndSplits)
{
    struct Case {
        const char* text;
        const char* stored;
        const char* folder;
        const char* name;
        const char* extension;
    };
    const Case cases[] = {
        {"Chara//C0001/Model\\Body.MDL", "chara/c0001/model/body.mdl", "chara/c0001/model", "body", "mdl"},
        {"file.tex", "file.tex", "", "file", "tex"},
        {"a/b.c/name", "a/b.c/name", "a/b.c", "name", ""},  // the only '.' is in the folder
        {"dir/archive.tar.gz", "dir/archive.tar.gz", "dir", "archive.tar", "gz"},
        {"noext", "noext", "", "noext", ""},
    };
    for (const Case& c : cases) {
        ResourcePath p(c.text);
        EXPECT_STREQ(p.Text(), c.stored);
        EXPECT_EQ(p.Length(), std::string(c.stored).size());
        EXPECT_STREQ(p.Folder(), c.folder);
        EXPECT_STREQ(p.FileName(), c.name);
        EXPECT_EQ(p.FileNameLength(), std::string(c.name).size());
        EXPECT_STREQ(p.Extension(), c.extension);
        EXPECT_EQ(p.Language(), 14u);
    }
}

TEST(ResourcePathTest, ReuseClearAndMove)
{
    ResourcePath p("long/folder/name/file.ext");
    const char* buffer = p.Text();
    p.Assign("short/f.x");
    EXPECT_EQ(p.Text(), buffer);  // the buffer is reused when the text fits
    EXPECT_STREQ(p.FileName(), "f");
    p.Assign("a/much/longer/path/than/before/file.bin");
    EXPECT_STREQ(p.Extension(), "bin");
    p.SetFlags(kPathLocalised | 1);

    ResourcePath q;
    q.MoveFrom(p);
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_EQ(p.Language(), 14u);
    EXPECT_STREQ(q.FileName(), "file");
    EXPECT_EQ(q.Language(), 1u);
    EXPECT_TRUE(q.Flags() & kPathLocalised);
    q.Assign("");
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_STREQ(q.Text(), "");
}

TEST(ResourcePathTest, InfixesInsertAndRemove)
{
    ResourcePath p("ui/text/menu.pzd");
    ASSERT_EQ(p.InsertInfix(".ja"), kResultOk);
    EXPECT_STREQ(p.Text(), "ui/text/menu.ja.pzd");
    EXPECT_STREQ(p.FileName(), "menu.ja");
    ASSERT_EQ(p.RemoveInfix(".ja"), kResultOk);
    EXPECT_STREQ(p.Text(), "ui/text/menu.pzd");
    EXPECT_EQ(p.InsertInfix(nullptr), ResultCode(0x96000002));
    EXPECT_EQ(p.RemoveInfix(nullptr), ResultCode(0x96000002));

    ResourcePath q("0000.pac");
    q.InsertQualityInfix(1);
    EXPECT_STREQ(q.Text(), "0000.l.pac");
    q.InsertQualityInfix(7);
    EXPECT_STREQ(q.Text(), "0000.l.pac");
}

TEST(ResourcePathTest, LanguageIndexAndVariantNames)
{
    EXPECT_EQ(GetLanguageIndex("sound/voice/v.en.sab"), 1u);
    EXPECT_EQ(GetLanguageIndex("sound/voice/v.en"), 14u);  // no '.' after the infix
    EXPECT_EQ(GetLanguageIndex("x.ru.y.ja.z"), 0u);        // the smallest index wins
    EXPECT_EQ(GetLanguageIndex(nullptr), 14u);
    EXPECT_STREQ(LanguageInfix(5), ".ls");
    EXPECT_EQ(LanguageInfix(14), nullptr);

    char out[kVariantNameSize] = "untouched";
    EXPECT_EQ(InsertBeforeExtension(out, "data/a.b/file.tex", ".en", 3), kResultOk);
    EXPECT_STREQ(out, "data/a.b/file.en.tex");
    EXPECT_EQ(InsertQualityInfixText(out, "m.mdl", 0), kResultOk);
    EXPECT_STREQ(out, "m.h.mdl");
    std::strcpy(out, "same");
    EXPECT_EQ(InsertQualityInfixText(out, "m.mdl", 2), kResultOk);
    EXPECT_STREQ(out, "same");
    const std::string tooLong(255, 'a');
    for (const char* bad : {".x", "a", "noext", tooLong.c_str()})
        EXPECT_EQ(InsertBeforeExtension(out, bad, ".en", 3), ResultCode(0x96000002)) << bad;
    std::strcpy(out, "in.place");
    EXPECT_EQ(InsertBeforeExtension(out, out, ".de", 3), kResultOk);
    EXPECT_STREQ(out, "in.de.place");
}

}  // namespace
