// The manager's styles and UI documents: "<" inheritance, unique styles,
// the implicit "UI..." roots, device and system variants, and widgets made
// from markup through the script class each style names.
//
// Untrusted documents (server text) are refused whole when any of their
// nodes could run script code, and their style declarations and variables
// serve their own load only, so they never restyle the program's windows.

#include "uimanager.h"

#include "nativewidgetcreates.h"
#include "styles/resolvedstyle.h"
#include "widget/uiwidget.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/string.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/platform.h>
#include <framework/resources/resourcemanager.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlexception.h>

#include <algorithm>

namespace {

// The "<" may stand anywhere in the tag: "Panel < UIWidget" declares a style, "Panel" names a
// widget.
bool isDeclaration(std::string_view tag)
{
    return tag.find('<') != std::string_view::npos;
}

// An empty tag counts as a main widget too; variables and style declarations do not.
bool isMainWidgetTag(std::string_view tag)
{
    return tag.empty() || (!tag.starts_with('&') && !isDeclaration(tag));
}

std::string lowerCased(std::string text)
{
    stdext::tolower(text);
    return text;
}

// "dir/short.base" for "dir/base.zbui".
std::string styleVariantPath(const std::string& file, const std::string& shortName)
{
    const size_t slash = file.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // Only the last extension is cut: "styles/main.dark.zbui" becomes "styles/short.main.dark".
    if (const size_t dot = base.rfind('.'); dot != std::string::npos)
        base.resize(dot);
    return directory + shortName + "." + base;
}

// "dir/file.short" for "dir/file.zbui".
std::string documentVariantPath(const std::string& file, const std::string& shortName)
{
    std::string stem = file;
    const size_t dot = file.rfind('.');
    const size_t slash = file.rfind('/');
    // A dot is an extension only after the last slash. "mods.old/window" therefore keeps its whole
    // stem and becomes "mods.old/window.short".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem.resize(dot);
    return stem + "." + shortName;
}

// The first node of an untrusted document that could run script code: a
// "!" expression, an "@" or "&" field, or a "__class" key. Top-level "&"
// nodes are the document's variables and stay allowed.
const ZBMLNode* findScriptNode(const ZBMLNode& document)
{
    // A stack of nodes still to visit, each with a flag for the top level, where "&" is allowed.
    // Siblings come off last to first, which only decides which key the refusal names.
    std::vector<std::pair<const ZBMLNode*, bool>> pending;
    for (const ZBMLNodePtr& child : document.childList())
        pending.emplace_back(child.get(), true);
    while (!pending.empty()) {
        const auto [node, topLevel] = pending.back();
        pending.pop_back();
        const std::string_view tag = node->tag();
        if (tag.starts_with('!') || tag.starts_with('@') || (tag.starts_with('&') && !topLevel) || tag == "__class")
            return node;
        for (const ZBMLNodePtr& child : node->childList())
            pending.emplace_back(child.get(), false);
    }
    return nullptr;
}

} // namespace

// The implicit "UI..." roots go as well; getStyle makes them again at the next lookup.
void UIManager::clearStyles()
{
    m_styles.clear();
    m_styleVariables.clear();
}

bool UIManager::importStyle(const std::string& file, bool checkDeviceStyles)
{
    try {
        // Parsing gets the variables of earlier imports. This file's own are stored after its
        // declarations, ready for the files imported next.
        const ZBMLDocumentPtr document = ZBMLDocument::parseFile(g_resources.guessFilePath(file, "zbui"), m_styleVariables);
        // Declarations are taken in file order, so a base has to come before the styles built on
        // it. If one throws, those before it stay stored although the import returns false.
        for (const ZBMLNodePtr& node : document->children()) {
            const std::string_view tag = node->tag();
            if (!tag.empty() && !tag.starts_with('&') && isDeclaration(tag))
                importStyleFromZBML(node);
        }
        for (const auto& [name, value] : document->globalVariables())
            m_styleVariables[name] = value;
    } catch (const std::exception& e) {
        g_logger.error("Failed to import UI styles from '{}': {}", file, e.what());
        return false;
    }
    // Variants follow the base file, so their styles replace those of the same name. Passing false
    // stops them from looking for variants of their own, and their results are ignored: the import
    // succeeds once the base file did.
    if (checkDeviceStyles) {
        for (const std::string& shortName : {g_platform.getDeviceShortName(), g_platform.getOsShortName()}) {
            if (!shortName.empty())
                importStyle(styleVariantPath(file, shortName), false);
        }
    }
    return true;
}

