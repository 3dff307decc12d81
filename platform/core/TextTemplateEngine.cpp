#include "platform/core/TextTemplateEngine.h"
#include "platform/core/TextLiterals.h"
#include "platform/core/Utf8.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

struct FunctionRow {
    const char* name;
    bool single;
};

// Ids are the row numbers; 0 to 26 are the engine's own, the rest go to the UI's handler.
constexpr FunctionRow kFunctions[] = {
    {"nil", true},       {"br", true},         {"nbsp", true},       {"--", true},
    {"string", true},    {"num", true},        {"kilo", true},       {"if", true},
    {"switch", true},    {"head", true},       {"headall", true},    {"lower", true},
    {"disp", true},      {"hide", true},       {"cmt", false},       {"b", false},
    {"i", false},        {"left", false},      {"center", false},    {"right", false},
    {"just", false},     {"color", false},     {"scale", true},      {"xy", true},
    {"x", true},         {"y", true},          {"icon", true},       {"keyicon", true},
    {"moveicon", true},  {"moveicon2", true},  {"cameraicon", true}, {"aimicon", true},
    {"player", true},    {"speaker", true},    {"date", true},       {"time", true},
    {"ennoun", true},    {"denoun", true},     {"frnoun", true},     {"esnoun", true},
    {"subtitlestime", true},
};
constexpr uint8_t kLastBuiltIn = 26;
constexpr uint32_t kParameterBase = 0xF0000;
constexpr size_t kCaseLimit = 2047;

void AppendCodePoint(std::string& text, uint32_t codePoint)
{
    char buffer[8];
    text.append(buffer, EncodeUtf8(buffer, sizeof buffer, codePoint));
}

void AppendParameter(std::string& text, int32_t value)
{
    AppendCodePoint(text, kParameterBase + (static_cast<uint32_t>(value) & 0xFFFF));
}

uint32_t UpperOf(uint32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE)) {
        return c - 32;
    }
    return c;
}

uint32_t LowerOf(uint32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE)) {
        return c + 32;
    }
    return c;
}

std::string CutCase(std::string text)
{
    if (text.size() > kCaseLimit) {
        text.resize(kCaseLimit);
    }
    return text;
}

std::string ChangeFirst(const char* text, uint32_t (*change)(uint32_t))
{
    std::string out;
    if (*text != '\0') {
        uint32_t first;
        const char* rest = DecodeUtf8(text, &first);
        AppendCodePoint(out, change(first));
        out += rest;
    }
    return CutCase(std::move(out));
}

bool IsWordBreak(uint32_t c) { return c == '\t' || c == '\n' || c == ' ' || c == 0xA0; }

bool StartsWithSmallWord(const char* at)
{
    static const char* const kSmallWords[] = {"of", "the", "to", "and", "a",  "an",   "or",
                                              "at", "by",  "for", "in", "on", "with", "from"};
    for (const char* word : kSmallWords) {
        size_t length = std::strlen(word);
        if (std::strncmp(at, word, length) == 0) {
            uint32_t after;
            DecodeUtf8(at + length, &after);
            if (IsWordBreak(after)) {
                return true;
            }
        }
    }
    return false;
}

std::string HeadAll(const char* text)
{
    std::string out;
    bool wordStart = true;
    const char* at = text;
    while (*at != '\0') {
        uint32_t c;
        const char* next = DecodeUtf8(at, &c);
        if (wordStart && !StartsWithSmallWord(at)) {
            c = UpperOf(c);
        }
        wordStart = IsWordBreak(c);
        AppendCodePoint(out, c);
        at = next;
    }
    return CutCase(std::move(out));
}

// Scale, x and y in 8.8 fixed point.
bool FixedPoint(const TemplateValue& value, int32_t* out)
{
    if (value.kind == TemplateValueKind::Integer) {
        *out = static_cast<int32_t>(static_cast<uint32_t>(value.integer) << 8);
        return true;
    }
    if (value.kind == TemplateValueKind::Float) {
        float scaled = value.real * 256.0f;
        *out = std::isfinite(scaled) && std::fabs(scaled) < 2.0e9f ? static_cast<int32_t>(scaled) : 0;
        return true;
    }
    return false;
}

} // namespace

