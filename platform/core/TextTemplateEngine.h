#pragma once
// TextTemplateEngine: turns a UI text template plus its argument values into UTF-8 text. It
// compiles the template into a byte program and runs it; style, alignment, colour, position and
// icon tags come out as private-use code points for the UI text renderer. Functions it does not
// implement itself go to the external handler the UI installs.
//
// One engine, created by the platform start-up and destroyed at shutdown; used from one thread
// at a time (it keeps its working state in itself).
#include "platform/core/PlatformSingleton.h"
#include "platform/core/TextTemplateProcessor.h"

#include <string>
#include <vector>

// The UI's handler of the functions the engine passes on. A text result may point into
// `scratch` (`scratchSize` bytes); the engine copies it.
using TemplateFunctionHandler = Result (*)(TemplateValue* result, const char* name,
                                           const TemplateValue* arguments, uint32_t count,
                                           char* scratch, size_t scratchSize);

class TextTemplateEngine final : public PlatformSingleton<TextTemplateEngine>,
                                 public TextTemplateProcessor {
public:
    struct ColourName {
        std::string name;
        int32_t value;
    };

    // Creates the engine: 0x96010001 when it exists, 0x96010003 when it cannot be allocated.
    static Result CreateEngine();

    // Compiles and runs `templateText` into `out`; runs the output again while a function
    // asks for it. Answers the first failure.
    Result Expand(std::string& out, const char* templateText, const TemplateValue* arguments,
                  uint32_t argumentCount);

    // Compiles `text` into `program`; on failure the error line and column say where it stopped.
    Result Compile(const char* text, std::string& program);

    Result CallFunction(TemplateValue& result, const std::string& name, uint8_t id,
                        const TemplateValue* arguments, uint32_t count, bool closing) override;
    Result OnTagName(const std::string& name, bool closing) override;
    Result OnLiteralText(std::string& text) override;

    void SetFunctionHandler(TemplateFunctionHandler handler) { m_handler = handler; }
    void SetLanguage(int32_t language) { m_language = language; }
    int32_t GetLanguage() const { return m_language; }
    std::vector<ColourName>& ColourNames() { return m_colourNames; }
    // Set by a handler whose text holds tags: Expand runs the output once more.
    void SetExpandAgain() { m_expandAgain = true; }
    bool DispSeen() const { return m_dispSeen; }
    bool HideSeen() const { return m_hideSeen; }

protected:
    Result ApplyOperator(uint8_t op, const TemplateValue& left, const TemplateValue& right,
                         TemplateValue& result) override;
    void ResetRunState() override;

private:
    friend class PlatformSingleton<TextTemplateEngine>;
    friend struct TemplateCompiler;
    TextTemplateEngine();

    Result CallBuiltIn(TemplateValue& result, uint8_t id, const TemplateValue* arguments,
                       uint32_t count, bool closing);
    Result CallExternal(TemplateValue& result, const std::string& name,
                        const TemplateValue* arguments, uint32_t count);

    std::vector<ColourName> m_colourNames;
    std::string m_program;
    TemplateFunctionHandler m_handler = nullptr;
    int32_t m_language = 14;
    bool m_dispSeen = false;
    bool m_hideSeen = false;
    bool m_expandAgain = false;
    int32_t m_boldDepth = 0;
    int32_t m_italicDepth = 0;
    bool m_commentMode = false;
};
