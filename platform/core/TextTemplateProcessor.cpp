#include "platform/core/TextTemplateProcessor.h"
#include "platform/core/TextLiterals.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool TokenInteger(const char* text, int32_t* value)
{
    return ParseIntegerLiteral(text, std::strlen(text), value);
}
bool TokenFloat(const char* text, float* value)
{
    return ParseFloatLiteral(text, std::strlen(text), value);
}
bool TokenBool(const char* text, bool* value)
{
    return ParseBoolLiteral(text, std::strlen(text), value);
}

} // namespace

void TextTemplateProcessor::RegisterFunction(const char* name, uint8_t id, bool single)
{
    auto [it, added] = m_functions.emplace(name, FunctionInfo{id, 0, single});
    if (m_namesById.size() <= id) {
        m_namesById.resize(id + 1u, nullptr);
    }
    m_namesById[id] = &it->first;
}

const char* TextTemplateProcessor::PoolText(std::string text)
{
    m_textPool.push_back(std::move(text));
    return m_textPool.back().c_str();
}

TemplateValue TextTemplateProcessor::ToText(const TemplateValue& value)
{
    char buffer[kFormatSize];
    switch (value.kind) {
    case TemplateValueKind::Text:
        if (value.text != nullptr) {
            return value;
        }
        buffer[0] = '\0';
        break;
    case TemplateValueKind::Integer: std::snprintf(buffer, sizeof buffer, "%d", value.integer); break;
    case TemplateValueKind::Float:
        std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value.real));
        break;
    case TemplateValueKind::Bool: std::snprintf(buffer, sizeof buffer, "%s", value.boolean ? "True" : "False"); break;
    default: buffer[0] = '\0'; break;
    }
    return TemplateValue::Text(PoolText(buffer));
}

float TextTemplateProcessor::ToFloat(const TemplateValue& value)
{
    float parsed = 0;
    switch (value.kind) {
    case TemplateValueKind::Integer: return static_cast<float>(value.integer);
    case TemplateValueKind::Float: return value.real;
    case TemplateValueKind::Bool: return value.boolean ? 1.0f : 0.0f;
    case TemplateValueKind::Text: return value.text != nullptr && TokenFloat(value.text, &parsed) ? parsed : 0.0f;
    default: return 0.0f;
    }
}

int32_t TextTemplateProcessor::ToInteger(const TemplateValue& value)
{
    int32_t parsed = 0;
    switch (value.kind) {
    case TemplateValueKind::Integer: return value.integer;
    case TemplateValueKind::Float:
        // Out-of-range floats (and NaN) have no integer; clamp instead of undefined behaviour.
        if (std::isnan(value.real)) {
            return 0;
        }
        if (value.real >= 2147483647.0f) {
            return INT32_MAX;
        }
        if (value.real <= -2147483648.0f) {
            return INT32_MIN;
        }
        return static_cast<int32_t>(value.real);
    case TemplateValueKind::Bool: return value.boolean ? 1 : 0;
    case TemplateValueKind::Text: return value.text != nullptr && TokenInteger(value.text, &parsed) ? parsed : 0;
    default: return 0;
    }
}

bool TextTemplateProcessor::ToBool(const TemplateValue& value)
{
    bool parsed = false;
    switch (value.kind) {
    case TemplateValueKind::Integer: return value.integer != 0;
    case TemplateValueKind::Float: return value.real != 0.0f;  // NaN compares unequal: true
    case TemplateValueKind::Bool: return value.boolean;
    case TemplateValueKind::Text: return value.text != nullptr && TokenBool(value.text, &parsed) && parsed;
    default: return false;
    }
}

struct TextTemplateProcessor::Run {
    const std::string& program;
    size_t pos;
    const TemplateValue* arguments;
    uint32_t argumentCount;
    uint32_t depth;

    bool Has(size_t n) const { return pos + n <= program.size(); }
    uint8_t Byte(size_t at) const { return static_cast<uint8_t>(program[at]); }
};