void UIManager::importStyleFromZBML(const ZBMLNodePtr& declaration)
{
    // Exactly one "<" is accepted: "Panel < UIWidget" splits in two, while "Box < Panel <
    // UIWidget" splits in three and throws.
    const std::vector<std::string> parts = stdext::split(declaration->tag(), "<");
    if (parts.size() != 2)
        throw ZBMLException(*declaration, "not a valid style declaration");
    std::string name = parts[0];
    std::string base = parts[1];
    stdext::trim(name);
    stdext::trim(base);

    bool unique = false;
    // A leading "#" makes the style unique. The mark is added to the declaration, so the merge
    // below carries it into the stored style, where later declarations find it.
    if (name.starts_with('#')) {
        name.erase(0, 1);
        declaration->setTag(name);
        const ZBMLNodePtr mark = ZBMLNode::create("__unique", true);
        mark->setValue("true");
        declaration->addChild(mark);
        unique = true;
    }

    // Only the map that will be written is searched for an earlier style of this name; during an
    // untrusted load that is the load's own.
    StyleMap& styles = m_loadStyles ? *m_loadStyles : m_styles;
    if (const auto existing = styles.find(name); existing != styles.end()) {
        // A unique style gives way only to another unique declaration; a plain one is skipped
        // without an error. In the other cases the last declaration wins.
        if (existing->second->valueAt<bool>("__unique", false) && !unique)
            return;
    }

    const ZBMLNodePtr baseStyle = getStyle(base);
    if (!baseStyle)
        throw stdext::exception(fmt::format("base style '{}', is not defined", base));
    // The base is copied, so the merge leaves it as it was. In turn, declaring the base again
    // later does not change styles already built on it.
    const ZBMLNodePtr style = baseStyle->clone();
    style->merge(declaration);
    style->setTag(name);
    styles[name] = style;
    // Both keys share one node. Lookups are exact, so "mainwindow" finds "MainWindow" but
    // "MAINWINDOW" does not.
    styles[lowerCased(name)] = style;
}

void UIManager::importStyles(const ZBMLNodePtr& document)
{
    for (const ZBMLNodePtr& node : document->children()) {
        if (isDeclaration(node->tag()))
            importStyleFromZBML(node);
    }
    // Only a whole document carries global variables; for any other node the cast gives null and
    // just its declarations are imported.
    if (const auto* parsed = dynamic_cast<const ZBMLDocument*>(document.get())) {
        for (const auto& [name, value] : parsed->globalVariables())
            variablesOfLoad()[name] = value;
    }
}

ZBMLVariables& UIManager::variablesOfLoad()
{
    return m_loadVariables ? *m_loadVariables : m_styleVariables;
}

// Imports nothing, unlike loadMainWidgetNode. Without a main widget the result is null, and a
// second one throws.
ZBMLNodePtr UIManager::findMainWidgetNode(const ZBMLNodePtr& document) const
{
    ZBMLNodePtr main;
    for (const ZBMLNodePtr& node : document->children()) {
        if (!isMainWidgetTag(node->tag()))
            continue;
        if (main)
            throw stdext::exception("cannot have multiple main widgets in zbui files");
        main = node;
    }
    return main;
}

ZBMLNodePtr UIManager::getStyle(std::string_view name) const
{
    // The load's own declarations come first, so they hide program styles of the same name while
    // the load lasts.
    if (m_loadStyles) {
        if (const auto it = m_loadStyles->find(std::string(name)); it != m_loadStyles->end())
            return it->second;
    }
    if (const auto it = m_styles.find(std::string(name)); it != m_styles.end())
        return it->second;
    // The native widget classes are the roots of every style chain.
    if (name.size() >= 2 && name.starts_with("UI")) {
        // "UIButton" gives a node with that tag and the same text as its "__class". Whether such a
        // class exists is not asked here; createWidgetFromZBML finds out when it makes the widget.
        const ZBMLNodePtr root = ZBMLNode::create(std::string(name));
        // A property, not a child widget declaration: unique, as a
        // "key: value" line of a file is.
        const ZBMLNodePtr styleClass = ZBMLNode::create("__class", true);
        styleClass->setValue(std::string(name));
        root->addChild(styleClass);
        // An untrusted load's roots are its own, as its declarations are.
        StyleMap& styles = m_loadStyles ? *m_loadStyles : m_styles;
        styles[std::string(name)] = root;
        styles[lowerCased(std::string(name))] = root;
        return root;
    }
    return nullptr;
}

