#include "platform/core/XmlFields.h"

#include "platform/core/XmlStorage.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>

namespace {

uint32_t ScalarSize(XmlFieldKind kind)
{
    switch (kind) {
    case XmlFieldKind::Bool:
    case XmlFieldKind::Int8: return 1;
    case XmlFieldKind::Int16: return 2;
    case XmlFieldKind::Int32:
    case XmlFieldKind::Float: return 4;
    case XmlFieldKind::Int64:
    case XmlFieldKind::Double: return 8;
    default: return 0;
    }
}

template <typename T>
T Load(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <typename T>
void Store(uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof(T));
}

void WriteScalar(tinyxml2::XMLElement* element, XmlFieldKind kind, const uint8_t* at)
{
    char text[64];
    switch (kind) {
    case XmlFieldKind::Bool: element->SetAttribute("v", Load<uint8_t>(at) != 0); return;
    case XmlFieldKind::Int8: std::snprintf(text, sizeof text, "%d", Load<int8_t>(at)); break;
    case XmlFieldKind::Int16: std::snprintf(text, sizeof text, "%d", Load<int16_t>(at)); break;
    case XmlFieldKind::Int32: std::snprintf(text, sizeof text, "%d", Load<int32_t>(at)); break;
    case XmlFieldKind::Int64:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(Load<int64_t>(at)));
        break;
    case XmlFieldKind::Float:
        std::snprintf(text, sizeof text, "%.8g", static_cast<double>(Load<float>(at)));
        break;
    default: std::snprintf(text, sizeof text, "%.17g", Load<double>(at)); break;
    }
    element->SetAttribute("v", text);
}

// An absent or unreadable "v" leaves bool, 32-bit, 64-bit and floating fields as they are; the
// 8- and 16-bit fields go through a 32-bit temporary that starts at 0.
void ReadScalar(const tinyxml2::XMLElement* element, XmlFieldKind kind, uint8_t* at)
{
    switch (kind) {
    case XmlFieldKind::Bool: {
        bool value = Load<uint8_t>(at) != 0;
        if (element->QueryBoolAttribute("v", &value) == tinyxml2::XML_SUCCESS) {
            Store<uint8_t>(at, value ? 1 : 0);
        }
        return;
    }
    case XmlFieldKind::Int8:
    case XmlFieldKind::Int16: {
        int value = 0;
        element->QueryIntAttribute("v", &value);
        if (kind == XmlFieldKind::Int8) {
            Store(at, static_cast<int8_t>(value));
        } else {
            Store(at, static_cast<int16_t>(value));
        }
        return;
    }
    case XmlFieldKind::Int32: {
        int value = Load<int32_t>(at);
        element->QueryIntAttribute("v", &value);
        Store<int32_t>(at, value);
        return;
    }
    case XmlFieldKind::Int64: {
        int64_t value = Load<int64_t>(at);
        element->QueryInt64Attribute("v", &value);
        Store(at, value);
        return;
    }
    case XmlFieldKind::Float: {
        float value = Load<float>(at);
        element->QueryFloatAttribute("v", &value);
        Store(at, value);
        return;
    }
    default: {
        double value = Load<double>(at);
        element->QueryDoubleAttribute("v", &value);
        Store(at, value);
        return;
    }
    }
}

Result Report(Result code) { return ReportResult("", nullptr, code, kLevelError); }

// The name of the pair matching `value`, the first pair's name when none matches or the match
// has no name; null when there is no usable name.
const char* NameOf(const XmlFieldDescriptor& field, int32_t value)
{
    if (field.nameProvider == nullptr) {
        return nullptr;
    }
    uint32_t count = 0;
    const XmlNamedValue* table = field.nameProvider(field.nameContext, &field.nameArgument, &count);
    if (table == nullptr || count == 0) {
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (table[i].value == value && table[i].name != nullptr) {
            return table[i].name;
        }
    }
    return table[0].name;
}

Result WriteField(XmlStorage& storage, tinyxml2::XMLElement* element,
                  const XmlFieldDescriptor& field, const uint8_t* value)
{
    tinyxml2::XMLDocument& document = storage.Document();
    switch (field.kind) {
    case XmlFieldKind::Nested:
        if (field.count >= 2) {
            for (uint32_t i = 0; i < field.count; ++i) {
                tinyxml2::XMLElement* var = document.NewElement("var");
                if (var == nullptr) {
                    return Report(kResultXmlElementFailed);
                }
                element->InsertEndChild(var);
                field.nestedHandler(field.nestedContext, &field.nestedTarget, storage, var,
                                    const_cast<uint8_t*>(value) + i * field.elementSize);
            }
        } else {
            field.nestedHandler(field.nestedContext, &field.nestedTarget, storage, element,
                                const_cast<uint8_t*>(value));
        }
        return kResultOk;
    case XmlFieldKind::Bool:
    case XmlFieldKind::Int8:
    case XmlFieldKind::Int16:
    case XmlFieldKind::Int32:
    case XmlFieldKind::Int64:
    case XmlFieldKind::Float:
    case XmlFieldKind::Double:
        if (field.count >= 2) {
            for (uint32_t i = 0; i < field.count; ++i) {
                tinyxml2::XMLElement* var = document.NewElement("var");
                if (var == nullptr) {
                    return Report(kResultXmlElementFailed);
                }
                WriteScalar(var, field.kind, value + i * ScalarSize(field.kind));
                element->InsertEndChild(var);
            }
        } else {
            WriteScalar(element, field.kind, value);
        }
        return kResultOk;
    case XmlFieldKind::Text: {
        // Never read past the buffer, even when the record's text is not terminated.
        size_t length = strnlen(reinterpret_cast<const char*>(value), field.elementSize);
        if (length == field.elementSize) {
            char copy[1024];
            size_t n = length < sizeof copy ? length : sizeof copy - 1;
            std::memcpy(copy, value, n);
            copy[n] = '\0';
            element->SetText(copy);
        } else {
            element->SetText(reinterpret_cast<const char*>(value));
        }
        return kResultOk;
    }
    case XmlFieldKind::Named: {
        const char* name = NameOf(field, Load<int32_t>(value));
        if (name == nullptr) {
            return Report(kResultXmlNoName);
        }
        element->SetText(name);
        return kResultOk;
    }
    default: return Report(kResultXmlUnknownKind);
    }
}

