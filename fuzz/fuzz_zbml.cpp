// The markup parser over any text, with a global variable in scope so that
// references and definitions are exercised too.

#include <framework/core/exception.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const ZBMLVariables globals = {{"g", "7"}, {"link", "$g"}};
        ZBMLDocument::parseString(text, "fuzz", globals);
    } catch (const stdext::exception&) {
        // A syntax error is an answer, not a finding.
    }
    return 0;
}
