/*
 * Both constructors build the message in the same order: prefix, location if there is one, then
 * the error text.
 */
#include "zbmlexception.h"

#include "zbmldocument.h"

ZBMLException::ZBMLException(const ZBMLNode& node, std::string_view error)
{
    m_message = "ZBML error";
    // The node's source() adds a known line itself, as in "name:12", so none is appended here.
    if (!node.source().empty())
        m_message += fmt::format(" in '{}'", node.source());
    m_message += fmt::format(": {}", error);
}

ZBMLException::ZBMLException(const ZBMLDocument* document, std::string_view error, int line)
{
    m_message = "ZBML error";
    if (document && !document->source().empty()) {
        m_message += fmt::format(" in '{}'", document->source());
        if (line >= 0)
            m_message += fmt::format(" at line {}", line);
    }
    m_message += fmt::format(": {}", error);
}