Result ReadField(XmlStorage& storage, tinyxml2::XMLElement* element,
                 const XmlFieldDescriptor& field, uint8_t* value)
{
    const bool scalar = ScalarSize(field.kind) != 0;
    if ((scalar || field.kind == XmlFieldKind::Nested) && field.count >= 2) {
        tinyxml2::XMLElement* var = element->FirstChildElement("var");
        for (uint32_t i = 0; i < field.count; ++i) {
            if (var == nullptr) {
                return kResultXmlMissingField;
            }
            if (scalar) {
                ReadScalar(var, field.kind, value + i * ScalarSize(field.kind));
            } else {
                field.nestedHandler(field.nestedContext, &field.nestedTarget, storage, var,
                                    value + i * field.elementSize);
            }
            var = var->NextSiblingElement("var");
        }
        return kResultOk;
    }
    if (scalar) {
        ReadScalar(element, field.kind, value);
        return kResultOk;
    }
    switch (field.kind) {
    case XmlFieldKind::Nested:
        field.nestedHandler(field.nestedContext, &field.nestedTarget, storage, element, value);
        return kResultOk;
    case XmlFieldKind::Text: {
        if (field.elementSize == 0) {
            return kResultOk;
        }
        const tinyxml2::XMLNode* child = element->FirstChild();
        char* text = reinterpret_cast<char*>(value);
        if (child == nullptr) {
            text[0] = '\0';
            return kResultOk;
        }
        if (child->ToText() == nullptr) {
            return Report(kResultXmlNotText);
        }
        const char* source = child->Value();
        size_t length = strnlen(source, field.elementSize - 1u);
        std::memcpy(text, source, length);
        text[length] = '\0';
        return kResultOk;
    }
    case XmlFieldKind::Named: {
        if (field.nameProvider == nullptr) {
            return Report(kResultXmlNoNameTable);
        }
        uint32_t count = 0;
        const XmlNamedValue* table =
            field.nameProvider(field.nameContext, &field.nameArgument, &count);
        if (table == nullptr || count == 0) {
            return kResultOk;
        }
        const tinyxml2::XMLNode* child = element->FirstChild();
        if (child == nullptr) {
            return Report(kResultXmlNoText);
        }
        if (child->ToText() == nullptr) {
            return Report(kResultXmlNotText);
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (table[i].name != nullptr && std::strcmp(table[i].name, child->Value()) == 0) {
                Store(value, table[i].value);
                break;
            }
        }
        return kResultOk;
    }
    default: return Report(kResultXmlUnknownKind);
    }
}

} // namespace

Result WriteXmlFields(XmlStorage& storage, tinyxml2::XMLElement* parent, const void* record,
                      const XmlFieldDescriptor* fields, uint32_t fieldCount)
{
    if (parent == nullptr || record == nullptr || fields == nullptr || fieldCount == 0) {
        return Report(kResultXmlBadArguments);
    }
    const auto* base = static_cast<const uint8_t*>(record);
    for (uint32_t i = 0; i < fieldCount; ++i) {
        const XmlFieldDescriptor& field = fields[i];
        tinyxml2::XMLElement* element = storage.Document().NewElement(field.name);
        if (element == nullptr) {
            return Report(kResultXmlElementFailed);
        }
        Result result = WriteField(storage, element, field, base + field.offset);
        if (Failed(result)) {
            storage.Document().DeleteNode(element);
            return result;
        }
        parent->InsertEndChild(element);
    }
    return kResultOk;
}

Result ReadXmlFields(XmlStorage& storage, tinyxml2::XMLElement* parent, void* record,
                     const XmlFieldDescriptor* fields, uint32_t fieldCount)
{
    if (parent == nullptr || record == nullptr || fields == nullptr) {
        return Report(kResultXmlBadArguments);
    }
    auto* base = static_cast<uint8_t*>(record);
    Result last = kResultOk;
    for (uint32_t i = 0; i < fieldCount; ++i) {
        const XmlFieldDescriptor& field = fields[i];
        tinyxml2::XMLElement* element = parent->FirstChildElement(field.name);
        Result result = element == nullptr
                            ? kResultXmlMissingField
                            : ReadField(storage, element, field, base + field.offset);
        if (Failed(result)) {
            last = result;
        }
    }
    return last;
}

Result TransferXmlFields(XmlStorage& storage, tinyxml2::XMLElement* element, void* record,
                         const XmlFieldDescriptor* fields, uint32_t fieldCount)
{
    switch (storage.GetMode()) {
    case XmlStorage::Mode::Writing:
        return WriteXmlFields(storage, element, record, fields, fieldCount);
    case XmlStorage::Mode::Reading:
        return ReadXmlFields(storage, element, record, fields, fieldCount);
    default: return kResultOk;
    }
}
