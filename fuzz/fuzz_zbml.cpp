// The markup parser over any text, with a global variable in scope so that
// references and definitions are exercised too; what it builds is then
// copied, written back as text and read as typed values.

#include <framework/core/logger.h>
#include <framework/core/color.h>
#include <framework/core/exception.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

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

void readValues(const ZBMLNode& document)
{
    for (const ZBMLNodePtr& child : document.childList()) {
        tryValue<std::string>(*child);
        tryValue<int>(*child);
        tryValue<bool>(*child);
        tryValue<double>(*child);
        tryValue<Point>(*child);
        tryValue<Size>(*child);
        tryValue<Rect>(*child);
        tryValue<Color>(*child);
    }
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
    try {
        const ZBMLVariables globals = {{"g", "7"}, {"link", "$g"}};
        const ZBMLDocumentPtr document = ZBMLDocument::parseString(text, "fuzz", globals);
        readValues(*document);
        (void)document->clone()->emit();
        (void)document->emit();
    } catch (const stdext::exception&) {
        // A syntax error is an answer, not a finding.
    }
    return 0;
}