bool UIManager::hasStyle(std::string_view name) const
{
    // Searches the program's map alone, so styles of an untrusted load do not count, and a "UI..."
    // root counts only once a lookup has made it.
    return m_styles.contains(std::string(name));
}

std::string UIManager::getStyleName(std::string_view name) const
{
    const ZBMLNodePtr style = getStyle(name);
    // The tag keeps the declared spelling, so a lookup by the lower-case name gives the proper
    // name back. An unknown style gives an empty string.
    return style ? std::string(style->tag()) : std::string();
}

std::string UIManager::getStyleClass(std::string_view name) const
{
    const ZBMLNodePtr style = getStyle(name);
    // The class is copied down the chain with each clone: "Panel < UIWidget" answers "UIWidget"
    // unless a declaration sets its own.
    const ZBMLNodePtr styleClass = style ? style->get("__class") : nullptr;
    return styleClass ? styleClass->value<std::string>() : std::string();
}

// Stores the declarations and picks the main widget in one pass. A second main widget throws, and
// the styles declared before it stay stored.
ZBMLNodePtr UIManager::loadMainWidgetNode(const ZBMLNodePtr& document)
{
    ZBMLNodePtr main;
    for (const ZBMLNodePtr& node : document->children()) {
        const std::string_view tag = node->tag();
        if (tag.starts_with('&'))
            continue;
        if (isDeclaration(tag)) {
            importStyleFromZBML(node);
        } else if (main) {
            throw stdext::exception("cannot have multiple main widgets in zbui files");
        } else {
            main = node;
        }
    }
    if (const auto* parsed = dynamic_cast<const ZBMLDocument*>(document.get())) {
        for (const auto& [name, value] : parsed->globalVariables())
            variablesOfLoad()[name] = value;
    }
    return main;
}

void UIManager::loadVariant(const std::string& file, const std::string& shortName, ZBMLNodePtr& main, std::string_view kind)
{
    if (shortName.empty())
        return;
    try {
        const std::string variant = g_resources.guessFilePath(documentVariantPath(file, shortName), "zbui");
        const ZBMLDocumentPtr document = ZBMLDocument::parseFile(variant, m_styleVariables);
        g_logger.info("Found {} style '{}' for '{}'", kind, shortName, file);
        importStyles(document);
        // A variant may hold styles only; the main widget found so far is then kept.
        if (const ZBMLNodePtr variantMain = findMainWidgetNode(document))
            main = variantMain;
    } catch (const std::exception& e) {
        // An absent variant ends here as well, hence the low log level. Whatever the failure, the
        // caller goes on with the main widget it had.
        g_logger.log(Fw::LogFine, fmt::format("No {} ui found for '{}', reason: '{}'", kind, file, e.what()));
    }
}

UIWidgetPtr UIManager::loadUI(const std::string& file, const UIWidgetPtr& parent)
{
    try {
        const ZBMLDocumentPtr document = ZBMLDocument::parseFile(g_resources.guessFilePath(file, "zbui"), m_styleVariables);
        ZBMLNodePtr main = loadMainWidgetNode(document);
        // The system variant comes after the device variant, so its main widget wins when both
        // have one. Every style is stored before the widget is made.
        loadVariant(file, g_platform.getDeviceShortName(), main, "device");
        loadVariant(file, g_platform.getOsShortName(), main, "os");
        // A document of styles alone is no error: its styles are stored and the result is null.
        if (!main) {
            g_logger.debug(fmt::format("Failed to load a widget from '{}'", file));
            return nullptr;
        }
        return createWidgetFromZBML(main, parent);
    } catch (const std::exception& e) {
        g_logger.error("Failed to load UI from '{}': {}", file, e.what());
        return nullptr;
    }
}

