#pragma once

#include "zbmldeclarations.h"

#include <framework/lua/luaobject.h>

#include <string>
#include <vector>

class Config;
using ConfigPtr = std::shared_ptr<Config>;

// A script's settings: one ZBML document bound to one file. Keys are the tags
// of the document's top-level nodes, each stored unique, so that writing a
// key again replaces (for subtrees: merges into) what it held.
//
// After unload() the Config has no document; what scripts still call on it
// reads nothing and changes nothing.
class Config : public LuaObject
{
public:
    Config();
    ~Config() override;

    static ConfigPtr create();

    // Binds the Config to `file` (even when loading fails) and reads it. A
    // file that does not parse is logged and leaves the document as it was.
    bool load(const std::string& file);
    bool unload();
    // Writes the document to its file in the write directory.
    bool save();

    void clear();
    // An empty value removes the key.
    void setValue(const std::string& key, const std::string& value);
    std::string getValue(const std::string& key) const;
    // An empty list removes the key.
    void setList(const std::string& key, const std::vector<std::string>& list);
    std::vector<std::string> getList(const std::string& key) const;
    bool exists(const std::string& key) const;
    void remove(const std::string& key);

    void setNode(const std::string& key, const ZBMLNodePtr& node);
    void mergeNode(const std::string& key, const ZBMLNodePtr& node);
    ZBMLNodePtr getNode(const std::string& key) const;
    int getNodeSize(const std::string& key) const;
    // A missing key is stored as a copy of `defaultNode` and the file is
    // saved at once; the answer is then `defaultNode` itself.
    ZBMLNodePtr getOrCreateNode(const std::string& key, const ZBMLNodePtr& defaultNode);

    const std::string& getFileName() const { return m_fileName; }

private:
    std::string m_fileName;
    ZBMLDocumentPtr m_document;
};