namespace {

// Reads a literal text item at run.pos (opcode 1 to 3); false when it runs past the program.
template <class RunT>
bool ReadLiteral(RunT& run, std::string& text)
{
    uint8_t op = run.Byte(run.pos);
    size_t width = op == 1 ? 1 : op == 2 ? 2 : 4;
    if (!run.Has(1 + width)) {
        return false;
    }
    size_t length = 0;
    for (size_t i = 0; i < width; ++i) {
        length |= static_cast<size_t>(run.Byte(run.pos + 1 + i)) << (8 * i);
    }
    run.pos += 1 + width;
    if (!run.Has(length)) {
        return false;
    }
    text.assign(run.program, run.pos, length);
    run.pos += length;
    return true;
}

template <class RunT>
bool ReadLittleEndian(RunT& run, size_t width, uint32_t& value)
{
    if (!run.Has(width)) {
        return false;
    }
    value = 0;
    for (size_t i = 0; i < width; ++i) {
        value |= static_cast<uint32_t>(run.Byte(run.pos + i)) << (8 * i);
    }
    run.pos += width;
    return true;
}

} // namespace

Result TextTemplateProcessor::Execute(const std::string& program, const TemplateValue* arguments,
                                      uint32_t argumentCount, std::string& out)
{
    out.clear();
    m_pendingText.clear();
    m_textPool.clear();
    ResetRunState();
    if (program.empty() || static_cast<uint8_t>(program[0]) != 0xFF) {
        return kResultTemplateBadProgram;
    }
    Run run{program, 1, arguments, arguments == nullptr ? 0u : argumentCount, 0};
    while (true) {
        if (!run.Has(1)) {
            return kResultTemplateBadProgram;
        }
        uint8_t op = run.Byte(run.pos);
        if (op == 0x00) {
            return kResultOk;
        }
        if (op >= 0x01 && op <= 0x03) {
            if (!ReadLiteral(run, m_pendingText)) {
                return kResultTemplateBadProgram;
            }
        } else if (op >= 0x40 && op <= 0x42) {
            TemplateValue value;
            Result result = ExecuteCall(run, value);
            if (Failed(result)) {
                return result;
            }
            m_pendingText = ToText(value).text;
        } else {
            return kResultTemplateBadProgram;
        }
        if (!m_pendingText.empty()) {
            Result result = OnOutputText(m_pendingText);
            if (Failed(result)) {
                return result;
            }
            out += m_pendingText;
            m_pendingText.clear();
        }
    }
}

Result TextTemplateProcessor::ExecuteCall(Run& run, TemplateValue& result)
{
    // Nested calls recurse; a program deeper than any template writes is refused.
    if (!run.Has(2) || run.depth >= 64) {
        return kResultTemplateBadProgram;
    }
    bool closing = run.Byte(run.pos) == 0x42;
    uint8_t id = run.Byte(run.pos + 1);
    run.pos += 2;
    if (id >= m_namesById.size() || m_namesById[id] == nullptr) {
        return kResultTemplateUnknownFunction;
    }
    TemplateValue arguments[kMaxArguments];
    uint32_t count = 0;
    ++run.depth;
    while (run.Has(1) && run.Byte(run.pos) == 0x30) {
        if (count == kMaxArguments) {
            --run.depth;
            return kResultTemplateBadProgram;
        }
        ++run.pos;
        Result evaluated = EvaluateExpression(run, arguments[count]);
        if (Failed(evaluated)) {
            --run.depth;
            return evaluated;
        }
        ++count;
    }
    --run.depth;
    result = TemplateValue();
    return CallFunction(result, *m_namesById[id], id, arguments, count, closing);
}

