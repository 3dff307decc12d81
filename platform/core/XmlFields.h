#pragma once
// Field tables for the XML form of records: one XmlFieldDescriptor per member, and the two
// routines that turn a record into elements and back. Nested records and arrays of them go
// through a descriptor's nested handler, which calls the routines again with the nested table.
#include "platform/core/Result.h"

#include <cstdint>

class XmlStorage;
namespace tinyxml2 {
class XMLElement;
}

// Value kinds of a descriptor.
enum class XmlFieldKind : uint32_t {
    Nested = 0,
    Bool = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Int64 = 5,
    Float = 6,
    Double = 7,
    Text = 8,
    Named = 9,
};

// Two words bound to a handler (the schemas keep the nested schema function and its adjustment).
struct XmlBoundTarget {
    const void* function = nullptr;
    intptr_t adjustment = 0;
};

using XmlNestedHandler = Result (*)(void* context, const XmlBoundTarget* target,
                                    XmlStorage& storage, tinyxml2::XMLElement* element,
                                    void* value);

// One pair of a named value's table.
struct XmlNamedValue {
    const char* name;
    int32_t value;
};

// Answers the table of pairs and writes their number through `count`.
using XmlNameTableProvider = const XmlNamedValue* (*)(void* context, const XmlBoundTarget* argument,
                                                      uint32_t* count);

struct XmlFieldDescriptor {
    const char* name = nullptr;
    XmlFieldKind kind = XmlFieldKind::Int32;
    uint32_t offset = 0;
    // Nested kinds: the distance between array elements; text: the buffer's capacity.
    uint16_t elementSize = 0;
    // 0 or 1: one value; 2 or more: an array of that many.
    uint16_t count = 0;
    XmlNestedHandler nestedHandler = nullptr;
    void* nestedContext = nullptr;
    XmlBoundTarget nestedTarget;
    XmlNameTableProvider nameProvider = nullptr;
    void* nameContext = nullptr;
    XmlBoundTarget nameArgument;
};

// Appends one element per descriptor to `parent`; stops at the first failure and answers it.
Result WriteXmlFields(XmlStorage& storage, tinyxml2::XMLElement* parent, const void* record,
                      const XmlFieldDescriptor* fields, uint32_t fieldCount);

// Reads every field it finds; goes on after a failing field and answers the last failure.
Result ReadXmlFields(XmlStorage& storage, tinyxml2::XMLElement* parent, void* record,
                     const XmlFieldDescriptor* fields, uint32_t fieldCount);

// What the save schemas do: write in mode 0, read in mode 1, nothing otherwise.
Result TransferXmlFields(XmlStorage& storage, tinyxml2::XMLElement* element, void* record,
                         const XmlFieldDescriptor* fields, uint32_t fieldCount);
