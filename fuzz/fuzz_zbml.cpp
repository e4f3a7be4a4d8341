// The markup parser over any text, with a global variable in scope so that
// references and definitions are exercised too; what it builds is then
// copied, written back as text and read as typed values.

#include <framework/core/color.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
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
