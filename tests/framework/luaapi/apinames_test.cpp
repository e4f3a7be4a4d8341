// The names that scripts see in the framework's tables and classes, against
// the published API: exactly these, no more, spelt as scripts have always
// called them.

#include <framework/lua/luainterface.h>

#include <support/luafixture.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One row of the expected API: the name of a global Lua table and the functions it must hold
// itself. Names that a class gets from its base do not belong in its row, since fieldsOf reads
// only a table's own fields. ScheduledEvent therefore lists no cancel, which it answers through
// Event.
struct BoundTable
{
    const char* name;
    // In the order of registration.
    std::vector<std::string> functions;
    // False means a singleton table such as g_clock, which may hold nothing but its functions and
    // must have no metatable. True means a class table, where fields that are not functions are
    // accepted; __baseName is one of them.
    bool isClass = false;
};

// The match goes both ways: a function bound but not listed fails just like one listed but not
// bound, so a binding that is added, removed or renamed needs its row changed too. The order
// within a row has no effect on the result, as both sides are sorted before they are compared. A
// name bound on two classes must stand in both rows, as isUIGridLayout does for UILayout and
// UIGridLayout. An empty list, as for ShaderProgram, demands that the class has no function of its
// own. The loops below check only tables that have a row here.
const BoundTable kTables[] = {
    {"g_platform",
        {"spawnProcess", "getProcessId", "isProcessRunning", "copyFile", "fileExists", "removeFile", "killProcess", "getTempPath",
            "openUrl", "getCPUName", "getTotalSystemMemory", "getMemoryUsage", "getOSName", "getFileModificationTime", "getDevice",
            "getDeviceShortName", "getOsShortName", "isDesktop", "isMobile", "isBrowser", "isConsole", "openDir"}},
    {"g_app",
        {// Application
            "setName", "setCompactName", "setOrganizationName", "isRunning", "isStopping", "getName", "getCompactName", "getVersion",
            "getBuildCompiler", "getBuildDate", "getBuildRevision", "getBuildCommit", "getBuildType", "getBuildArch", "getOs",
            "getStartupOptions", "exit", "restart",
            // GraphicalApplication
            "isOnInputEvent", "optimize", "forceEffectOptimization", "setDrawEffectOnTop", "getFps", "getGraphicsFps", "getProcessingFps",
            "getMaxFps", "setMaxFps", "getTargetFps", "setTargetFps", "resetTargetFps", "isDrawingTexts", "setDrawTexts",
            "setLoadingAsyncTexture", "isEncrypted", "isScaled", "setHUDScale", "setCreatureInformationScale", "setAnimatedTextScale",
            "setStaticTextScale", "doScreenshot", "doMapScreenshot"}},
    {"g_crypt",
        {"genUUID", "setMachineUUID", "getMachineUUID", "encrypt", "decrypt", "rsaSetPublicKey", "rsaSetPrivateKey", "rsaGetSize",
            "generateDravelinSignature"}},
    {"g_clock", {"micros", "millis", "seconds", "realMillis", "realMicros"}},
    {"g_logger",
        {"log", "fireOldMessages", "setLogFile", "setOnLog", "debug", "info", "warning", "error", "fatal", "setLevel", "getLevel"}},
    {"g_http",
        {"setUserAgent", "setEnableTimeOutOnReadWrite", "addCustomHeader", "get", "post", "download", "ws", "wsSend", "wsClose", "cancel"}},
    {"g_configs",
        {"getSettings", "get", "loadSettings", "load", "unload", "setRenderBackend", "getRenderBackend", "create", "saveSettings"}},
    {"g_modules",
        {"discoverModules", "autoLoadModules", "discoverModule", "ensureModuleLoaded", "unloadModules", "reloadModules", "getModule",
            "getModules", "getCurrentModule", "enableAutoReload", "isAutoReloadEnabled"}},
    {"g_dispatcher",
        {"addEvent", "addEventEx", "scheduleEvent", "scheduleEventEx", "cycleEvent", "cycleEventEx", "deferEvent", "deferEventEx"}},
    {"g_resources",
        {"addSearchPath", "setupUserWriteDir", "setWriteDir", "searchAndAddPackages", "removeSearchPath", "fileExists", "directoryExists",
            "getRealDir", "getWorkDir", "getUserDir", "getWriteDir", "getSearchPaths", "getRealPath", "listDirectoryFiles",
            "getDirectoryFiles", "readFileContents", "writeFileContents", "writeFileContentsToWorkDir", "guessFilePath", "isFileType",
            "getFileName", "getFileTime", "makeDir", "deleteFile", "resolvePath", "fileChecksum", "filesChecksums", "selfChecksum",
            "updateFiles", "updateExecutable", "createArchive", "decompressArchive"}},
    {"g_proxy", {"addProxy", "removeProxy", "clear", "setMaxActiveProxies", "getProxies", "getProxiesDebugInfo", "getPing"}},
    {"g_stats",
        {"types", "get", "clear", "clearAll", "pause", "resume", "getSlow", "clearSlow", "getSleepTime", "resetSleepTime",
            "getWidgetsInfo"}},
    {"g_window",
        {"move", "resize", "show", "hide", "poll", "maximize", "restoreMouseCursor", "setSystemCursor", "showMouse", "hideMouse",
            "setTitle", "setMouseCursor", "setMinimumSize", "setFullscreen", "setVerticalSync", "vsyncEnabled", "hasVerticalSyncApplied",
            "setIcon", "setClipboardText", "getDisplaySize", "getClipboardText", "getPlatformType", "getDisplayWidth", "getDisplayHeight",
            "getUnmaximizedSize", "getSize", "getWidth", "getHeight", "getUnmaximizedPos", "getPosition", "getX", "getY",
            "getMousePosition", "getKeyboardModifiers", "isKeyPressed", "isMouseButtonPressed", "isVisible", "isFullscreen", "isMaximized",
            "hasFocus", "getDisplayDensity", "setKeyDelay"}},
    {"g_mouse",
        {"loadCursors", "addCursor", "pushCursor", "popCursor", "isCursorChanged", "setUseNativeCursor", "isUsingNativeCursor", "isPressed",
            "getCursorId"}},
    {"g_graphics", {"getViewportSize", "getVendor", "getRenderer", "getVersion"}},
    {"g_atlas", {"getStats"}},
    {"g_textures", {"preload", "clearCache", "liveReload"}},
    {"g_ui",
        {"clearStyles", "importStyle", "getStyle", "getStyleName", "getStyleClass", "loadUI", "loadUIFromString", "displayUI",
            "createWidget", "createWidgetFromZBML", "getRootWidget", "getDraggingWidget", "getPressedWidget", "setDebugBoxesDrawing",
            "isDrawingDebugBoxes", "isMouseGrabbed", "isKeyboardGrabbed"}},
    {"g_html", {"load", "destroy", "addGlobalStyle", "getRootWidget", "createWidgetFromHTML"}},
    {"g_fonts", {"clearFonts", "importFont", "importFontWithSize", "fontExists"}},
    {"g_particles", {"importParticle", "getEffectsTypes", "terminate"}},
    {"g_shaders",
        {"createShader", "createFragmentShader", "createFragmentShaderFromCode", "setupMapShader", "setupTextShader", "setupItemShader",
            "setupOutfitShader", "setupMountShader", "addMultiTexture", "setScreenShader", "getShader", "clear"}},
    {"Config",
        {"save", "setValue", "setList", "getValue", "getList", "exists", "remove", "setNode", "getNode", "getNodeSize", "getOrCreateNode",
            "mergeNode", "getFileName", "clear"},
        true},
    {"Module",
        {"load", "unload", "reload", "canReload", "canUnload", "isLoaded", "isReloadble", "isSandboxed", "getDescription", "getName",
            "getAuthor", "getWebsite", "getVersion", "getSandbox", "isAutoLoad", "getAutoLoadPriority"},
        true},
    {"Event", {"cancel", "execute", "isCanceled", "isExecuted"}, true},
    {"ScheduledEvent", {"nextCycle", "ticks", "remainingTicks", "delay", "cyclesExecuted", "maxCycles"}, true},
    {"UIWidget",
        {"create", "addChild", "insertChild", "removeChild", "removeChildByIndex", "focusChild", "focusNextChild", "focusPreviousChild",
            "lowerChild", "raiseChild", "moveChildToIndex", "reorderChildren", "lockChild", "unlockChild", "mergeStyle", "applyStyle",
            "addAnchor", "removeAnchor", "fill", "centerIn", "breakAnchors", "updateParentLayout", "updateLayout", "lock", "unlock",
            "focus", "lower", "raise", "grabMouse", "ungrabMouse", "grabKeyboard", "ungrabKeyboard", "bindRectToParent", "destroy",
            "destroyChildren", "removeChildren", "hideChildren", "showChildren", "setId", "setWidgetId", "setParent", "setLayout",
            "setRect", "setStyle", "setStyleFromNode", "setEnabled", "setDisabled", "setVisible", "setClickSound", "addSound",
            "removeSound", "setDisplay", "getDisplay", "setConditionIf", "setOn", "setChecked", "setFocusable", "setPhantom",
            "setDraggable", "setFixedSize", "setClipping", "setLastFocusReason", "setAutoFocusPolicy", "setAutoRepeatDelay",
            "setVirtualOffset", "isVisible", "isEffectivelyVisible", "isChildLocked", "hasChild", "getChildIndex", "getMarginRect",
            "getPaddingRect", "getChildrenRect", "getAnchoredLayout", "getAnchors", "getAnchorType", "getRootParent", "getChildAfter",
            "getChildBefore", "getChildById", "getChildByPos", "getChildByIndex", "getChildByState", "getChildByStyleName",
            "getNearestChild", "recursiveGetChildById", "recursiveGetChildByPos", "recursiveGetChildByState", "recursiveGetChildren",
            "recursiveGetChildrenByPos", "recursiveGetChildrenByMarginPos", "recursiveGetChildrenByState",
            "recursiveGetChildrenByStyleName", "backwardsGetWidgetById", "resize", "move", "rotate", "hide", "show", "disable", "enable",
            "isActive", "isEnabled", "isDisabled", "isFocused", "isHovered", "isChildHovered", "isPressed", "isFirst", "isMiddle", "isLast",
            "isAlternate", "isChecked", "isOn", "isDragging", "isHidden", "isExplicitlyEnabled", "isExplicitlyVisible", "isFocusable",
            "isPhantom", "isDraggable", "isFixedSize", "isClipping", "isDestroyed", "isFirstOnStyle", "isTextWrap", "hasChildren",
            "containsMarginPoint", "containsPaddingPoint", "containsPoint", "intersects", "intersectsMargin", "intersectsPadding", "getId",
            "getSource", "getParent", "getFocusedChild", "getHoveredChild", "getChildren", "getReverseChildren", "getFirstChild",
            "getLastChild", "getLayout", "getStyle", "getChildCount", "getLastFocusReason", "getAutoFocusPolicy", "getAutoRepeatDelay",
            "getVirtualOffset", "getStyleName", "getLastClickPosition", "setX", "setY", "setWidth", "setHeight", "setSize", "setMinWidth",
            "setMaxWidth", "setMinHeight", "setMaxHeight", "setMinSize", "setMaxSize", "setPosition", "setColor", "setBackgroundColor",
            "setBackgroundOffsetX", "setBackgroundOffsetY", "setBackgroundOffset", "setBackgroundWidth", "setBackgroundHeight",
            "setBackgroundSize", "setBackgroundRect", "setIcon", "setIconColor", "setIconOffsetX", "setIconOffsetY", "setIconOffset",
            "setIconWidth", "setIconHeight", "setIconSize", "setIconRect", "setIconClip", "setIconAlign", "setBorderWidth",
            "setBorderWidthTop", "setBorderWidthRight", "setBorderWidthBottom", "setBorderWidthLeft", "setBorderColor", "setBorderColorTop",
            "setBorderColorRight", "setBorderColorBottom", "setBorderColorLeft", "setMargin", "setMarginHorizontal", "setMarginVertical",
            "setMarginTop", "setMarginRight", "setMarginBottom", "setMarginLeft", "setPadding", "setPaddingHorizontal",
            "setPaddingVertical", "setPaddingTop", "setPaddingRight", "setPaddingBottom", "setPaddingLeft", "setOpacity", "setRotation",
            "setTop", "setBottom", "setRight", "setLeft", "setPlacement", "getX", "getY", "getPosition", "getCenter", "getWidth",
            "getHeight", "getSize", "getRect", "getMinWidth", "getMaxWidth", "getMinHeight", "getMaxHeight", "getMinSize", "getMaxSize",
            "getColor", "getBackgroundColor", "getBackgroundOffsetX", "getBackgroundOffsetY", "getBackgroundOffset", "getBackgroundWidth",
            "getBackgroundHeight", "getBackgroundSize", "getBackgroundRect", "getIconColor", "getIconOffsetX", "getIconOffsetY",
            "getIconOffset", "getIconWidth", "getIconHeight", "getIconSize", "getIconRect", "getIconClip", "getIconAlign",
            "getBorderTopColor", "getBorderRightColor", "getBorderBottomColor", "getBorderLeftColor", "getBorderTopWidth",
            "getBorderRightWidth", "getBorderBottomWidth", "getBorderLeftWidth", "getImageSource", "getMarginTop", "getMarginRight",
            "getMarginBottom", "getMarginLeft", "getPaddingTop", "getPaddingRight", "getPaddingBottom", "getPaddingLeft", "getOpacity",
            "getRotation", "setImageSource", "setImageClip", "setImageOffsetX", "setImageOffsetY", "setImageOffset", "setImageWidth",
            "setImageHeight", "setImageSize", "setImageRect", "setImageColor", "setImageFixedRatio", "setImageRepeated", "setImageSmooth",
            "setImageAutoResize", "setImageBorderTop", "setImageBorderRight", "setImageBorderBottom", "setImageBorderLeft",
            "setImageBorder", "getImageClip", "getImageOffsetX", "getImageOffsetY", "getImageOffset", "getImageWidth", "getImageHeight",
            "getImageSize", "getImageRect", "getImageColor", "isImageFixedRatio", "isImageSmooth", "isImageAutoResize", "getImageBorderTop",
            "getImageBorderRight", "getImageBorderBottom", "getImageBorderLeft", "getImageTextureWidth", "getImageTextureHeight",
            "resizeToText", "clearText", "setText", "setColoredText", "setTextAlign", "setTextOffset", "setTextWrap", "setTextAutoResize",
            "setTextVerticalAutoResize", "setTextHorizontalAutoResize", "setFont", "setFontScale", "setTTFFont", "setStroke", "setShader",
            "getText", "getDrawText", "getTextAlign", "getTextOffset", "getFont", "getTextSize", "hasShader", "disableUpdateTemporarily",
            "getNextWidget", "getPrevWidget", "hasAnchoredLayout", "isOnHtml", "append", "prepend", "insert", "html", "remove", "getHtmlId",
            "setBackgroundDrawOrder", "setImageDrawOrder", "setIconDrawOrder", "setTextDrawOrder", "setBorderDrawOrder", "querySelectorAll",
            "querySelector", "getTextByPos", "setEventListener", "removeEventListener", "hasEventListener", "setTextOverflowLength",
            "setTextOverflowCharacter"},
        true},
    {"UILayout",
        {"update", "updateLater", "applyStyle", "addWidget", "removeWidget", "disableUpdates", "enableUpdates", "setParent",
            "getParentWidget", "isUpdateDisabled", "isUpdating", "isUIAnchorLayout", "isUIBoxLayout", "isUIHorizontalLayout",
            "isUIVerticalLayout", "isUIGridLayout"},
        true},
    {"UIBoxLayout", {"setSpacing", "setFitChildren"}, true},
    {"UIVerticalLayout", {"create", "setAlignBottom", "isAlignBottom"}, true},
    {"UIHorizontalLayout", {"create", "setAlignRight"}, true},
    {"UIGridLayout",
        {"create", "setCellSize", "setCellWidth", "setCellHeight", "setCellSpacing", "setFlow", "setNumColumns", "setNumLines",
            "getNumColumns", "getNumLines", "getCellSize", "getCellSpacing", "isUIGridLayout"},
        true},
    {"UIAnchorLayout", {"create", "removeAnchors", "centerIn", "fill"}, true},
    {"UITextEdit",
        {"create", "setCursorPos", "setSelection", "setCursorVisible", "setChangeCursorImage", "setTextHidden", "setValidCharacters",
            "setShiftNavigation", "setMultiline", "setEditable", "setSelectable", "setSelectionColor", "setSelectionBackgroundColor",
            "setMaxLength", "setTextVirtualOffset", "getTextVirtualOffset", "getTextVirtualSize", "getTextTotalSize",
            "moveCursorHorizontally", "moveCursorVertically", "appendText", "wrapText", "removeCharacter", "blinkCursor", "del", "paste",
            "copy", "cut", "selectAll", "clearSelection", "getDisplayedText", "getSelection", "getTextPos", "getCursorPos", "getMaxLength",
            "getSelectionStart", "getSelectionEnd", "getSelectionColor", "getSelectionBackgroundColor", "hasSelection", "isEditable",
            "isSelectable", "isCursorVisible", "isChangingCursorImage", "isTextHidden", "isShiftNavigation", "isMultiline"},
        true},
    {"UIQrCode", {"create", "getCode", "getCodeBorder", "setCode", "setCodeBorder"}, true},
    {"ShaderProgram", {}, true},
    {"PainterShaderProgram", {"addMultiTexture"}, true},
    {"ParticleEffectType", {"create", "getName", "getDescription"}, true},
    {"UIParticles", {"create", "addEffect", "setEffect", "clearEffects"}, true},
    {"Server", {"create", "close", "isOpen", "getPort", "acceptNext"}, true},
    {"Connection", {"getIp"}, true},
    {"Protocol",
        {"create", "connect", "disconnect", "isConnected", "isConnecting", "getConnection", "setConnection", "send", "recv", "setXteaKey",
            "getXteaKey", "generateXteaKey", "enableXteaEncryption", "enabledSequencedPackets", "enableChecksum"},
        true},
    {"InputMessage",
        {"create", "setBuffer", "getBuffer", "skipBytes", "getReadPos", "setReadPos", "getU8", "getU16", "getU32", "getU64", "getString",
            "peekU8", "peekU16", "peekU32", "peekU64", "decryptRsa", "getReadSize", "getUnreadSize", "getMessageSize", "eof"},
        true},
    {"OutputMessage",
        {"create", "setBuffer", "getBuffer", "reset", "addU8", "addU16", "addU32", "addU64", "addString", "addBytes", "addPaddingBytes",
            "encryptRsa", "getMessageSize", "setMessageSize", "getWritePos", "setWritePos"},
        true},
    {"g_sounds",
        {"preload", "play", "getChannel", "stopAll", "enableAudio", "disableAudio", "setAudioEnabled", "isAudioEnabled", "getAudioDevices",
            "getAudioDevice", "setAudioDevice", "setPosition", "createSoundEffect", "isEaxEnabled", "loadClientFiles",
            "getAudioFileNameById", "getRandomSoundIds", "getSoundEffectType", "refreshProtocolSoundSettings", "toggleDebugMode",
            "isDebugMode"}},
    {"SoundSource",
        {"create", "setName", "play", "stop", "isPlaying", "setGain", "setPosition", "setVelocity", "setFading", "setLooping",
            "setRelative", "setReferenceDistance", "setEffect", "removeEffect"},
        true},
    {"CombinedSoundSource", {}, true},
    {"StreamSoundSource", {}, true},
    {"SoundEffect", {"setPreset"}, true},
    {"SoundChannel", {"play", "stop", "enqueue", "enable", "disable", "setGain", "getGain", "setEnabled", "isEnabled", "getId"}, true},
};

