#pragma once
// One value of a text template: an argument given to TextTemplateEngine::Expand, an operand of
// an expression or a function's result. Texts made while a template runs live in the engine's
// text pool until the next compilation or execution.
#include <cstdint>

enum class TemplateValueKind : uint32_t { Nil = 0, Integer = 1, Float = 2, Bool = 3, Text = 4 };

struct TemplateValue {
    union {
        int32_t integer;
        float real;
        bool boolean;
        const char* text;
    };
    TemplateValueKind kind = TemplateValueKind::Nil;

    TemplateValue() : text(nullptr) {}
    static TemplateValue Integer(int32_t v) { TemplateValue r; r.integer = v; r.kind = TemplateValueKind::Integer; return r; }
    static TemplateValue Float(float v) { TemplateValue r; r.real = v; r.kind = TemplateValueKind::Float; return r; }
    static TemplateValue Bool(bool v) { TemplateValue r; r.text = nullptr; r.boolean = v; r.kind = TemplateValueKind::Bool; return r; }
    static TemplateValue Text(const char* v) { TemplateValue r; r.text = v; r.kind = TemplateValueKind::Text; return r; }
};
