// Fuzz target: the text template engine over templates as they come from text tables. Any
// template gives a result code; on success the output is the expansion, and a compiled program
// always starts with its marker and ends with its terminator.
#include "platform/core/TextTemplateEngine.h"
#include "tools/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool created = Succeeded(TextTemplateEngine::CreateEngine());
    FuzzCheck(created);
    TextTemplateEngine* engine = TextTemplateEngine::Get();
    engine->SetLanguage(size % 3 == 0 ? 2 : 1);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const TemplateValue arguments[] = {TemplateValue::Integer(5), TemplateValue::Text("12"),
                                       TemplateValue::Float(2.5f), TemplateValue::Bool(true)};
    std::string program;
    if (Succeeded(engine->Compile(text.c_str(), program))) {
        FuzzCheck(program.size() >= 2 && static_cast<uint8_t>(program[0]) == 0xFF && program.back() == '\0');
    }
    std::string out;
    engine->Expand(out, text.c_str(), arguments, 4);
    // The program bytes themselves, as a damaged program.
    engine->Execute(text, arguments, 4, out);
    return 0;
}
