#pragma once

// Where the engine finds the code it loads. The engine sits below the file
// system: the resource layer gives it the program's virtual file system as
// an implementation of this, and until one is given no script can be loaded.

#include <string>
#include <vector>

class ScriptFiles
{
public:
    virtual ~ScriptFiles() = default;

    // The file a script name stands for: the name as it is, or with ".lua"
    // added when only that exists.
    virtual std::string resolveScript(const std::string& path) = 0;
    // The whole file; throws stdext::exception when it cannot be read.
    virtual std::string readScript(const std::string& path) = 0;
    // The scripts of a directory, in the order they run: ".lua" files whose
    // names contain `contains` (any when empty), and those of its
    // subdirectories, depth first, when `recursive`.
    virtual std::vector<std::string> listScripts(const std::string& directory, bool recursive, const std::string& contains) = 0;
};
