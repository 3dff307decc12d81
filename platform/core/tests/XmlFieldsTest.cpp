#include "platform/core/XmlFields.h"
#include "platform/core/XmlStorage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

struct Inner {
    int32_t a = 0;
    int16_t b = 0;
};

struct Record {
    bool flag = false;
    int8_t small = 0;
    int16_t medium = 0;
    int32_t values[3] = {};
    int64_t big = 0;
    float ratio = 0;
    double precise = 0;
    char name[8] = {};
    int32_t colour = 0;
    Inner inner[2];
};

const XmlNamedValue kColours[] = {{"red", 1}, {"green", 2}, {"blue", 3}};

const XmlNamedValue* Colours(void*, const XmlBoundTarget*, uint32_t* count)
{
    *count = 3;
    return kColours;
}

Result InnerSchema(void*, const XmlBoundTarget*, XmlStorage& storage,
                   tinyxml2::XMLElement* element, void* value)
{
    XmlFieldDescriptor fields[2];
    fields[0].name = "a_";
    fields[0].kind = XmlFieldKind::Int32;
    fields[0].offset = offsetof(Inner, a);
    fields[1].name = "b_";
    fields[1].kind = XmlFieldKind::Int16;
    fields[1].offset = offsetof(Inner, b);
    return TransferXmlFields(storage, element, value, fields, 2);
}

struct Schema {
    XmlFieldDescriptor fields[10];
    Schema()
    {
        auto set = [this](int i, const char* name, XmlFieldKind kind, size_t offset) {
            fields[i].name = name;
            fields[i].kind = kind;
            fields[i].offset = static_cast<uint32_t>(offset);
        };
        set(0, "flag_", XmlFieldKind::Bool, offsetof(Record, flag));
        set(1, "small_", XmlFieldKind::Int8, offsetof(Record, small));
        set(2, "medium_", XmlFieldKind::Int16, offsetof(Record, medium));
        set(3, "values_", XmlFieldKind::Int32, offsetof(Record, values));
        fields[3].count = 3;
        set(4, "big_", XmlFieldKind::Int64, offsetof(Record, big));
        set(5, "ratio_", XmlFieldKind::Float, offsetof(Record, ratio));
        set(6, "precise_", XmlFieldKind::Double, offsetof(Record, precise));
        set(7, "name_", XmlFieldKind::Text, offsetof(Record, name));
        fields[7].elementSize = sizeof(Record::name);
        set(8, "colour_", XmlFieldKind::Named, offsetof(Record, colour));
        fields[8].nameProvider = Colours;
        set(9, "inner_", XmlFieldKind::Nested, offsetof(Record, inner));
        fields[9].count = 2;
        fields[9].elementSize = sizeof(Inner);
        fields[9].nestedHandler = InnerSchema;
    }
};

class RecordSection final : public XmlSectionWriter, public XmlSectionReader {
public:
    explicit RecordSection(Record* record) : m_record(record) {}
    Result Write(XmlStorage& storage, tinyxml2::XMLElement* element) override
    {
        return WriteXmlFields(storage, element, m_record, m_schema.fields, 10);
    }
    Result Read(XmlStorage& storage, tinyxml2::XMLElement* element) override
    {
        result = ReadXmlFields(storage, element, m_record, m_schema.fields, 10);
        return result;
    }
    Result result = 1;

private:
    Record* m_record;
    Schema m_schema;
};