UIWidgetPtr UIManager::loadUIFromString(const std::string& text, const UIWidgetPtr& parent, bool untrusted)
{
    // An untrusted load reads the program's variables and styles but keeps
    // what it declares to itself.
    StyleMap loadStyles;
    ZBMLVariables loadVariables = m_styleVariables;
    if (untrusted) {
        m_loadStyles = &loadStyles;
        m_loadVariables = &loadVariables;
    }
    // Declared after the two maps and so destroyed before them: on every return or exception the
    // pointers are cleared while the maps still exist.
    struct LoadScope
    {
        UIManager& manager;
        ~LoadScope()
        {
            manager.m_loadStyles = nullptr;
            manager.m_loadVariables = nullptr;
        }
    } scope{*this};

    try {
        const ZBMLDocumentPtr document = ZBMLDocument::parseString(text, "(string)", m_styleVariables);
        if (untrusted) {
            // Checked before loadMainWidgetNode, so a refused text has neither stored a style nor
            // made a widget.
            if (const ZBMLNode* refused = findScriptNode(*document)) {
                g_logger.error("Refused untrusted UI: the key '{}' at {} could run script code", refused->tag(), refused->source());
                return nullptr;
            }
        }
        const ZBMLNodePtr main = loadMainWidgetNode(document);
        return main ? createWidgetFromZBML(main, parent) : nullptr;
    } catch (const std::exception& e) {
        g_logger.error("Failed to load UI from string: {}", e.what());
        return nullptr;
    }
}

UIWidgetPtr UIManager::displayUI(const std::string& file)
{
    return loadUI(file, m_rootWidget);
}

UIWidgetPtr UIManager::createWidget(std::string_view styleName, const UIWidgetPtr& parent)
{
    try {
        // A node with nothing but a tag, so the widget gets the style as it is. Failures are
        // logged and become null, where createWidgetFromZBML throws.
        return createWidgetFromZBML(ZBMLNode::create(std::string(styleName)), parent);
    } catch (const std::exception& e) {
        g_logger.error("Failed to create widget from style '{}': {}", styleName, e.what());
        return nullptr;
    }
}

// Builds a widget and, by calling itself, the widgets declared inside it. The node's tag names the
// style, and the style's "__class" names the native class.
UIWidgetPtr UIManager::createWidgetFromZBML(const ZBMLNodePtr& node, const UIWidgetPtr& parent)
{
    const ZBMLNodePtr style = getStyle(node->tag());
    if (!style)
        throw stdext::exception(fmt::format("'{}' is not a defined style", node->tag()));
    // The stored style's properties are read once, for all its widgets, and
    // shared, not copied: a widget's style replaces its children and never
    // changes them, except that applying a style evaluates its "!"
    // properties in place, which a copy must take.
    const bool evaluated = ResolvedStyle::keepWith(*style).hasExpressions();
    const ZBMLNodePtr widgetStyle = evaluated ? style->clone() : style->cloneSharingChildren();
    // The node's own entries are laid over the style, so a value given for this widget wins over
    // the style's.
    widgetStyle->merge(node);

    const std::string className = widgetStyle->at("__class")->value<std::string>();
    const UIWidgetPtr widget = NativeWidgetCreates::create(className);
    if (!widget)
        throw stdext::exception(fmt::format("unable to create widget of type '{}'", className));

    if (parent) {
        // The pending index serves one widget: with 2 the widget is inserted at 2, and the reset
        // to -1 makes the next one go to the end.
        const int index = parent->getPendingInsertIndex();
        if (index >= 0) {
            parent->insertChild(index, widget);
            parent->setPendingInsertIndex(-1);
        } else {
            parent->addChild(widget);
        }
    }

    // The widget already has its parent when onCreate runs, but its style is not applied and its
    // declared children do not exist yet.
    widget->callLuaField("onCreate");
    widget->setStyleFromNode(widgetStyle);

    // The child declarations become widgets and leave the stored style. Most
    // styles hold properties only, and need no copy of their list.
    const auto& declared = widgetStyle->childList();
    const bool declaresChildren = std::any_of(declared.begin(), declared.end(), [](const ZBMLNodePtr& child) {
        return !child->isNull() && !child->isUnique();
    });
    if (declaresChildren) {
        // The loop walks the separate list from children(), so removing nodes from widgetStyle
        // does not disturb it. Unique nodes are properties and stay.
        for (const ZBMLNodePtr& child : widgetStyle->children()) {
            if (child->isUnique())
                continue;
            createWidgetFromZBML(child, widget);
            widgetStyle->removeChild(child);
        }
    }

    // Called last, with style and children in place. Each child has finished its own onSetup by
    // then.
    widget->callLuaField("onSetup");
    return widget;
}