Result TextTemplateProcessor::EvaluateExpression(Run& run, TemplateValue& result)
{
    TemplateValue running;
    bool hasRunning = false;
    int pendingOperator = -1;
    int sign = 0;  // 0 none, 1 plus, 2 minus
    while (true) {
        if (!run.Has(1)) {
            return kResultTemplateBadProgram;
        }
        uint8_t op = run.Byte(run.pos);
        if (op == 0x31) {
            ++run.pos;
            result = hasRunning ? running : TemplateValue();
            return kResultOk;
        }
        if (op == 0x00) {
            return kResultTemplateBadProgram;
        }
        if ((op >= 0x18 && op <= 0x1C) || (op >= 0x20 && op <= 0x25)) {
            pendingOperator = op;
            ++run.pos;
            continue;
        }
        if (op == 0x10 || op == 0x11) {
            sign = op == 0x10 ? (sign == 0 ? 1 : sign) : (sign == 2 ? 1 : 2);
            ++run.pos;
            continue;
        }
        TemplateValue operand;
        Result read = ReadOperand(run, operand);
        if (Failed(read)) {
            return read;
        }
        if (sign != 0) {
            if (operand.kind == TemplateValueKind::Nil || operand.kind == TemplateValueKind::Text) {
                return kResultTemplateBadOperator;
            }
            if (sign == 2) {
                if (operand.kind == TemplateValueKind::Integer) {
                    operand.integer = static_cast<int32_t>(0u - static_cast<uint32_t>(operand.integer));
                } else if (operand.kind == TemplateValueKind::Float) {
                    operand.real = -operand.real;
                } else {
                    operand.boolean = !operand.boolean;
                }
            }
            sign = 0;
        }
        if (!hasRunning) {
            running = operand;
            hasRunning = true;
        } else if (pendingOperator >= 0) {
            Result applied = ApplyOperator(static_cast<uint8_t>(pendingOperator), running, operand, running);
            if (Failed(applied)) {
                return applied;
            }
            pendingOperator = -1;
        } else {
            std::string joined = ToText(running).text;
            joined += ToText(operand).text;
            running = TemplateValue::Text(PoolText(std::move(joined)));
        }
    }
}

Result TextTemplateProcessor::ReadOperand(Run& run, TemplateValue& result)
{
    uint8_t op = run.Byte(run.pos);
    uint32_t bits = 0;
    switch (op) {
    case 0x01:
    case 0x02:
    case 0x03: {
        std::string text;
        if (!ReadLiteral(run, text)) {
            return kResultTemplateBadProgram;
        }
        result = TemplateValue::Text(PoolText(std::move(text)));
        return kResultOk;
    }
    case 0x04:
    case 0x05:
    case 0x06: {
        size_t width = op == 0x04 ? 1 : op == 0x05 ? 2 : 4;
        ++run.pos;
        if (!ReadLittleEndian(run, width, bits)) {
            return kResultTemplateBadProgram;
        }
        int32_t value = width == 1   ? static_cast<int8_t>(bits)
                        : width == 2 ? static_cast<int16_t>(bits)
                                     : static_cast<int32_t>(bits);
        result = TemplateValue::Integer(value);
        return kResultOk;
    }
    case 0x07: {
        ++run.pos;
        if (!ReadLittleEndian(run, 4, bits)) {
            return kResultTemplateBadProgram;
        }
        float value;
        std::memcpy(&value, &bits, 4);
        result = TemplateValue::Float(value);
        return kResultOk;
    }
    case 0x08:
        ++run.pos;
        if (!ReadLittleEndian(run, 1, bits)) {
            return kResultTemplateBadProgram;
        }
        result = TemplateValue::Bool(bits != 0);
        return kResultOk;
    case 0x0A:
    case 0x0B: {
        ++run.pos;
        if (!ReadLittleEndian(run, 1, bits)) {
            return kResultTemplateBadProgram;
        }
        if (bits >= run.argumentCount) {
            result = TemplateValue();
            return kResultOk;
        }
        const TemplateValue& argument = run.arguments[bits];
        if (op == 0x0B) {
            result = ToText(argument);
            return kResultOk;
        }
        result = argument;
        if (argument.kind == TemplateValueKind::Text && argument.text != nullptr) {
            int32_t i;
            float f;
            bool b;
            if (TokenInteger(argument.text, &i)) {
                result = TemplateValue::Integer(i);
            } else if (TokenFloat(argument.text, &f)) {
                result = TemplateValue::Float(f);
            } else if (TokenBool(argument.text, &b)) {
                result = TemplateValue::Bool(b);
            }
        }
        return kResultOk;
    }
    case 0x40:
    case 0x41:
    case 0x42: return ExecuteCall(run, result);
    default: return kResultTemplateBadProgram;
    }
}