TextTemplateEngine::TextTemplateEngine()
{
    m_program.reserve(4096);
    uint8_t id = 0;
    for (const FunctionRow& row : kFunctions) {
        RegisterFunction(row.name, id++, row.single);
    }
}

Result TextTemplateEngine::CreateEngine()
{
    if (Get() != nullptr) {
        return kResultTemplateEngineExists;
    }
    return Create() != nullptr ? kResultOk : kResultTemplateEngineAllocFailed;
}

void TextTemplateEngine::ResetRunState()
{
    m_boldDepth = 0;
    m_italicDepth = 0;
    m_commentMode = false;
}

Result TextTemplateEngine::Expand(std::string& out, const char* templateText,
                                  const TemplateValue* arguments, uint32_t argumentCount)
{
    m_dispSeen = false;
    m_hideSeen = false;
    m_expandAgain = false;
    m_dropLineBreaks = true;
    Result result = Compile(templateText, m_program);
    if (Failed(result)) {
        return result;
    }
    result = Execute(m_program, arguments, argumentCount, out);
    // A handler's text with tags is run once more; a text that keeps asking stops after a few.
    for (int again = 0; Succeeded(result) && m_expandAgain && again < 8; ++again) {
        m_expandAgain = false;
        std::string text = out;
        result = Compile(text.c_str(), m_program);
        if (Succeeded(result)) {
            result = Execute(m_program, arguments, argumentCount, out);
        }
    }
    m_expandAgain = false;
    return result;
}

Result TextTemplateEngine::OnTagName(const std::string& name, bool closing)
{
    if (name == "cmt") {
        m_commentMode = !closing;
    }
    return kResultOk;
}

Result TextTemplateEngine::OnLiteralText(std::string& text)
{
    if (m_commentMode) {
        text.clear();
    }
    return kResultOk;
}

Result TextTemplateEngine::ApplyOperator(uint8_t op, const TemplateValue& left,
                                         const TemplateValue& right, TemplateValue& result)
{
    const bool ordering = op >= 0x20 && op <= 0x23;
    const bool equality = op == 0x24 || op == 0x25;
    if (left.kind == TemplateValueKind::Text || right.kind == TemplateValueKind::Text) {
        std::string a = ToText(left).text;
        std::string b = ToText(right).text;
        if (op == 0x18) {
            result = TemplateValue::Text(PoolText(a + b));
        } else if (equality) {
            result = TemplateValue::Bool((a == b) == (op == 0x24));
        } else {
            return kResultTemplateBadOperator;
        }
        return kResultOk;
    }
    if (left.kind == TemplateValueKind::Float || right.kind == TemplateValueKind::Float) {
        float a = ToFloat(left);
        float b = ToFloat(right);
        switch (op) {
        case 0x18: result = TemplateValue::Float(a + b); break;
        case 0x19: result = TemplateValue::Float(a - b); break;
        case 0x1A: result = TemplateValue::Float(a * b); break;
        case 0x1B: result = TemplateValue::Float(a / b); break;
        case 0x1C: result = TemplateValue::Float(std::fmod(a, b)); break;
        case 0x20: result = TemplateValue::Bool(a > b); break;
        case 0x21: result = TemplateValue::Bool(a >= b); break;
        case 0x22: result = TemplateValue::Bool(a < b); break;
        case 0x23: result = TemplateValue::Bool(a <= b); break;
        case 0x24: result = TemplateValue::Bool(std::fabs(a - b) <= 1.1920929e-7f); break;
        case 0x25: result = TemplateValue::Bool(!(std::fabs(a - b) <= 1.1920929e-7f)); break;
        default: return kResultTemplateBadOperator;
        }
        return kResultOk;
    }
    if (left.kind == TemplateValueKind::Integer || right.kind == TemplateValueKind::Integer) {
        int32_t a = ToInteger(left);
        int32_t b = ToInteger(right);
        // Wrapping arithmetic: a template's numbers must not reach undefined behaviour.
        uint32_t ua = static_cast<uint32_t>(a);
        uint32_t ub = static_cast<uint32_t>(b);
        switch (op) {
        case 0x18: result = TemplateValue::Integer(static_cast<int32_t>(ua + ub)); break;
        case 0x19: result = TemplateValue::Integer(static_cast<int32_t>(ua - ub)); break;
        case 0x1A: result = TemplateValue::Integer(static_cast<int32_t>(ua * ub)); break;
        case 0x1B:
        case 0x1C:
            // Division by zero has no integer result; the overflowing quotient neither.
            if (b == 0 || (a == INT32_MIN && b == -1)) {
                return kResultTemplateBadOperator;
            }
            result = TemplateValue::Integer(op == 0x1B ? a / b : a % b);
            break;
        case 0x20: result = TemplateValue::Bool(a > b); break;
        case 0x21: result = TemplateValue::Bool(a >= b); break;
        case 0x22: result = TemplateValue::Bool(a < b); break;
        case 0x23: result = TemplateValue::Bool(a <= b); break;
        case 0x24: result = TemplateValue::Bool(a == b); break;
        case 0x25: result = TemplateValue::Bool(a != b); break;
        default: return kResultTemplateBadOperator;
        }
        return kResultOk;
    }
    if (left.kind == TemplateValueKind::Bool || right.kind == TemplateValueKind::Bool) {
        if (!equality) {
            return kResultTemplateBadOperator;
        }
        result = TemplateValue::Bool((ToBool(left) == ToBool(right)) == (op == 0x24));
        return kResultOk;
    }
    (void)ordering;
    result = TemplateValue();
    return kResultOk;
}

