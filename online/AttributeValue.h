#pragma once
// AttributeValue: one value of the online services (request parameters, statistics, operands of
// conditions), behind one interface; each kind has a fixed id. Callers compare the kinds of two
// values before comparing or combining them. Values live in the OnlineValueFactory's memory and
// are ended with Destroy. The base's orderings answer false and its updates change nothing.
#include <cstdint>

class AttributeValue {
public:
    virtual uint32_t GetKind() const = 0;
    // A new, independent value of the same kind and content; null when memory is short.
    virtual AttributeValue* Clone() const = 0;
    virtual bool Equals(const AttributeValue& other) const = 0;
    virtual bool NotEquals(const AttributeValue& other) const = 0;
    virtual bool Less(const AttributeValue&) const { return false; }
    virtual bool LessOrEqual(const AttributeValue&) const { return false; }
    virtual bool Greater(const AttributeValue&) const { return false; }
    virtual bool GreaterOrEqual(const AttributeValue&) const { return false; }
    virtual AttributeValue& Assign(const AttributeValue&) { return *this; }
    virtual AttributeValue& Add(const AttributeValue&) { return *this; }
    virtual AttributeValue& Increment() { return *this; }

    // Runs the destructor and returns the object's memory to the factory.
    void Destroy();

protected:
    virtual ~AttributeValue() = default;
    virtual uint64_t ObjectSize() const = 0;
};

// Kind 8.
class BoolAttributeValue final : public AttributeValue {
public:
    static constexpr uint32_t kKind = 8;
    // A new value from the factory's memory; null when there is no factory or memory is short.
    static BoolAttributeValue* Make(bool value);

    uint32_t GetKind() const override { return kKind; }
    AttributeValue* Clone() const override;
    bool Equals(const AttributeValue& other) const override;
    bool NotEquals(const AttributeValue& other) const override { return !Equals(other); }
    bool Value() const { return m_value != 0; }

protected:
    uint64_t ObjectSize() const override { return sizeof(*this); }

private:
    uint8_t m_value = 0;
};

class AllocatorRef;

// Kind 1: bytes of text, inline up to 15 characters, otherwise in a block of capacity + 1 bytes
// from the factory's text allocator.
class StringAttributeValue final : public AttributeValue {
public:
    static constexpr uint32_t kKind = 1;
    static constexpr uint64_t kInlineCapacity = 15;
    static StringAttributeValue* Make(const char* text, uint64_t length);

    uint32_t GetKind() const override { return kKind; }
    AttributeValue* Clone() const override;
    bool Equals(const AttributeValue& other) const override;
    bool NotEquals(const AttributeValue& other) const override { return !Equals(other); }

    const char* Text() const { return m_capacity > kInlineCapacity ? m_storage.block : m_storage.inlineText; }
    uint64_t Length() const { return m_length; }
    uint64_t Capacity() const { return m_capacity; }

protected:
    ~StringAttributeValue() override;
    uint64_t ObjectSize() const override { return sizeof(*this); }

private:
    explicit StringAttributeValue(AllocatorRef* allocator);
    // False when the allocator cannot supply the block; the value then stays empty.
    bool SetText(const char* text, uint64_t length);

    AllocatorRef* m_allocator;
    union {
        char inlineText[16];
        char* block;
    } m_storage;
    uint64_t m_length = 0;
    uint64_t m_capacity = kInlineCapacity;
};
