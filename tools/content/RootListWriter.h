#pragma once
// RootListWriter: builds the root list text "dtbx/root.dtbl" that names every data table:
// a UTF-8 byte-order mark, then one "name,id" line per table, each ended by CR LF.
#include <cstdint>
#include <string>
#include <vector>

class RootListWriter
{
public:
    void AddComment(const std::string& text) { m_text += "#" + text + "\r\n"; }
    void AddTable(const std::string& name, int32_t id) { m_text += name + "," + std::to_string(id) + "\r\n"; }
    std::vector<uint8_t> Build() const;

private:
    std::string m_text;
};
