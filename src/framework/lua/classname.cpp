#include "classname.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

std::string demangle(const char* mangled)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

// Keyed by the type's identity object: two objects for one type (from two
// shared libraries) only cost a second entry with the same text. The map's
// nodes never move, so handed-out references stay valid.
struct ClassNames
{
    std::mutex mutex;
    std::unordered_map<const std::type_info*, std::string> names;
};

ClassNames& classNames()
{
    static ClassNames names;
    return names;
}

}

const std::string& demangleClassName(const std::type_info& type)
{
    ClassNames& known = classNames();
    const std::lock_guard lock(known.mutex);
    auto [entry, inserted] = known.names.try_emplace(&type);
    if (inserted)
        entry->second = demangle(type.name());
    return entry->second;
}

void setClassName(const std::type_info& type, std::string name)
{
    ClassNames& known = classNames();
    const std::lock_guard lock(known.mutex);
    known.names.insert_or_assign(&type, std::move(name));
}
