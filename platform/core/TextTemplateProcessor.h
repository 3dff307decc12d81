#pragma once
// TextTemplateProcessor: runs a compiled template program (the byte form TextTemplateEngine
// compiles) into UTF-8 text, keeps the function registry and the pool of texts made while it
// runs. The hooks are where a derived processor gives tags, literal texts and calls meaning;
// the base versions do nothing. One thread at a time.
#include "platform/core/Result.h"
#include "platform/core/TemplateValue.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

// Codes of the template module.
constexpr Result kResultTemplateEngineExists = ResultCode(0x96010001);
constexpr Result kResultTemplateEngineAllocFailed = ResultCode(0x96010003);
constexpr Result kResultTemplateUnknownFunction = ResultCode(0x96010004);
constexpr Result kResultTemplateWrongKind = ResultCode(0x96010005);
constexpr Result kResultTemplateMissingEnd = ResultCode(0x96010006);
constexpr Result kResultTemplateBadComparison = ResultCode(0x96010009);
constexpr Result kResultTemplateUnbalanced = ResultCode(0x9601000a);
constexpr Result kResultTemplateSyntax = ResultCode(0x9601000b);
constexpr Result kResultTemplateBadProgram = ResultCode(0x9601000f);
constexpr Result kResultTemplateBadOperator = ResultCode(0x96010010);
constexpr Result kResultTemplateMissingArgument = ResultCode(0x96010011);

class TextTemplateProcessor {
public:
    // Room for the arguments of one call.
    static constexpr uint32_t kMaxArguments = 32;
    static constexpr size_t kFormatSize = 2048;

    struct FunctionInfo {
        uint8_t id = 0;
        uint8_t openCount = 0;
        bool single = true;
    };

    TextTemplateProcessor() = default;
    virtual ~TextTemplateProcessor() = default;
    TextTemplateProcessor(const TextTemplateProcessor&) = delete;
    TextTemplateProcessor& operator=(const TextTemplateProcessor&) = delete;

    virtual Result OnTagName(const std::string& /*name*/, bool /*closing*/) { return kResultOk; }
    virtual Result OnLiteralText(std::string& /*text*/) { return kResultOk; }
    virtual Result CallFunction(TemplateValue& /*result*/, const std::string& /*name*/,
                                uint8_t /*id*/, const TemplateValue* /*arguments*/,
                                uint32_t /*count*/, bool /*closing*/)
    {
        return kResultOk;
    }
    virtual Result OnOutputText(const std::string& /*text*/) { return kResultOk; }

    // Runs `program` with the caller's arguments into `out`.
    Result Execute(const std::string& program, const TemplateValue* arguments,
                   uint32_t argumentCount, std::string& out);

    // Registers a function under its lower-case name; ids are unique.
    void RegisterFunction(const char* name, uint8_t id, bool single);

    uint32_t ErrorLine() const { return m_errorLine; }
    uint32_t ErrorColumn() const { return m_errorColumn; }

    // Conversions; texts they make go to the pool.
    TemplateValue ToText(const TemplateValue& value);
    static float ToFloat(const TemplateValue& value);
    static int32_t ToInteger(const TemplateValue& value);
    static bool ToBool(const TemplateValue& value);
    // A text kept in the pool until the next compilation or execution.
    const char* PoolText(std::string text);

protected:
    // Combines two values by an operator byte (0x18 to 0x1C, 0x20 to 0x25).
    virtual Result ApplyOperator(uint8_t op, const TemplateValue& left,
                                 const TemplateValue& right, TemplateValue& result) = 0;
    virtual void ResetRunState() {}

    // A deque keeps earlier texts where they are when later ones are added.
    std::deque<std::string> m_textPool;
    std::string m_pendingText;
    std::map<std::string, FunctionInfo> m_functions;
    std::vector<const std::string*> m_namesById;
    uint32_t m_errorLine = 0;
    uint32_t m_errorColumn = 0;
    bool m_dropLineBreaks = false;

private:
    struct Run;
    Result ExecuteCall(Run& run, TemplateValue& result);
    Result EvaluateExpression(Run& run, TemplateValue& result);
    Result ReadOperand(Run& run, TemplateValue& result);
};