TEST(XmlFieldsTest, RecordRoundTripsThroughTheEnvelope)
{
    Record out;
    out.flag = true;
    out.small = -5;
    out.medium = 3000;
    out.values[0] = 1;
    out.values[1] = 2;
    out.values[2] = 3;
    out.big = -1234567890123LL;
    out.ratio = 0.1f;
    out.precise = 1.0 / 3.0;
    std::strcpy(out.name, "abc");
    out.colour = 2;
    out.inner[0] = {7, -8};
    out.inner[1] = {9, 10};

    XmlStorage storage;
    RecordSection body(&out);
    Record header;
    RecordSection headerSection(&header);
    ASSERT_EQ(storage.WriteDocument(&body, &headerSection), 0);
    std::string text = storage.Text();
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?><Root><Header>", 0), 0u) << text;
    EXPECT_NE(text.find("<values_><var v=\"1\"/><var v=\"2\"/><var v=\"3\"/></values_>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<colour_>green</colour_>"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(storage.GetMode(), XmlStorage::Mode::Idle);

    Record in;
    RecordSection bodyReader(&in);
    Record headerIn;
    RecordSection headerReader(&headerIn);
    ASSERT_EQ(storage.ReadDocument(text.data(), text.size(), headerReader, bodyReader), 0);
    EXPECT_EQ(bodyReader.result, 0);
    EXPECT_TRUE(in.flag);
    EXPECT_EQ(in.small, -5);
    EXPECT_EQ(in.medium, 3000);
    EXPECT_EQ(in.values[2], 3);
    EXPECT_EQ(in.big, out.big);
    EXPECT_EQ(in.ratio, out.ratio);
    EXPECT_EQ(in.precise, out.precise);
    EXPECT_STREQ(in.name, "abc");
    EXPECT_EQ(in.colour, 2);
    EXPECT_EQ(in.inner[0].a, 7);
    EXPECT_EQ(in.inner[0].b, -8);
    EXPECT_EQ(in.inner[1].b, 10);
}

TEST(XmlFieldsTest, EmptyDocumentIsDeclarationAndEmptyRoot)
{
    XmlStorage storage;
    ASSERT_EQ(storage.WriteDocument(nullptr, nullptr), 0);
    EXPECT_STREQ(storage.Text(), "<?xml version=\"1.0\"?><Root/>");
}

TEST(XmlFieldsTest, MissingEnvelopeElementsGiveTheirCodes)
{
    struct Case {
        const char* text;
        Result expected;
    } cases[] = {
        {"<Other/>", kResultXmlNoRoot},
        {"not xml at all <", kResultXmlNoRoot},
        {"<Root><Body/></Root>", kResultXmlNoHeader},
        {"<Root><Header/></Root>", kResultXmlNoBody},
    };
    for (const Case& c : cases) {
        XmlStorage storage;
        Record record;
        RecordSection reader(&record);
        EXPECT_EQ(storage.ReadDocument(c.text, std::strlen(c.text), reader, reader), c.expected)
            << c.text;
        EXPECT_EQ(storage.GetMode(), XmlStorage::Mode::Idle);
    }
}

// Reads `xml` (the fields inside "Body") into `record` and answers the reader's result.
Result ReadBody(const std::string& fields, Record& record)
{
    std::string xml = "<Root><Header/><Body>" + fields + "</Body></Root>";
    XmlStorage storage;
    RecordSection reader(&record);
    Record header;
    RecordSection headerReader(&header);
    storage.ReadDocument(xml.data(), xml.size(), headerReader, reader);
    return reader.result;
}

TEST(XmlFieldsTest, AbsentValueZeroesNarrowFieldsOnly)
{
    Record record;
    record.small = 9;
    record.big = 77;
    record.ratio = 2.5f;
    Result result = ReadBody("<small_/><big_/><ratio_ v=\"x\"/>", record);
    EXPECT_EQ(result, kResultXmlMissingField);  // the other fields are absent
    EXPECT_EQ(record.small, 0);
    EXPECT_EQ(record.big, 77);
    EXPECT_EQ(record.ratio, 2.5f);
}

TEST(XmlFieldsTest, ShortArrayKeepsWhatItReadAndLaterFieldsStillRead)
{
    Record record;
    record.values[2] = 42;
    std::string fields = "<flag_ v=\"true\"/><small_ v=\"1\"/><medium_ v=\"2\"/>"
                         "<values_><var v=\"5\"/><var v=\"6\"/></values_><big_ v=\"3\"/>"
                         "<ratio_ v=\"1\"/><precise_ v=\"1\"/><name_>abcdefghijk</name_>"
                         "<colour_>purple</colour_><inner_><var/><var/></inner_>";
    record.colour = 3;
    EXPECT_EQ(ReadBody(fields, record), kResultXmlMissingField);
    EXPECT_EQ(record.values[0], 5);
    EXPECT_EQ(record.values[1], 6);
    EXPECT_EQ(record.values[2], 42);
    EXPECT_EQ(record.big, 3);
    EXPECT_STREQ(record.name, "abcdefg");  // cut to the buffer less its terminator
    EXPECT_EQ(record.colour, 3);           // an unknown name changes nothing
}

TEST(XmlFieldsTest, UnknownNumberIsWrittenWithTheFirstName)
{
    Record record;
    record.colour = 99;
    XmlStorage storage;
    RecordSection body(&record);
    ASSERT_EQ(storage.WriteDocument(&body, nullptr), 0);
    EXPECT_NE(std::string(storage.Text()).find("<colour_>red</colour_>"), std::string::npos);
}

TEST(XmlFieldsTest, WriterRefusesBadArgumentsAndKinds)
{
    XmlStorage storage;
    tinyxml2::XMLElement* parent = storage.Document().NewElement("p");
    Record record;
    Schema schema;
    EXPECT_EQ(WriteXmlFields(storage, parent, &record, schema.fields, 0), kResultXmlBadArguments);
    EXPECT_EQ(WriteXmlFields(storage, nullptr, &record, schema.fields, 1), kResultXmlBadArguments);
    XmlFieldDescriptor odd;
    odd.name = "odd";
    odd.kind = static_cast<XmlFieldKind>(12);
    EXPECT_EQ(WriteXmlFields(storage, parent, &record, &odd, 1), kResultXmlUnknownKind);
    XmlFieldDescriptor named;
    named.name = "n";
    named.kind = XmlFieldKind::Named;
    EXPECT_EQ(WriteXmlFields(storage, parent, &record, &named, 1), kResultXmlNoName);
    EXPECT_EQ(parent->FirstChildElement(), nullptr);
    EXPECT_EQ(ReadXmlFields(storage, parent, &record, &named, 1), kResultXmlMissingField);
}

} // namespace
