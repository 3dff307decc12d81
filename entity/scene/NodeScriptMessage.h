#pragma once
// NodeScriptMessage: the script message that script nodes, their elements, encounter phases and
// the object settings send about a referenced object: its kind, the reference and up to eight
// values in message order (bytes are carried as values 0 to 255, floats by their bits).
#include <cstdint>
#include <cstring>

#include "entity/core/EntityReference.h"
#include "story/ScriptMessage.h"

class NodeScriptMessage final : public ScriptMessage {
public:
    static constexpr uint32_t kMaxValues = 8;

    NodeScriptMessage(uint32_t type, const EntityReference& reference) : m_type(type), m_reference(reference) {}
    uint32_t GetType() const override { return m_type; }

    NodeScriptMessage& Add(int32_t value)
    {
        if (m_count < kMaxValues) {
            m_values[m_count++] = value;
        }
        return *this;
    }
    NodeScriptMessage& AddFloat(float value)
    {
        int32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return Add(bits);
    }
    const EntityReference& GetReference() const { return m_reference; }
    uint32_t GetValueCount() const { return m_count; }
    int32_t GetValue(uint32_t index) const { return index < m_count ? m_values[index] : 0; }

    // Offers the message to the script system (false without one).
    bool Send(uint32_t value) const;

private:
    uint32_t m_type;
    EntityReference m_reference;
    int32_t m_values[kMaxValues] = {};
    uint32_t m_count = 0;
};
