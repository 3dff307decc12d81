#pragma once
// XmlStorage: the XML form of a save or settings stream. It holds one tinyxml2 document (entity
// processing on, whitespace kept) and a printer that prints into its own memory in compact form,
// without line breaks or indentation. WriteDocument builds the fixed envelope (a "Root" element
// holding an optional "Header" and an optional "Body") around what the section writers put in;
// ReadDocument parses a text and hands the two sections to their readers.
//
// Owned by the save storage, one per stream; used by one thread at a time.
#include "platform/core/Result.h"

#include <tinyxml2.h>

#include <cstdint>

// Codes of the XML field routines.
constexpr Result kResultXmlElementFailed = ResultCode(0x96090000);
constexpr Result kResultXmlBadArguments = ResultCode(0x96090001);
constexpr Result kResultXmlNoRoot = ResultCode(0x96090002);
constexpr Result kResultXmlNoHeader = ResultCode(0x96090003);
constexpr Result kResultXmlNoBody = ResultCode(0x96090004);
constexpr Result kResultXmlNoName = ResultCode(0x96090005);
constexpr Result kResultXmlUnknownKind = ResultCode(0x96090006);
constexpr Result kResultXmlMissingField = ResultCode(0x96090007);
constexpr Result kResultXmlNoText = ResultCode(0x96090008);
constexpr Result kResultXmlNotText = ResultCode(0x96090009);
constexpr Result kResultXmlNoNameTable = ResultCode(0x9609000a);

class XmlStorage;

// One section of a document: the header or the body. Write fills the element (its result is
// not examined); Read takes the values out of it.
class XmlSectionWriter {
public:
    virtual ~XmlSectionWriter() = default;
    virtual Result Write(XmlStorage& storage, tinyxml2::XMLElement* element) = 0;
};

class XmlSectionReader {
public:
    virtual ~XmlSectionReader() = default;
    virtual Result Read(XmlStorage& storage, tinyxml2::XMLElement* element) = 0;
};

// The printer's indentation step prints nothing, so the text is one line.
class CompactXmlPrinter final : public tinyxml2::XMLPrinter {
public:
    CompactXmlPrinter() : tinyxml2::XMLPrinter(nullptr, true, 0) {}

protected:
    void PrintSpace(int) override {}
};

class XmlStorage {
public:
    enum class Mode : uint32_t { Writing = 0, Reading = 1, Idle = 2 };

    XmlStorage();
    virtual ~XmlStorage();
    XmlStorage(const XmlStorage&) = delete;
    XmlStorage& operator=(const XmlStorage&) = delete;

    // The declaration, then "Root" with "Header" (when a header writer is given) and "Body"
    // (when a body writer is given), in that order. The text is Text() afterwards.
    Result WriteDocument(XmlSectionWriter* body, XmlSectionWriter* header);

    // Parses `text` (of `size` bytes) and hands "Header" and "Body" of "Root" to the readers.
    // A missing element is reported and answered with its code; the mode is idle afterwards.
    Result ReadDocument(const char* text, size_t size, XmlSectionReader& header,
                        XmlSectionReader& body);

    Mode GetMode() const { return m_mode; }
    void SetMode(Mode mode) { m_mode = mode; }
    tinyxml2::XMLDocument& Document() { return m_document; }
    // The printed document of the last WriteDocument (NUL-terminated) and its length.
    const char* Text() const { return m_printer.CStr(); }
    size_t TextSize() const { return static_cast<size_t>(m_printer.CStrSize()) - 1; }

private:
    Mode m_mode = Mode::Idle;
    tinyxml2::XMLDocument m_document;
    CompactXmlPrinter m_printer;
};
