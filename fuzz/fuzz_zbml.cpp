// The markup parser over any text, with a global variable in scope so that
// references and definitions are exercised too; what it builds is then
// copied, written back as text and read as typed values. The variables
// substituted while reading must give the tree of the substitution after
// reading.

#include <framework/core/color.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>
#include <framework/resources/zbmlparser.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace {

template<typename T>
void tryValue(const ZBMLNode& node)
{
    try {
        (void)node.value<T>();
    } catch (const stdext::exception&) {
        // A value that does not convert is an answer too.
    }
}

// One conversion a child, a different one for each: a failed conversion
// throws, and a throw costs more than the rest of the work together.
void readValues(const ZBMLNode& document)
{
    size_t kind = 0;
    for (const ZBMLNodePtr& child : document.childList()) {
        switch (kind++ % 8) {
        case 0: tryValue<std::string>(*child); break;
        case 1: tryValue<int>(*child); break;
        case 2: tryValue<bool>(*child); break;
        case 3: tryValue<double>(*child); break;
        case 4: tryValue<Point>(*child); break;
        case 5: tryValue<Size>(*child); break;
        case 6: tryValue<Rect>(*child); break;
        default: tryValue<Color>(*child); break;
        }
    }
}

bool sameNode(const ZBMLNode& a, const ZBMLNode& b)
{
    return a.tag() == b.tag() && a.value() == b.value() && a.isUnique() == b.isUnique() && a.isNull() == b.isNull() &&
        a.source() == b.source() && a.childList().size() == b.childList().size();
}

// Walked with a stack of its own: a tree may be deeper than the call stack.
bool sameTree(const ZBMLNode& a, const ZBMLNode& b)
{
    std::vector<std::pair<const ZBMLNode*, const ZBMLNode*>> pending = {{&a, &b}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (!sameNode(*left, *right))
            return false;
        for (size_t i = 0; i < left->childList().size(); ++i)
            pending.emplace_back(left->childList()[i].get(), right->childList()[i].get());
    }
    return true;
}

// The same text with the variables substituted after reading; a thrown error
// must be thrown by both.
void checkSubstitutionAfterReading(std::string_view text, const ZBMLVariables& globals, const ZBMLDocument* whileReading)
{
    const ZBMLDocumentPtr afterReading = ZBMLDocument::create();
    afterReading->setSource("fuzz");
    try {
        ZBMLParser(afterReading, text, globals, ZBMLParser::Substitution::AfterReading).parse();
    } catch (const stdext::exception&) {
        if (whileReading)
            __builtin_trap();
        return;
    }
    if (!whileReading || !sameTree(*whileReading, *afterReading) ||
        whileReading->globalVariables() != afterReading->globalVariables())
        __builtin_trap();
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every malformed input logs an error line; writing them would be most
    // of the work.
    g_logger.setLevel(Fw::LogFatal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ZBMLVariables globals = {{"g", "7"}, {"link", "$g"}};
    ZBMLDocumentPtr document;
    try {
        document = ZBMLDocument::parseString(text, "fuzz", globals);
    } catch (const stdext::exception&) {
        // A syntax error is an answer, not a finding.
    }
    checkSubstitutionAfterReading(text, globals, document.get());
    if (!document)
        return 0;
    try {
        readValues(*document);
        (void)document->clone()->emit();
        (void)document->emit();
    } catch (const stdext::exception&) {
        // As above.
    }
    return 0;
}
