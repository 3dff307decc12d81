#include "platform/core/XmlStorage.h"

XmlStorage::XmlStorage() : m_document(true, tinyxml2::PRESERVE_WHITESPACE) {}

XmlStorage::~XmlStorage()
{
    m_printer.ClearBuffer();
    m_document.Clear();
}

namespace {

Result AppendSection(XmlStorage& storage, tinyxml2::XMLElement* root, const char* name,
                     XmlSectionWriter& writer)
{
    tinyxml2::XMLElement* element = storage.Document().NewElement(name);
    if (element == nullptr) {
        return kResultXmlElementFailed;
    }
    root->InsertEndChild(element);
    writer.Write(storage, element);
    return kResultOk;
}

} // namespace

Result XmlStorage::WriteDocument(XmlSectionWriter* body, XmlSectionWriter* header)
{
    m_mode = Mode::Writing;
    m_document.Clear();
    m_printer.ClearBuffer(true);
    m_printer.PushHeader(false, true);

    Result result = kResultOk;
    tinyxml2::XMLElement* root = m_document.NewElement("Root");
    if (root == nullptr) {
        result = kResultXmlElementFailed;
    } else {
        m_document.InsertEndChild(root);
        if (header != nullptr) {
            result = AppendSection(*this, root, "Header", *header);
        }
        if (Succeeded(result) && body != nullptr) {
            result = AppendSection(*this, root, "Body", *body);
        }
    }
    if (Failed(result)) {
        m_mode = Mode::Idle;
        return ReportResult("", nullptr, result, kLevelError);
    }
    m_document.Print(&m_printer);
    m_mode = Mode::Idle;
    return kResultOk;
}

Result XmlStorage::ReadDocument(const char* text, size_t size, XmlSectionReader& header,
                                XmlSectionReader& body)
{
    m_mode = Mode::Reading;
    m_document.Clear();
    Result result = kResultOk;
    tinyxml2::XMLElement* root = nullptr;
    if (text == nullptr || m_document.Parse(text, size) != tinyxml2::XML_SUCCESS ||
        (root = m_document.FirstChildElement("Root")) == nullptr) {
        result = ReportResult("", nullptr, kResultXmlNoRoot, kLevelError);
    } else if (tinyxml2::XMLElement* head = root->FirstChildElement("Header"); head == nullptr) {
        result = ReportResult("", nullptr, kResultXmlNoHeader, kLevelError);
    } else {
        result = header.Read(*this, head);
        tinyxml2::XMLElement* bodyElement = root->FirstChildElement("Body");
        if (bodyElement == nullptr) {
            result = ReportResult("", nullptr, kResultXmlNoBody, kLevelError);
        } else if (Result bodyResult = body.Read(*this, bodyElement); Failed(bodyResult)) {
            result = bodyResult;
        }
    }
    m_mode = Mode::Idle;
    return result;
}
