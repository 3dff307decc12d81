// Compilation of templates into the byte program that TextTemplateProcessor::Execute runs.
#include "platform/core/TextTemplateEngine.h"
#include "platform/core/TextLiterals.h"
#include "platform/core/Utf8.h"

#include <cstring>
#include <strings.h>

namespace {

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

void WriteLiteral(std::string& program, const std::string& text)
{
    size_t length = text.size();
    if (length <= 0xFF) {
        program += '\x01';
        program += static_cast<char>(length);
    } else if (length <= 0xFFFF) {
        program += '\x02';
        program += static_cast<char>(length & 0xFF);
        program += static_cast<char>(length >> 8);
    } else {
        program += '\x03';
        for (int i = 0; i < 4; ++i) {
            program += static_cast<char>((length >> (8 * i)) & 0xFF);
        }
    }
    program += text;
}

void WriteInteger(std::string& program, int32_t value)
{
    int width = 4;
    if (value >= -128 && value <= 127) {
        program += '\x04';
        width = 1;
    } else if (value >= -32768 && value <= 32767) {
        program += '\x05';
        width = 2;
    } else {
        program += '\x06';
    }
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < width; ++i) {
        program += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
}

} // namespace

// The scan state of one compilation.
struct TemplateCompiler {
    TextTemplateEngine& engine;
    std::string& program;
    const std::string source;
    size_t pos = 0;

    bool AtEnd() const { return pos >= source.size(); }
    char Peek(size_t ahead = 0) const
    {
        return pos + ahead < source.size() ? source[pos + ahead] : '\0';
    }
    bool SkipSpace()
    {
        size_t start = pos;
        while (!AtEnd() && IsSpace(source[pos])) {
            ++pos;
        }
        return pos != start;
    }

    Result FlushPending()
    {
        std::string& pending = engine.m_pendingText;
        if (pending.empty()) {
            return kResultOk;
        }
        Result result = engine.OnLiteralText(pending);
        if (Failed(result)) {
            return result;
        }
        if (!pending.empty()) {
            WriteLiteral(program, pending);
        }
        pending.clear();
        return kResultOk;
    }

