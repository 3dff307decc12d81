#include "tools/content/RootListWriter.h"

std::vector<uint8_t> RootListWriter::Build() const
{
    std::vector<uint8_t> out(3 + m_text.size());
    out[0] = 0xEF;
    out[1] = 0xBB;
    out[2] = 0xBF;
    for (size_t i = 0; i < m_text.size(); ++i)
        out[3 + i] = static_cast<uint8_t>(m_text[i]);
    return out;
}