Result TextTemplateEngine::CallFunction(TemplateValue& result, const std::string& name, uint8_t id,
                                        const TemplateValue* arguments, uint32_t count,
                                        bool closing)
{
    if (id <= kLastBuiltIn) {
        return CallBuiltIn(result, id, arguments, count, closing);
    }
    return CallExternal(result, name, arguments, count);
}

Result TextTemplateEngine::CallExternal(TemplateValue& result, const std::string& name,
                                        const TemplateValue* arguments, uint32_t count)
{
    if (m_handler == nullptr) {
        return kResultOk;
    }
    char scratch[kFormatSize] = {};
    Result handled = m_handler(&result, name.c_str(), arguments, count, scratch, sizeof scratch);
    if (Succeeded(handled) && result.kind == TemplateValueKind::Text && result.text != nullptr) {
        if (result.text >= scratch && result.text < scratch + sizeof scratch) {
            result.text = PoolText(std::string(result.text, strnlen(result.text, scratch + sizeof scratch - result.text)));
        } else {
            result.text = PoolText(result.text);
        }
    }
    return handled;
}

Result TextTemplateEngine::CallBuiltIn(TemplateValue& result, uint8_t id,
                                       const TemplateValue* arguments, uint32_t count,
                                       bool closing)
{
    auto text = [this, &result](std::string value) {
        result = TemplateValue::Text(PoolText(std::move(value)));
        return kResultOk;
    };
    auto codePoints = [&](uint32_t a) {
        std::string s;
        AppendCodePoint(s, a);
        return text(std::move(s));
    };
    auto kindOf = [&](uint32_t i) { return arguments[i].kind; };
    switch (id) {
    case 0: return text(" ");
    case 1: return text("\n");
    case 2: return codePoints(0xA0);
    case 3: return codePoints(0x2011);
    case 4:
    case 5:
        if (count < 1) {
            return kResultTemplateMissingArgument;
        }
        if (id == 5 && kindOf(0) == TemplateValueKind::Text) {
            return kResultTemplateWrongKind;
        }
        result = arguments[0];
        return kResultOk;
    case 6: {
        if (count < 1) {
            return kResultTemplateMissingArgument;
        }
        if (kindOf(0) != TemplateValueKind::Integer) {
            return kResultTemplateWrongKind;
        }
        const char* separator = count > 1 && kindOf(1) == TemplateValueKind::Text &&
                                        arguments[1].text != nullptr
                                    ? arguments[1].text
                                    : ",";
        int32_t value = arguments[0].integer;
        bool ungroupedSmall = m_language == 2 || m_language == 4 || m_language == 5 || m_language == 9;
        if (ungroupedSmall && value < 10000) {
            return text(std::to_string(value));
        }
        char grouped[kFormatSize];
        FormatGroupedInteger(grouped, value, 3, separator);
        return text(grouped);
    }
    case 7:
        if (count < 3) {
            return kResultTemplateMissingArgument;
        }
        if (kindOf(0) != TemplateValueKind::Integer && kindOf(0) != TemplateValueKind::Bool) {
            return kResultTemplateWrongKind;
        }
        result = ToBool(arguments[0]) ? arguments[1] : arguments[2];
        return kResultOk;
    case 8: {
        if (count < 2) {
            return kResultTemplateMissingArgument;
        }
        if (kindOf(0) != TemplateValueKind::Integer) {
            return kResultTemplateWrongKind;
        }
        int64_t index = static_cast<int64_t>(arguments[0].integer) + 1;
        result = index < 1 || index >= count ? arguments[count - 1] : arguments[index];
        return kResultOk;
    }
    case 9:
    case 10:
    case 11:
        if (count < 1) {
            return kResultTemplateMissingArgument;
        }
        if (kindOf(0) != TemplateValueKind::Text || arguments[0].text == nullptr) {
            return kResultTemplateWrongKind;
        }
        if (id == 10) {
            return text(HeadAll(arguments[0].text));
        }
        return text(ChangeFirst(arguments[0].text, id == 9 ? UpperOf : LowerOf));
    case 12: m_dispSeen = true; return kResultOk;
    case 13: m_hideSeen = true; return kResultOk;
    case 14: return kResultOk;
    case 15:
    case 16: {
        int32_t& depth = id == 15 ? m_boldDepth : m_italicDepth;
        uint32_t base = id == 15 ? 0xE000 : 0xE002;
        if (!closing) {
            return depth++ == 0 ? codePoints(base) : kResultOk;
        }
        if (depth > 0 && --depth == 0) {
            return codePoints(base + 1);
        }
        return kResultOk;
    }
    case 17:
    case 18:
    case 19:
    case 20: return codePoints(0xE004 + 2u * (id - 17u) + (closing ? 1u : 0u));
    case 21: {
        if (closing) {
            return codePoints(0xE00D);
        }
        if (count < 1) {
            return kResultTemplateMissingArgument;
        }
        int32_t colour = 0;
        if (kindOf(0) == TemplateValueKind::Integer) {
            colour = arguments[0].integer;
        } else if (kindOf(0) == TemplateValueKind::Text && arguments[0].text != nullptr) {
            bool found = false;
            for (const ColourName& entry : m_colourNames) {
                if (entry.name == arguments[0].text) {
                    colour = entry.value;
                    found = true;
                    break;
                }
            }
            if (!found) {
                return kResultTemplateSyntax;
            }
        } else {
            return kResultTemplateWrongKind;
        }
        std::string s;
        AppendCodePoint(s, 0xE00C);
        AppendParameter(s, colour);
        return text(std::move(s));
    }
    case 22:
    case 23:
    case 24:
    case 25: {
        int32_t first = id == 22 ? 256 : 0;
        int32_t second = 0;
        if (count > 0 && !FixedPoint(arguments[0], &first)) {
            return kResultTemplateWrongKind;
        }
        if (id == 23 && count > 1 && !FixedPoint(arguments[1], &second)) {
            return kResultTemplateWrongKind;
        }
        static constexpr uint32_t kCodes[] = {0xE100, 0xE101, 0xE102, 0xE103};
        std::string s;
        AppendCodePoint(s, kCodes[id - 22]);
        AppendParameter(s, first);
        if (id == 23) {
            AppendParameter(s, second);
        }
        return text(std::move(s));
    }
    case 26: {
        if (count < 1) {
            return kResultTemplateMissingArgument;
        }
        if (kindOf(0) != TemplateValueKind::Integer) {
            return kResultTemplateWrongKind;
        }
        std::string s;
        AppendCodePoint(s, 0xE104);
        AppendParameter(s, arguments[0].integer);
        return text(std::move(s));
    }
    default: return kResultTemplateUnknownFunction;
    }
}