    // At "<u+": adds the escaped code point's UTF-8 form to `text`; leaves pos after '>'.
    Result UnicodeEscape(std::string& text)
    {
        pos += 3;
        uint32_t codePoint = 0;
        size_t digits = 0;
        while (!AtEnd() && source[pos] != '>') {
            char c = source[pos];
            uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return kResultTemplateSyntax;
            }
            if (++digits > 8) {
                return kResultTemplateSyntax;
            }
            codePoint = codePoint << 4 | digit;
            ++pos;
        }
        if (AtEnd() || digits == 0) {
            return kResultTemplateSyntax;
        }
        ++pos;
        char buffer[8];
        if (codePoint != 0) {
            text.append(buffer, EncodeUtf8(buffer, sizeof buffer, codePoint));
        }
        return kResultOk;
    }

    bool AtUnicodeEscape() const
    {
        return Peek() == '<' && (Peek(1) == 'u' || Peek(1) == 'U') && Peek(2) == '+';
    }

    Result Run()
    {
        std::string& pending = engine.m_pendingText;
        while (!AtEnd()) {
            char c = source[pos];
            if (c == '\\') {
                pending += pos + 1 < source.size() ? source[pos + 1] : '\\';
                pos += 2;
                if (pos > source.size()) {
                    pos = source.size();
                }
            } else if (c == '<' && source.compare(pos + 1, 3, "!--") == 0) {
                size_t end = source.find("-->", pos + 4);
                if (end == std::string::npos) {
                    return kResultTemplateMissingEnd;
                }
                pos = end + 3;
            } else if (AtUnicodeEscape()) {
                if (Result r = UnicodeEscape(pending); Failed(r)) {
                    return r;
                }
            } else if (c == '<') {
                if (Result r = FlushPending(); Failed(r)) {
                    return r;
                }
                ++pos;
                if (Result r = Tag(); Failed(r)) {
                    return r;
                }
                if (Peek() != '>') {
                    return kResultTemplateMissingEnd;
                }
                ++pos;
            } else if (c == '>') {
                return kResultTemplateSyntax;
            } else if ((c == '\r' || c == '\n') && engine.m_dropLineBreaks) {
                ++pos;
            } else {
                pending += c;
                ++pos;
            }
        }
        if (Result r = FlushPending(); Failed(r)) {
            return r;
        }
        for (const auto& [name, info] : engine.m_functions) {
            if (info.openCount != 0) {
                return kResultTemplateUnbalanced;
            }
        }
        program += '\0';
        return kResultOk;
    }

    Result Tag()
    {
        SkipSpace();
        bool closing = false;
        if (Peek() == '/') {
            closing = true;
            ++pos;
        }
        std::string name;
        while (!AtEnd()) {
            char c = source[pos];
            if (IsSpace(c) || c == '=' || c == '>' || c == '(' || c == ')') {
                break;
            }
            if (c == '<') {
                return kResultTemplateSyntax;
            }
            name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
            ++pos;
        }
        if (name.empty()) {
            return kResultTemplateSyntax;
        }
        if (Result r = engine.OnTagName(name, closing); Failed(r)) {
            return r;
        }
        auto found = engine.m_functions.find(name);
        if (found == engine.m_functions.end()) {
            return kResultTemplateUnknownFunction;
        }
        TextTemplateProcessor::FunctionInfo& info = found->second;
        if (closing && info.single) {
            return kResultTemplateSyntax;
        }
        if (closing && info.openCount == 0) {
            return kResultTemplateUnbalanced;
        }
        program += static_cast<char>(info.single ? 0x40 : closing ? 0x42 : 0x41);
        program += static_cast<char>(info.id);
        if (!info.single) {
            info.openCount = static_cast<uint8_t>(info.openCount + (closing ? -1 : 1));
        }
        bool equalsNext = Peek() == '=';
        bool spaced = SkipSpace();
        if (closing) {
            return kResultOk;
        }
        if (Peek() == '(') {
            ++pos;
            // Execution has room for a fixed number of arguments per call.
            uint32_t count = 0;
            while (true) {
                SkipSpace();
                if (++count > TextTemplateProcessor::kMaxArguments) {
                    return kResultTemplateSyntax;
                }
                if (Result r = Expression(); Failed(r)) {
                    return r;
                }
                SkipSpace();
                if (Peek() == ',') {
                    ++pos;
                    if (AtEnd()) {
                        return kResultTemplateMissingEnd;
                    }
                    continue;
                }
                if (Peek() == ')') {
                    ++pos;
                    break;
                }
                return kResultTemplateMissingEnd;
            }
        } else if (equalsNext) {
            ++pos;
            if (Result r = Expression(); Failed(r)) {
                return r;
            }
        } else if (spaced && !AtEnd() && Peek() != '>') {
            if (Result r = Expression(); Failed(r)) {
                return r;
            }
        }
        SkipSpace();
        return kResultOk;
    }

    enum class Next { Operand, AfterOperand, AfterComparison };

    Result Expression()
    {
        program += '\x30';
        Next next = Next::Operand;
        bool any = false;
        while (true) {
            SkipSpace();
            if (AtEnd()) {
                break;
            }
            char c = source[pos];
            if (c == '>' || c == ',' || c == ')') {
                if (!any) {
                    return kResultTemplateMissingArgument;
                }
                if (next == Next::Operand) {
                    return kResultTemplateSyntax;
                }
                break;
            }
            any = true;
            if (c == '%' || c == '*' || c == '/') {
                if (next == Next::Operand) {
                    return kResultTemplateSyntax;
                }
                program += static_cast<char>(c == '%' ? 0x1C : c == '*' ? 0x1A : 0x1B);
                ++pos;
                next = Next::Operand;
            } else if (c == '+' || c == '-') {
                if (next == Next::Operand) {
                    program += static_cast<char>(c == '+' ? 0x10 : 0x11);
                } else {
                    program += static_cast<char>(c == '+' ? 0x18 : 0x19);
                    next = Next::Operand;
                }
                ++pos;
            } else if (next == Next::AfterComparison) {
                return kResultTemplateSyntax;
            } else if (c == '<') {
                if (AtUnicodeEscape()) {
                    std::string text;
                    if (Result r = UnicodeEscape(text); Failed(r)) {
                        return r;
                    }
                    WriteLiteral(program, text);
                } else {
                    ++pos;
                    if (Result r = Tag(); Failed(r)) {
                        return r;
                    }
                    if (Peek() != '>') {
                        return kResultTemplateMissingEnd;
                    }
                    ++pos;
                }
                next = Next::AfterOperand;
            } else if (c == '[') {
                if (Result r = Comparison(); Failed(r)) {
                    return r;
                }
                next = Next::AfterComparison;
            } else {
                if (Result r = Operand(); Failed(r)) {
                    return r;
                }
                next = Next::AfterOperand;
            }
        }
        if (!any) {
            return kResultTemplateMissingArgument;
        }
        if (next == Next::Operand) {
            return kResultTemplateSyntax;
        }
        program += '\x31';
        return kResultOk;
    }

    Result Comparison()
    {
        ++pos;
        SkipSpace();
        if (Result r = Operand(); Failed(r)) {
            return r;
        }
        SkipSpace();
        char c = Peek();
        bool equalsAfter = Peek(1) == '=';
        uint8_t op;
        if (c == '>') {
            op = equalsAfter ? 0x21 : 0x20;
        } else if (c == '<') {
            op = equalsAfter ? 0x23 : 0x22;
        } else if (c == '=' && equalsAfter) {
            op = 0x24;
        } else if (c == '!' && equalsAfter) {
            op = 0x25;
        } else {
            return kResultTemplateBadComparison;
        }
        pos += equalsAfter ? 2 : 1;
        program += static_cast<char>(op);
        SkipSpace();
        if (Result r = Operand(); Failed(r)) {
            return r;
        }
        SkipSpace();
        if (Peek() != ']') {
            return kResultTemplateMissingEnd;
        }
        ++pos;
        return kResultOk;
    }

    Result Operand()
    {
        if (Peek() == '"') {
            ++pos;
            std::string text;
            while (true) {
                if (AtEnd()) {
                    return kResultTemplateMissingEnd;
                }
                char c = source[pos++];
                if (c == '"') {
                    break;
                }
                if (c == '\\' && !AtEnd()) {
                    c = source[pos++];
                }
                text += c;
            }
            WriteLiteral(program, text);
            return kResultOk;
        }
        std::string token;
        while (!AtEnd()) {
            char c = source[pos];
            if (IsSpace(c) || std::strchr("!(),<=>[]%*/", c) != nullptr) {
                break;
            }
            if (c == '\\' && pos + 1 < source.size()) {
                token += source[pos + 1];
                pos += 2;
                continue;
            }
            if ((c == '+' || c == '-') && !token.empty()) {
                // A sign continues the token only inside a float (an exponent).
                std::string trial = token + c + Peek(1);
                float ignored;
                if (!ParseFloatLiteral(trial.c_str(), trial.size(), &ignored)) {
                    break;
                }
            } else if (c == '+' || c == '-') {
                break;
            }
            token += c;
            ++pos;
        }
        if (token.empty()) {
            return kResultTemplateSyntax;
        }
        int32_t integer;
        float real;
        bool boolean;
        if (ParseIntegerLiteral(token.c_str(), token.size(), &integer)) {
            WriteInteger(program, integer);
        } else if (ParseFloatLiteral(token.c_str(), token.size(), &real)) {
            uint32_t bits;
            std::memcpy(&bits, &real, 4);
            program += '\x07';
            for (int i = 0; i < 4; ++i) {
                program += static_cast<char>((bits >> (8 * i)) & 0xFF);
            }
        } else if (ParseBoolLiteral(token.c_str(), token.size(), &boolean)) {
            program += '\x08';
            program += static_cast<char>(boolean ? 1 : 0);
        } else if (int32_t index; ArgumentIndex(token, "lnum", &index)) {
            program += '\x0A';
            program += static_cast<char>(index);
        } else if (ArgumentIndex(token, "lstr", &index)) {
            program += '\x0B';
            program += static_cast<char>(index);
        } else {
            WriteLiteral(program, token);
        }
        return kResultOk;
    }

    static bool ArgumentIndex(const std::string& token, const char* prefix, int32_t* index)
    {
        if (token.size() <= 4 || strncasecmp(token.c_str(), prefix, 4) != 0) {
            return false;
        }
        for (size_t i = 4; i < token.size(); ++i) {
            if (token[i] < '0' || token[i] > '9') {
                return false;
            }
        }
        return ParseDecimalInteger(token.c_str() + 4, token.size() - 4, index) && *index <= 255;
    }
};

Result TextTemplateEngine::Compile(const char* text, std::string& program)
{
    m_boldDepth = 0;
    m_italicDepth = 0;
    m_commentMode = false;
    m_errorLine = 0;
    m_errorColumn = 0;
    program.clear();
    m_textPool.clear();
    m_pendingText.clear();
    m_pendingText.reserve(1024);
    program += '\xFF';
    for (auto& entry : m_functions) {
        entry.second.openCount = 0;
    }
    TemplateCompiler compiler{*this, program, text == nullptr ? std::string() : std::string(text)};
    Result result = compiler.Run();
    if (Failed(result)) {
        // Where the scan stopped, in lines and code points.
        const char* at = compiler.source.c_str();
        const char* stop = at + (compiler.pos < compiler.source.size() ? compiler.pos
                                                                        : compiler.source.size());
        while (at < stop) {
            uint32_t codePoint;
            const char* next = DecodeUtf8(at, &codePoint);
            if (codePoint == '\n') {
                ++m_errorLine;
                m_errorColumn = 0;
            } else {
                ++m_errorColumn;
            }
            at = next > at ? next : at + 1;
        }
        m_pendingText.clear();
    }
    return result;
}
