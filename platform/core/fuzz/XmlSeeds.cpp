// Seeds of fuzz_xml: documents written by XmlStorage itself, and a few damaged ones.
#include "platform/core/XmlFields.h"
#include "platform/core/XmlStorage.h"
#include "tools/fuzz/SeedFolder.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Record {
    int32_t values[3] = {1, 2, 3};
    char name[8] = "abc";
    double precise = 0.25;
};

class Writer final : public XmlSectionWriter {
public:
    Result Write(XmlStorage& storage, tinyxml2::XMLElement* element) override
    {
        XmlFieldDescriptor fields[3];
        fields[0].name = "values";
        fields[0].kind = XmlFieldKind::Int32;
        fields[0].offset = offsetof(Record, values);
        fields[0].count = 3;
        fields[1].name = "name";
        fields[1].kind = XmlFieldKind::Text;
        fields[1].offset = offsetof(Record, name);
        fields[1].elementSize = sizeof(Record::name);
        fields[2].name = "precise";
        fields[2].kind = XmlFieldKind::Double;
        fields[2].offset = offsetof(Record, precise);
        Record record;
        return WriteXmlFields(storage, element, &record, fields, 3);
    }
};

} // namespace

int main(int argc, char** argv)
{
    SeedFolder seeds(argc, argv);
    XmlStorage storage;
    Writer writer;
    storage.WriteDocument(&writer, &writer);
    seeds.Add("written", std::string(storage.Text(), storage.TextSize()));
    seeds.Add("fields", std::string("<Root><Header/><Body><flag v=\"true\"/><small v=\"-3\"/><colour>green</colour>"
                                    "<inner><var><a_ v=\"1\"/></var><var/></inner><name>toolongtext</name></Body></Root>"));
    seeds.Add("no_body", std::string("<Root><Header/></Root>"));
    seeds.Add("entities", std::string("<Root><Header/><Body><name>&lt;&#x41;&amp;</name></Body></Root>"));
    return seeds.Finish();
}