// Functions that scripts call without a table in front. Their test asks only that each of these
// names is a function, so a further global function would not fail it.
const std::vector<std::string> kGlobalFunctions = {"torect", "topoint", "tocolor", "tosize", "recttostring", "pointtostring",
    "colortostring", "sizetostring", "iptostring", "stringtoip", "listSubnetAddresses", "ucwords", "regexMatch"};

// Brings a row into the form that fieldsOf gives for the functions: {"seconds", "micros"} becomes
// "micros seconds", and an empty list becomes an empty string. The list is taken by value, so the
// sort works on a copy and kTables stays in its order of registration.
std::string sortedJoined(std::vector<std::string> names)
{
    // Strings compare byte by byte here, so capitals come before small letters and getOSName
    // stands before getOsShortName. The names read from the state are sorted by Lua with its own
    // string comparison. The two orders have to agree, or equal sets of names would compare as
    // different.
    std::sort(names.begin(), names.end());
    std::string joined;
    // The blank goes in only once joined has text, so there is none at the start or the end.
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// The tests read the global tables with small Lua chunks that boil the answer down to one string.
// A failed comparison then shows the whole list of names, from which a missing, extra or misspelt
// one can be read.
class ApiNamesTest : public LuaFixture
{
protected:
    // Asks the base fixture for the framework's API, whose tables kTables describes.
    ApiNamesTest() : LuaFixture(LuaApi::Framework) {}

    // The sorted names of the fields a table holds itself (not those of a
    // base class), one blank between: its functions, then its other fields.
    static std::string fieldsOf(const std::string& table)
    {
        // pairs walks the fields stored in the table and does not follow __index, which keeps the
        // names of base classes out. Its order is not defined, hence the two sorts. The table's
        // name is pasted into the code as an expression; for a global that does not exist, pairs
        // gets nil and raises a Lua error. The bar is written even when a list is empty, so
        // callers can count on finding it: g_atlas gives "getStats|".
        run("local functions, others = {}, {}\n"
            "for name, value in pairs(" +
                table +
                ") do\n"
                "  local list = type(value) == 'function' and functions or others\n"
                "  list[#list + 1] = name\n"
                "end\n"
                "table.sort(functions) table.sort(others)\n"
                "return table.concat(functions, ' ') .. '|' .. table.concat(others, ' ')",
            1);
        // Takes off the one result that run was asked to leave, so repeated calls do not fill the
        // stack.
        return g_lua.popString();
    }
};

// Each row is compared in two steps: the functions for every table, then, for singletons, that
// there is nothing besides them. Both checks are EXPECT, so one wrong table does not keep the
// later ones from being reported.
TEST_F(ApiNamesTest, EveryTableAndClassHoldsExactlyItsFunctions)
{
    for (const BoundTable& table : kTables) {
        SCOPED_TRACE(table.name);
        const std::string fields = fieldsOf(table.name);
        // The part before the bar is the functions. For a class without any, the bar stands at 0
        // and the part is empty, which equals what sortedJoined makes of an empty list.
        const std::string functions = fields.substr(0, fields.find('|'));
        EXPECT_EQ(functions, sortedJoined(table.functions));
        // A class table also holds what the engine keeps of its class.
        if (!table.isClass) {
            // The length of the functions part is also the position of the bar. For g_atlas,
            // "getStats|" cut at 8 leaves "|", and the check passes. A number or table stored in a
            // singleton would add its name after the bar and fail.
            EXPECT_EQ(fields.substr(functions.size()), "|");
        }
    }
}

// The published counts, each name once: a table above that loses or
// repeats a row fails here before it fails against the state.
TEST_F(ApiNamesTest, TheInterfaceTablesHaveTheirPublishedCounts)
{
    // Only the tables named here have a count; the others rely on the comparison with the state
    // alone. A function added to one of these needs its name in kTables and its count raised here
    // as well, for instance UIQrCode from 5 to 6.
    const std::pair<std::string_view, size_t> counts[] = {{"g_ui", 17}, {"g_html", 5}, {"UIWidget", 349}, {"UILayout", 16},
        {"UIBoxLayout", 2}, {"UIVerticalLayout", 3}, {"UIHorizontalLayout", 2}, {"UIGridLayout", 13}, {"UIAnchorLayout", 4},
        {"UITextEdit", 47}, {"UIQrCode", 5}, {"UIParticles", 4}};
    for (const auto& row : counts) {
        // Plain locals rather than structured bindings, because the lambda below captures name,
        // and before C++20 a lambda may not capture a structured binding.
        const std::string_view name = row.first;
        const size_t count = row.second;
        SCOPED_TRACE(name);
        // name is a string_view, so == compares the characters. Two plain const char pointers
        // would compare their addresses instead.
        const auto table = std::find_if(std::begin(kTables), std::end(kTables), [name](const BoundTable& t) { return t.name == name; });
        // ASSERT leaves the test at once, since the end iterator must not be dereferenced below.
        // The counts after a missing table are then not looked at in that run.
        ASSERT_NE(table, std::end(kTables));
        EXPECT_EQ(table->functions.size(), count);
        // The size alone does not notice a name written twice in place of another: if the UIQrCode
        // row had create twice and no getCode, the vector would still count 5, but the set would
        // hold 4.
        EXPECT_EQ(std::set<std::string>(table->functions.begin(), table->functions.end()).size(), count);
    }
}

// A function of the same name in UITextEdit would be found first and hide the one of UIWidget for
// scripts that use a text edit. create is the exception, because both classes have a factory of
// their own, as their rows in kTables show.
TEST_F(ApiNamesTest, TheTextEditHidesNoWidgetMemberAndAnswersThemThroughItsBase)
{
    // pairs gives the fields that UITextEdit holds itself, and rawget asks UIWidget in the same
    // way, without its bases. The type check passes over shared fields that are not functions,
    // such as __baseName.
    run("local hidden = {}\n"
        "for name in pairs(UITextEdit) do\n"
        "  if type(rawget(UIWidget, name)) == 'function' and name ~= 'create' then hidden[#hidden + 1] = name end\n"
        "end\n"
        "return table.concat(hidden, ' ')",
        1);
    // An empty string means no clash; otherwise the failure message lists the names that are
    // hidden.
    EXPECT_EQ(g_lua.popString(), "");
    // None of these three functions is in the row of UITextEdit, so finding them shows that the
    // lookup went on to the base named in __baseName.
    EXPECT_EQ(text("UITextEdit.__baseName .. ' ' .. type(UITextEdit.setText) .. ' ' .. type(UITextEdit.getText) .. ' ' .. "
                   "type(UITextEdit.addChild)"),
        "UIWidget function function function");
}

TEST_F(ApiNamesTest, TheGlobalFunctionsAreThere)
{
    for (const std::string& name : kGlobalFunctions) {
        SCOPED_TRACE(name);
        // An undefined global reads as nil in Lua, so a missing function gives "nil" here and
        // fails the comparison without raising a Lua error.
        EXPECT_EQ(text("type(" + name + ")"), "function");
    }
}

// Without a metatable a singleton inherits nothing, and a name it does not hold reads as nil.
// Together with the exact lists above, this makes its row in kTables all that scripts can reach
// through it.
TEST_F(ApiNamesTest, SingletonTablesHaveNoMetatable)
{
    for (const BoundTable& table : kTables) {
        // Class tables are left out, since a lookup can go on to a base class only by way of a
        // metatable.
        if (table.isClass)
            continue;
        SCOPED_TRACE(table.name);
        EXPECT_EQ(text("getmetatable(" + std::string(table.name) + ")"), "nil");
    }
}
// create is read with a plain lookup that takes in the bases, so nil means that neither the class
// nor a class it derives from offers a factory under that name.
TEST_F(ApiNamesTest, ClassesHaveTheirBasesAndNoFactory)
{
    struct Case
    {
        const char* className;
        // The direct base only: ScheduledEvent names Event, and Event names LuaObject in its own
        // row.
        const char* base;
    };
    // Each element spells out Case, because a loop over a braced list has to deduce one element
    // type from it. PainterShaderProgram is expected to have LuaObject as its base, not
    // ShaderProgram, so it takes nothing from that class.
    for (const Case& row : {Case{"Config", "LuaObject"}, Case{"Module", "LuaObject"}, Case{"Event", "LuaObject"},
             Case{"ScheduledEvent", "Event"}, Case{"ShaderProgram", "LuaObject"}, Case{"PainterShaderProgram", "LuaObject"}}) {
        SCOPED_TRACE(row.className);
        const std::string name = row.className;
        // tostring is needed because joining nil with .. raises an error in Lua. For
        // ScheduledEvent the chunk returns "Event nil".
        run("return " + name + ".__baseName .. ' ' .. tostring(" + name + ".create)", 1);
        EXPECT_EQ(g_lua.popString(), std::string(row.base) + " nil");
    }
    // Reached through the base; the correctly spelt name is not there.
    run("return type(ScheduledEvent.cancel) .. ' ' .. type(Module.isReloadable) .. ' ' .. type(Module.getClassName)", 1);
    // cancel stands in the row of Event, not in that of ScheduledEvent. isReloadable is nil
    // because the bound name is isReloadble, and the row in kTables has to keep that spelling to
    // match. getClassName is not in the row of Module and comes through its base, LuaObject.
    EXPECT_EQ(g_lua.popString(), "function nil function");
}

// Connection is the one class here without a factory. The lookup of its create takes in LuaObject,
// so the nil also shows that LuaObject has no create, and that the functions found for the other
// four are not inherited from it.
TEST_F(ApiNamesTest, TheNetworkClassesDeriveFromLuaObjectAndMostHaveAFactory)
{
    // _G[name] reads a global by the text of its name. ipairs visits the list in order, which the
    // expected string relies on; pairs would promise no order.
    run("local shown = {}\n"
        "for _, name in ipairs({'Server', 'Connection', 'Protocol', 'InputMessage', 'OutputMessage'}) do\n"
        "  local class = _G[name]\n"
        "  shown[#shown + 1] = name .. ':' .. class.__baseName .. ':' .. type(class.create)\n"
        "end\n"
        "return table.concat(shown, ' ')",
        1);
    // Each part holds the class, its base and the type of create, so one comparison covers all
    // five classes and a failure shows which part differs.
    EXPECT_EQ(g_lua.popString(),
        "Server:LuaObject:function Connection:LuaObject:nil Protocol:LuaObject:function InputMessage:LuaObject:function "
        "OutputMessage:LuaObject:function");
}

TEST_F(ApiNamesTest, EffectTypesDeriveFromLuaObjectWithAFactoryAndPainterProgramsHaveNone)
{
    // The factory must be a function; type would give "nil" if it were gone, so the joined string
    // could still be built and compared.
    EXPECT_EQ(text("ParticleEffectType.__baseName .. ' ' .. type(ParticleEffectType.create)"), "LuaObject function");
    // Here the value itself is expected to be nil, and tostring makes it fit for joining.
    EXPECT_EQ(text("tostring(ShaderProgram.create) .. ' ' .. tostring(PainterShaderProgram.create)"), "nil nil");
}

// The two derived sources have empty rows in kTables, so the functions they offer come from
// SoundSource. The last check compares the function values themselves, which shows that both names
// lead to the same function and not merely to one of the same type.
TEST_F(ApiNamesTest, TheSoundClassesHaveTheirBasesAndOnlySourcesAFactory)
{
    // rawget looks only in the class itself. The plain lookup used for the network classes would
    // not do here: CombinedSoundSource and StreamSoundSource derive from SoundSource, so it would
    // find the create of SoundSource and report a function for them.
    run("local shown = {}\n"
        "for _, name in ipairs({'SoundSource', 'CombinedSoundSource', 'StreamSoundSource', 'SoundEffect', 'SoundChannel'}) do\n"
        "  local class = _G[name]\n"
        "  shown[#shown + 1] = name .. ':' .. class.__baseName .. ':' .. type(rawget(class, 'create'))\n"
        "end\n"
        "return table.concat(shown, ' ')",
        1);
    // Only SoundSource shows a function. The nil of the two derived sources means that they define
    // no factory themselves, while SoundEffect and SoundChannel derive straight from LuaObject.
    EXPECT_EQ(g_lua.popString(),
        "SoundSource:LuaObject:function CombinedSoundSource:SoundSource:nil StreamSoundSource:SoundSource:nil SoundEffect:LuaObject:nil "
        "SoundChannel:LuaObject:nil");
    // The derived sources answer every name of SoundSource through it.
    EXPECT_EQ(text("StreamSoundSource.setFading == SoundSource.setFading and CombinedSoundSource.stop == SoundSource.stop"), "true");
}

}
