#include "online/AttributeValue.h"

#include "online/OnlineValueFactory.h"

#include <cstring>
#include <new>

void AttributeValue::Destroy()
{
    OnlineValueFactory* factory = OnlineValueFactory::Get();
    const uint64_t size = ObjectSize();
    this->~AttributeValue();
    if (factory != nullptr) {
        factory->FreeValue(this, size);
    }
}

BoolAttributeValue* BoolAttributeValue::Make(bool value)
{
    OnlineValueFactory* factory = OnlineValueFactory::Get();
    void* storage = factory != nullptr ? factory->AllocateValue(sizeof(BoolAttributeValue)) : nullptr;
    if (storage == nullptr) {
        return nullptr;
    }
    auto* made = new (storage) BoolAttributeValue();
    made->m_value = value ? 1 : 0;
    return made;
}

AttributeValue* BoolAttributeValue::Clone() const
{
    return Make(m_value != 0);
}

bool BoolAttributeValue::Equals(const AttributeValue& other) const
{
    return m_value == static_cast<const BoolAttributeValue&>(other).m_value;
}

StringAttributeValue::StringAttributeValue(AllocatorRef* allocator) : m_allocator(allocator)
{
    m_storage.inlineText[0] = '\0';
}

StringAttributeValue::~StringAttributeValue()
{
    if (m_capacity > kInlineCapacity) {
        m_allocator->Free(m_storage.block, m_capacity + 1);
    }
    m_length = 0;
    m_capacity = kInlineCapacity;
    m_storage.inlineText[0] = '\0';
}

bool StringAttributeValue::SetText(const char* text, uint64_t length)
{
    char* target = m_storage.inlineText;
    if (length > kInlineCapacity) {
        target = static_cast<char*>(m_allocator->AllocateDefault(length + 1, nullptr));
        if (target == nullptr) {
            return false;
        }
        m_storage.block = target;
        m_capacity = length;
    }
    std::memcpy(target, text, length);
    target[length] = '\0';
    m_length = length;
    return true;
}

StringAttributeValue* StringAttributeValue::Make(const char* text, uint64_t length)
{
    OnlineValueFactory* factory = OnlineValueFactory::Get();
    void* storage = factory != nullptr ? factory->AllocateValue(sizeof(StringAttributeValue)) : nullptr;
    if (storage == nullptr) {
        return nullptr;
    }
    auto* made = new (storage) StringAttributeValue(&factory->TextAllocator());
    if (text != nullptr && !made->SetText(text, length)) {
        made->Destroy();
        return nullptr;
    }
    return made;
}

AttributeValue* StringAttributeValue::Clone() const
{
    return Make(Text(), m_length);
}

bool StringAttributeValue::Equals(const AttributeValue& other) const
{
    const auto& that = static_cast<const StringAttributeValue&>(other);
    return m_length == that.m_length && std::memcmp(Text(), that.Text(), m_length) == 0;
}
