// Fuzz target: reading an XML document of a save or settings stream through the envelope and the
// field tables (every kind, an array and a nested record), as it comes from a damaged file. Any
// document gives a result code; a text field always ends within its buffer.
#include "platform/core/XmlFields.h"
#include "platform/core/XmlStorage.h"
#include "tools/fuzz/FuzzCheck.h"

#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Inner {
    int32_t a;
    int8_t b;
};

struct Record {
    bool flag;
    int8_t small;
    int16_t medium;
    int32_t values[3];
    int64_t big;
    float ratio;
    double precise;
    char name[8];
    int32_t colour;
    Inner inner[2];
};

const XmlNamedValue kNames[] = {{"red", 1}, {"green", 2}};

const XmlNamedValue* Names(void*, const XmlBoundTarget*, uint32_t* count)
{
    *count = 2;
    return kNames;
}

Result InnerFields(void*, const XmlBoundTarget*, XmlStorage& storage, tinyxml2::XMLElement* element,
                   void* value)
{
    XmlFieldDescriptor fields[2];
    fields[0].name = "a_";
    fields[0].kind = XmlFieldKind::Int32;
    fields[0].offset = offsetof(Inner, a);
    fields[1].name = "b_";
    fields[1].kind = XmlFieldKind::Int8;
    fields[1].offset = offsetof(Inner, b);
    return TransferXmlFields(storage, element, value, fields, 2);
}

class Section final : public XmlSectionReader {
public:
    Result Read(XmlStorage& storage, tinyxml2::XMLElement* element) override
    {
        XmlFieldDescriptor fields[10];
        const XmlFieldKind kinds[] = {XmlFieldKind::Bool,  XmlFieldKind::Int8,   XmlFieldKind::Int16,
                                      XmlFieldKind::Int32, XmlFieldKind::Int64,  XmlFieldKind::Float,
                                      XmlFieldKind::Double, XmlFieldKind::Text, XmlFieldKind::Named,
                                      XmlFieldKind::Nested};
        const char* names[] = {"flag", "small", "medium", "values", "big", "ratio", "precise", "name", "colour", "inner"};
        const size_t offsets[] = {offsetof(Record, flag),   offsetof(Record, small), offsetof(Record, medium),
                                  offsetof(Record, values), offsetof(Record, big),   offsetof(Record, ratio),
                                  offsetof(Record, precise), offsetof(Record, name), offsetof(Record, colour),
                                  offsetof(Record, inner)};
        for (int i = 0; i < 10; ++i) {
            fields[i].name = names[i];
            fields[i].kind = kinds[i];
            fields[i].offset = static_cast<uint32_t>(offsets[i]);
        }
        fields[3].count = 3;
        fields[7].elementSize = sizeof(Record::name);
        fields[8].nameProvider = Names;
        fields[9].count = 2;
        fields[9].elementSize = sizeof(Inner);
        fields[9].nestedHandler = InnerFields;
        std::memset(&record, 0x5A, sizeof record);
        Result result = ReadXmlFields(storage, element, &record, fields, 10);
        FuzzCheck(std::memchr(record.name, 0, sizeof record.name) != nullptr ||
                  record.name[0] == 0x5A);
        return result;
    }
    Record record;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlStorage storage;
    Section header;
    Section body;
    storage.ReadDocument(reinterpret_cast<const char*>(data), size, header, body);
    FuzzCheck(storage.GetMode() == XmlStorage::Mode::Idle);
    return 0;
}
