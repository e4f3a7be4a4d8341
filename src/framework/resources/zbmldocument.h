#pragma once

#include "zbmlnode.h"

#include <iosfwd>

// The root of a parsed ZBML text: its children are the text's top-level
// nodes, its source the name the text was parsed from.
class ZBMLDocument : public ZBMLNode
{
public:
    static ZBMLDocumentPtr create();

    // `globals` are variables visible at the top level of the text; the parse
    // never changes them. Syntax errors throw ZBMLException; parseFile lets
    // the resource manager's exception through for a file it cannot read.
    static ZBMLDocumentPtr parseFile(const std::string& fileName, const ZBMLVariables& globals);
    static ZBMLDocumentPtr parse(std::istream& in, std::string source, const ZBMLVariables& globals);
    static ZBMLDocumentPtr parseString(std::string_view text, std::string source, const ZBMLVariables& globals);

    // The variables defined at the top level of this document. To make them
    // visible to a document parsed later, copy them into its globals.
    const ZBMLVariables& globalVariables() const { return m_globalVariables; }

    std::string emit() const override;

private:
    friend class ZBMLParser;
    friend class ZBMLEarlyVariables;

    ZBMLVariables m_globalVariables;
};
