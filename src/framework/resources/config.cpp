/*
 * Keeps settings as top-level nodes of one document and ties that document to a file name. Reads
 * go through getNode, which answers null without a document, so the getters need no check of their
 * own. Changes stay in memory until save writes them; getOrCreateNode saves by itself. A new
 * object starts with an empty document but no file name, so save and unload fail until load has
 * been called.
 */
#include "config.h"

#include "resourcemanager.h"
#include "zbmldocument.h"

#include <framework/core/logger.h>

namespace {

ZBMLDocumentPtr makeEmptyDocument()
{
    ZBMLDocumentPtr document = ZBMLDocument::create();
    document->setTag("doc");
    return document;
}

}

Config::Config() : m_document(makeEmptyDocument()) {}

Config::~Config() = default;

ConfigPtr Config::create()
{
    return std::make_shared<Config>();
}

bool Config::load(const std::string& file)
{
    // Bound before the existence check, so a later save can create a file that was missing here.
    m_fileName = file;
    if (!g_resources.fileExists(file))
        return false;
    try {
        // The result lands in a local first, so an exception leaves the old document in place.
        if (ZBMLDocumentPtr document = ZBMLDocument::parseFile(file, {}))
            m_document = std::move(document);
        return true;
    } catch (const std::exception& e) {
        g_logger.error("Unable to parse configuration file '{}': ", e.what());
        return false;
    }
}

bool Config::unload()
{
    if (m_fileName.empty() || !m_document)
        return false;
    // Nothing is saved here; unsaved changes are lost with the document.
    m_document = nullptr;
    m_fileName.clear();
    return true;
}

bool Config::save()
{
    if (m_fileName.empty() || !m_document)
        return false;
    m_document->setSource(m_fileName);
    return g_resources.writeFileContents(m_fileName, m_document->emit());
}

void Config::clear()
{
    // Only the nodes go; the document and its file name stay usable.
    if (m_document)
        m_document->clearChildren();
}

void Config::setValue(const std::string& key, const std::string& value)
{
    if (!m_document)
        return;
    if (value.empty()) {
        remove(key);
        return;
    }
    // The true marks the node unique, so an earlier node with this key is replaced instead of
    // doubled.
    ZBMLNodePtr node = ZBMLNode::create(key, true);
    node->setValue(value);
    m_document->addChild(std::move(node));
}

std::string Config::getValue(const std::string& key) const
{
    const ZBMLNodePtr node = getNode(key);
    return node ? node->value<std::string>() : std::string();
}

void Config::setList(const std::string& key, const std::vector<std::string>& list)
{
    if (!m_document)
        return;
    // Without this, the items of an earlier list could mix with the new ones, since unique
    // subtrees merge.
    remove(key);
    if (list.empty())
        return;
    ZBMLNodePtr node = ZBMLNode::create(key, true);
    // Items are stored as children without a tag, and getList reads them back in the children's
    // order.
    for (const std::string& item : list)
        node->addValueChild({}, item);
    m_document->addChild(std::move(node));
}

std::vector<std::string> Config::getList(const std::string& key) const
{
    std::vector<std::string> list;
    if (const ZBMLNodePtr node = getNode(key)) {
        for (const ZBMLNodePtr& item : node->children())
            list.push_back(item->value<std::string>());
    }
    return list;
}

bool Config::exists(const std::string& key) const
{
    return getNode(key) != nullptr;
}

void Config::remove(const std::string& key)
{
    // A node is found only if there is a document, so the pointer needs no further check.
    if (const ZBMLNodePtr node = getNode(key))
        m_document->removeChild(node);
}

void Config::setNode(const std::string& key, const ZBMLNodePtr& node)
{
    // Happens before the node is looked at, so passing null deletes the key.
    remove(key);
    mergeNode(key, node);
}

void Config::mergeNode(const std::string& key, const ZBMLNodePtr& node)
{
    if (!m_document || !node)
        return;
    // The caller's node keeps its own tag and is not tied to the document.
    ZBMLNodePtr copy = node->clone();
    copy->setTag(key);
    copy->setUnique(true);
    m_document->addChild(std::move(copy));
}

ZBMLNodePtr Config::getNode(const std::string& key) const
{
    return m_document ? m_document->get(key) : nullptr;
}

int Config::getNodeSize(const std::string& key) const
{
    const ZBMLNodePtr node = getNode(key);
    return node ? static_cast<int>(node->childList().size()) : 0;
}

ZBMLNodePtr Config::getOrCreateNode(const std::string& key, const ZBMLNodePtr& defaultNode)
{
    if (ZBMLNodePtr node = getNode(key))
        return node;
    if (!defaultNode || !m_document)
        return nullptr;
    // Nothing to remove first: the key has no node.
    mergeNode(key, defaultNode);
    // The result is not passed on: the default is returned even if writing failed. Since a copy
    // was stored, later edits to the returned node do not reach the document.
    save();
    return defaultNode;
}
