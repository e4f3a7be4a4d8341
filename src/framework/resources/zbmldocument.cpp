/*
 * Turns ZBML text into a document tree and back. The file and stream entry points gather the whole
 * text first and then share parseString, which names the document's source before the parser runs
 * on it.
 */
#include "zbmldocument.h"

#include "zbmlemitter.h"
#include "zbmlexception.h"
#include "zbmlparser.h"

#include "resourcemanager.h"

#include <istream>

ZBMLDocumentPtr ZBMLDocument::create()
{
    return std::make_shared<ZBMLDocument>();
}

namespace {

[[noreturn]] void throwUnreadable(std::string source)
{
    // The document exists only to carry the source name into the exception's message.
    ZBMLDocumentPtr document = ZBMLDocument::create();
    document->setSource(std::move(source));
    throw ZBMLException(document.get(), "cannot read from input stream");
}

}

ZBMLDocumentPtr ZBMLDocument::parseFile(const std::string& fileName, const ZBMLVariables& globals)
{
    std::string path = g_resources.resolvePath(fileName);
    const std::string text = g_resources.readFileContents(path);
    // An empty file reads as a stream that is already at its end.
    if (text.empty())
        throwUnreadable(std::move(path));
    return parseString(text, std::move(path), globals);
}

ZBMLDocumentPtr ZBMLDocument::parse(std::istream& in, std::string source, const ZBMLVariables& globals)
{
    if (!in.good())
        throwUnreadable(std::move(source));
    std::string text;
    char chunk[1 << 16];
    // The last read is usually short and puts the stream in a failed state, so the loop tests the
    // bytes read; testing the stream would drop that tail.
    while (in.read(chunk, sizeof chunk), in.gcount() > 0)
        text.append(chunk, static_cast<size_t>(in.gcount()));
    return parseString(text, std::move(source), globals);
}

ZBMLDocumentPtr ZBMLDocument::parseString(std::string_view text, std::string source, const ZBMLVariables& globals)
{
    ZBMLDocumentPtr document = create();
    document->setSource(std::move(source));
    ZBMLParser(document, text, globals).parse();
    return document;
}

std::string ZBMLDocument::emit() const
{
    return emitNode(*this, -1) + "\n";
}
