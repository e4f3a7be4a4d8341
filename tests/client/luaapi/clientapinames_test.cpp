// The names that scripts see in the client's tables and classes, against the
// published API: exactly these, no more, as far as the client is built.

#include <client/client.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>

#include <support/luafixture.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One global table of the API with the full list of functions it must hold. Both tests walk the
// array of these rows: the first compares the contents of each table, the second takes the rows
// that are not classes and compares the order of their names. A function added to or removed from
// the registration therefore needs the same change in its row, and a singleton's row must stand at
// the place where the table is created.
struct BoundTable
{
    // Pasted into Lua source as an expression as well as compared as text, so it must be a plain
    // Lua identifier, spelled exactly as the global is.
    const char* name;
    // The order within a list is free, since both sides are sorted before they are compared.
    // Duplicates are not: a Lua table holds a key once, so a name listed twice makes the expected
    // string longer than the real one. Inherited functions do not belong here, which is why
    // Player, Npc and Monster have empty lists although they are classes.
    std::vector<std::string> functions;
    // Rows of singletons leave this out and get false; rows of classes end in true. It decides two
    // things: whether the table must be without a metatable, and whether its position takes part
    // in the order test. A class row without the flag would fail both checks if its table has a
    // metatable and is created out of turn.
    bool isClass = false;
};

// The singleton tables in their order of registration, then the classes.
const BoundTable kTables[] = {
    {"g_things",
        {"loadAppearances", "loadStaticData", "loadDat", "loadZbml", "isDatLoaded", "getDatSignature", "getContentRevision", "getThingType",
            "getThingTypes", "findThingTypeByAttr", "getCyclopediaItemName", "getRaceData", "getRacesByName"}},
    {"g_sprites", {"loadSpr", "unload", "isLoaded", "getSprSignature", "getSpritesCount", "setScaleFactor", "getScaleFactor"}},
    {"g_spriteAppearances", {"saveSpriteToFile", "saveSheetToFileBySprite"}},
    {"g_map",
        {"addThing", "addStaticText", "addAnimatedText", "getThing", "removeThingByPos", "removeThing", "removeThingColor", "colorizeThing",
            "clean", "cleanTexts", "cleanTile", "getTile", "getTiles", "setCentralPosition", "getCentralPosition", "getCreatureById",
            "removeCreatureById", "createTile", "setWidth", "setHeight", "getSize", "beginGhostMode", "endGhostMode", "findItemsById",
            "setFloatingEffect", "isDrawingFloatingEffects", "getMinimapColor", "findPath", "findEveryPath", "isLookPossible",
            "getSpectators", "getSpectatorsInRange", "getSpectatorsInRangeEx", "isSightClear", "getSpectatorsByPattern"}},
    {"g_minimap", {"clean", "loadImage", "saveImage", "loadZbmm", "saveZbmm"}},
    {"g_satelliteMap",
        {"loadFloors", "clear", "hasChunksForView", "clearHighlight", "addHighlightMask", "setHighlightColor", "clearCityLabels",
            "addCityLabel", "maskContains", "clearPoiMarkers", "addPoiMarker"}},
    {"g_game",
        {"loginWorld", "playRecord", "cancelLogin", "forceLogout", "safeLogout", "walk", "autoWalk", "forceWalk", "turn", "stop", "look",
            "move", "moveToParentContainer", "rotate", "wrap", "use", "useWith", "useInventoryItem", "useInventoryItemWith",
            "findItemInContainers", "open", "openParent", "close", "refreshContainer", "attack", "cancelAttack", "follow", "cancelFollow",
            "cancelAttackAndFollow", "talk", "talkChannel", "talkPrivate", "openPrivateChannel", "requestChannels", "joinChannel",
            "leaveChannel", "closeNpcChannel", "openOwnChannel", "inviteToOwnChannel", "excludeFromOwnChannel", "partyInvite", "partyJoin",
            "partyRevokeInvitation", "partyPassLeadership", "partyLeave", "partyShareExperience", "sendPartyAnalyzerReset",
            "sendPartyAnalyzerPriceType", "sendPartyAnalyzerPriceValue", "requestOutfit", "changeOutfit", "addVip", "removeVip", "editVip",
            "editVipGroups", "setChaseMode", "setFightMode", "setPVPMode", "setSafeFight", "getChaseMode", "getFightMode", "getPVPMode",
            "getUnjustifiedPoints", "getOpenPvpSituations", "isSafeFight", "inspectNpcTrade", "buyItem", "sellItem", "closeNpcTrade",
            "requestTrade", "inspectTrade", "acceptTrade", "rejectTrade", "openRuleViolation", "closeRuleViolation", "cancelRuleViolation",
            "reportBug", "reportRuleViolation", "debugReport", "editText", "editList", "requestQuestLog", "requestQuestLine", "equipItem",
            "equipItemId", "mount", "requestItemInfo", "ping", "setPingDelay", "setNewPingDelay", "setConnectionStabilityOptimisation",
            "isConnectionStabilityOptimisation", "changeMapAwareRange", "resetLootHighlightVisibilityCache", "canReportBugs",
            "canExivaOptions", "sendExivaOptions", "isOnline", "isLogging", "isDead", "isAttacking", "isFollowing", "isConnectionOk",
            "getPing", "getRecivedPacketsCount", "getRecivedPacketsSize", "getContainer", "getContainers", "getVips",
            "getAttackingCreature", "getFollowingCreature", "getServerBeat", "getLocalPlayer", "getProtocolGame", "getProtocolVersion",
            "setProtocolVersion", "getClientVersion", "setClientVersion", "setCustomOs", "getOs", "getCharacterName", "getWorldName",
            "getGMActions", "getFeature", "setFeature", "enableFeature", "disableFeature", "isGM", "answerModalDialog", "browseField",
            "seekInContainer", "buyStoreOffer", "sendRequestStoreSearch", "sendRequestStoreOfferById", "sendRequestStorePremiumBoost",
            "sendRequestUsefulThings", "sendRequestStoreHome", "requestTransactionHistory", "requestStoreOffers", "openStore",
            "transferCoins", "openTransactionHistory", "leaveMarket", "browseMarket", "createMarketOffer", "cancelMarketOffer",
            "acceptMarketOffer", "preyAction", "preyRequest", "openPortableForgeRequest", "forgeRequest", "sendForgeBrowseHistoryRequest",
            "sendSelectSpellAim", "applyImbuement", "clearImbuement", "closeImbuingWindow", "selectImbuementItem", "selectImbuementScroll",
            "sendWeaponProficiencyAction", "sendWeaponProficiencyApply", "sendWeaponProficiencySlotAction", "isUsingProtobuf",
            "enableTileThingLuaCallback", "isTileThingLuaCallbackEnabled", "stashWithdraw", "stashStowItem", "requestHighscore",
            "imbuementDurations", "openWheelOfDestiny", "applyWheelOfDestiny", "requestBless", "sendQuickLoot",
            "requestQuickLootBlackWhiteList", "openContainerQuickLoot", "sendGmTeleport", "inspectionNormalObject", "inspectionObject",
            "inspectCharacter", "inspectPlayer", "requestBestiary", "requestBestiaryOverview", "requestBestiarySearch", "BuyCharmRune",
            "requestCharacterInfo", "requestSelectCharacterTitle", "requestBosstiaryInfo", "requestBossSlootInfo", "requestBossSlotAction",
            "sendStatusTrackerBestiary", "sendCyclopediaHouseAuction", "getWalkMaxSteps", "setWalkMaxSteps", "sendOpenRewardWall",
            "requestOpenRewardHistory", "requestGetRewardDaily", "sendRequestTrackerQuestLog", "openWheel", "sendApplyWheelPoints",
            "gemAction"}},
    {"g_gameConfig",
        {"loadFonts", "getSpriteSize", "isDrawingInformationByWidget", "isAdjustCreatureInformationBasedCropSize", "isUseCropSizeForUIDraw",
            "isExtendedViewUI", "setAnimateNameplateHealth", "setAnimateNameplateMana", "setUiBarAnimationSpeed", "setShowDeathAnimation",
            "getShieldBlinkTicks", "getCreatureNameFontName", "getAnimatedTextFontName", "getStaticTextFontName", "getWidgetTextFontName"}},
    {"g_client",
        {"setEffectAlpha", "setMissileAlpha", "setOwnSpellEffectAlpha", "setOtherPlayerSpellEffectAlpha", "setCreatureSpellEffectAlpha",
            "setBossAreaCreatureEffectAlpha", "getOwnSpellEffectAlpha", "getOtherPlayerSpellEffectAlpha", "getCreatureSpellEffectAlpha",
            "getBossAreaCreatureEffectAlpha"}},
    {"g_attachedEffects", {"getById", "registerByThing", "registerByImage", "remove", "clear"}},
    {"g_paperdolls", {"register", "getById", "remove", "clear"}},
    {"ProtocolGame", {"create", "sendExtendedOpcode"}, true},
    {"Paperdoll",
        {"clone", "getId", "getSpeed", "setOnTop", "setCanDrawOnUI", "setOnlyAddon", "setUseMountPattern", "setShowOnMount", "setSpeed",
            "setOpacity", "setSizeFactor", "setOffset", "setMountOffset", "setDirOffset", "setMountDirOffset", "setOnTopByDir",
            "setMountOnTopByDir", "setShader", "setPriority", "setColor", "setHeadColor", "setBodyColor", "setLegsColor", "setFeetColor",
            "canDrawOnUI", "setAddons", "setAddon", "removeAddon", "hasAddon", "reset", "getHeadColor", "getBodyColor", "getLegsColor",
            "getFeetColor", "setColorByOutfit"},
        true},
    {"AttachableObject",
        {"getAttachedEffects", "attachEffect", "detachEffect", "detachEffectById", "getAttachedEffectById", "clearAttachedEffects",
            "attachParticleEffect", "detachParticleEffectByName", "clearAttachedParticlesEffect", "getAttachedWidgets", "attachWidget",
            "detachWidget", "detachWidgetById", "getAttachedWidgetById"},
        true},
    {"AttachedEffect",
        {"create", "clone", "getId", "getSpeed", "setOnTop", "setSpeed", "setDisableWalkAnimation", "setOpacity", "setDuration",
            "getDuration", "setHideOwner", "setLoop", "setPermanent", "isPermanent", "setTransform", "setOffset", "setDirOffset",
            "setOnTopByDir", "setShader", "setSize", "canDrawOnUI", "setCanDrawOnUI", "attachEffect", "setDrawOrder", "setLight",
            "setBounce", "setPulse", "setFade", "setFollowOwner", "isFollowingOwner", "setDirection", "getDirection", "move"},
        true},
    {"Container",
        {"getItem", "getItems", "getItemsCount", "getSlotPosition", "getName", "getId", "getCapacity", "getContainerItem", "hasParent",
            "isClosed", "isUnlocked", "hasPages", "getSize", "getFirstIndex"},
        true},
    {"Thing",
        {"setId", "setShader", "setMarked", "setHighlight", "setPosition", "setAnimate", "isMarked", "isItem", "isMonster", "isNpc",
            "isCreature", "isEffect", "isMissile", "isPlayer", "isLocalPlayer", "isGround", "isGroundBorder", "isOnBottom", "isOnTop",
            "isContainer", "isForceUse", "isMultiUse", "isRotateable", "isNotMoveable", "isPickupable", "isIgnoreLook", "isStackable",
            "isHookSouth", "isTranslucent", "isFullGround", "isMarketable", "isUsable", "isWrapable", "isUnwrapable", "isTopEffect",
            "isLyingCorpse", "isHighlighted", "canAnimate", "isAmmo", "isQuiver", "hasExpireStop", "hasWearout", "getId",
            "getCyclopediaType", "getProficiencyId", "getTile", "getPosition", "getStackPos", "getMeanPrice", "getStackPriority",
            "getMarketData", "getNpcSaleData", "getParentContainer", "getDefaultAction", "getClassification", "getExactSize",
            "getScaleFactor", "setScaleFactor"},
        true},
    {"Item",
        {"create", "clone", "setCount", "setTooltip", "setTier", "getCount", "getSubType", "getCountOrSubType", "getMeanPrice",
            "getClothSlot", "getId", "getDurationTime", "getCharges", "getCyclopediaType", "getProficiencyId", "getTooltip", "getTier",
            "hasDisplayCharges", "isStackable", "isQuiver", "isMarketable", "isFluidContainer", "hasWearOut", "hasClockExpire", "hasExpire",
            "hasExpireStop", "isDualWield", "getMarketData", "getNpcSaleData"},
        true},
    {"Creature",
        {"create", "getId", "getMasterId", "getName", "getHealthPercent", "setHealthPercent", "getManaPercent", "getSpeed", "getBaseSpeed",
            "getSkull", "getShield", "getEmblem", "getType", "getIcon", "getIcons", "setOutfit", "getOutfit", "getDirection",
            "getStepDuration", "getStepProgress", "getWalkTicksElapsed", "getStepTicksLeft", "setDirection", "setSkullTexture",
            "setShieldTexture", "setEmblemTexture", "setTypeTexture", "setIconTexture", "setIconsTexture", "setStaticWalking",
            "setManaPercent", "showStaticSquare", "hideStaticSquare", "isWalking", "isInvisible", "isDead", "isRemoved", "canBeSeen",
            "jump", "setMountShader", "setNameShader", "getNameShader", "setDrawOutfitColor", "setDisableWalkAnimation",
            "isDisabledWalkAnimation", "isTimedSquareVisible", "getTimedSquareColor", "isStaticSquareVisible", "getStaticSquareColor",
            "setBounce", "setTyping", "getTyping", "sendTyping", "setTypingIconTexture", "getWidgetInformation", "setWidgetInformation",
            "isFullHealth", "isCovered", "getPaperdolls", "attachPaperdoll", "detachPaperdollById", "getPaperdollById", "clearPaperdolls",
            "setText", "getText", "clearText", "canShoot", "setVocation", "getVocation"},
        true},
    {"Player", {}, true},
    {"Npc", {}, true},
    {"Monster", {}, true},
    {"Effect", {"create", "setId", "setPermanent", "isPermanent"}, true},
    {"Missile", {"create", "setId", "setPath"}, true},
    {"StaticText", {"create", "addMessage", "setText", "setFont", "setColor", "getColor"}, true},
    {"AnimatedText", {"getText", "getOffset", "getColor"}, true},
    {"LocalPlayer",
        {"unlockWalk", "lockWalk", "isWalkLocked", "canWalk", "setStates", "setSkill", "setHealth", "setTotalCapacity", "setFreeCapacity",
            "setExperience", "setLevel", "setMana", "setManaShield", "setMagicLevel", "setSoul", "setStamina", "setKnown",
            "setInventoryItem", "getStates", "getSkillLevel", "getSkillBaseLevel", "getSkillLevelPercent", "getHealth", "getMaxHealth",
            "getFreeCapacity", "getExperience", "getLevel", "getLevelPercent", "getMana", "getMaxMana", "getManaShield", "getMaxManaShield",
            "getMagicLevel", "getMagicLevelPercent", "getSoul", "getStamina", "getOfflineTrainingTime", "getStoreExpBoostTime",
            "getRegenerationTime", "getBaseMagicLevel", "getTotalCapacity", "getBaseCapacity", "setBaseCapacity", "canBuyExpBoost",
            "setCanBuyExpBoost", "getInventoryItem", "hasEquippedItemId", "getInventoryCount", "setInventoryCountCacheEntry",
            "adjustInventoryCountCache", "getVocation", "getBlessings", "isPremium", "isKnown", "preWalk", "hasSight", "isAutoWalking",
            "stopAutoWalk", "isServerWalking", "isPreWalking", "isSupplyStashAvailable", "autoWalk", "getResourceBalance",
            "setResourceBalance", "getTotalMoney", "getHarmony", "setHarmony", "isSerene", "setSerene"},
        true},
    {"Tile",
        {"clean", "addThing", "getThing", "getThings", "getItems", "getThingStackPos", "getThingCount", "removeThing", "getPosition",
            "getCreatures", "getGround", "isWalkable", "hasElevation", "hasFloorChange", "isCovered", "isCompletelyCovered", "isFullGround",
            "isFullyOpaque", "isLookPossible", "isEmpty", "isClickable", "isPathable", "hasCreatures", "getTopThing", "getTopLookThing",
            "getTopUseThing", "getTopCreature", "getTopMoveThing", "getTopMultiUseThing", "getTopCreatureEx", "getTopLookThingEx",
            "getTopMultiUseThingEx", "getCollisionCreatureId", "select", "unselect", "isSelected", "setText", "getText", "setTimer",
            "getTimer", "setFill", "canShoot"},
        true},
    {"UIMap",
        {"create", "drawSelf", "movePixels", "setZoom", "zoomIn", "zoomOut", "followCreature", "setCameraPosition", "setMaxZoomIn",
            "setMaxZoomOut", "lockVisibleFloor", "unlockVisibleFloor", "setVisibleDimension", "setFloorViewMode", "setDrawNames",
            "setDrawHealthBars", "setDrawLights", "setLimitVisibleDimension", "setDrawManaBar", "setDrawPartyManaBar", "setDrawPlayerBars",
            "setDrawPlayerNames", "setKeepAspectRatio", "setShader", "getShader", "getNextShader", "isSwitchingShader",
            "setMinimumAmbientLight", "setShadowFloorIntensity", "setLimitVisibleRange", "setDrawViewportEdge", "isDrawingNames",
            "isDrawingHealthBars", "isDrawingLights", "isLimitedVisibleDimension", "isDrawingManaBar", "isDrawingPartyManaBar",
            "isDrawingHarmony", "isDrawingPlayerBars", "isDrawingPlayerNames", "isLimitVisibleRangeEnabled", "isKeepAspectRatioEnabled",
            "isInRange", "getVisibleDimension", "getFloorViewMode", "getFollowingCreature", "getCameraPosition", "getTilePoint",
            "getTileRect", "getPosition", "getPositionOffset", "getTile", "getMaxZoomIn", "getMaxZoomOut", "getZoom",
            "getMinimumAmbientLight", "getSpectators", "getSightSpectators", "setCrosshairTexture", "setDrawHighlightTarget",
            "setCursorAnimations", "setAntiAliasingMode", "setFloorFading", "clearTiles", "setDrawHarmony", "setDrawOwnHarmonyBar",
            "isDrawingOwnHarmonyBar"},
        true},
    {"ThingType",
        {"create", "getId", "getClothSlot", "getCategory", "getSize", "getWidth", "getHeight", "getDisplacement", "getDisplacementX",
            "getDisplacementY", "getRealSize", "getLayers", "getNumPatternX", "getNumPatternY", "getNumPatternZ", "getAnimationPhases",
            "getEffectAnimationDuration", "getGroundSpeed", "getMaxTextLength", "getLight", "getMinimapColor", "getLensHelp",
            "getElevation", "isGround", "isGroundBorder", "isOnBottom", "isOnTop", "isContainer", "isStackable", "isQuiver", "isForceUse",
            "isMultiUse", "isWritable", "isChargeable", "isWritableOnce", "isFluidContainer", "isSplash", "isNotWalkable", "isNotMoveable",
            "blockProjectile", "isNotPathable", "setPathable", "isPickupable", "isHangable", "isHookSouth", "isHookEast", "isRotateable",
            "hasLight", "isDontHide", "isTranslucent", "hasDisplacement", "hasElevation", "hasFloorChange", "isLyingCorpse",
            "isAnimateAlways", "hasMiniMapColor", "hasLensHelp", "isFullGround", "isIgnoreLook", "isCloth", "isMarketable", "getMarketData",
            "getNpcSaleData", "getMeanPrice", "isUsable", "isWrapable", "isUnwrapable", "isTopEffect", "getSprites", "hasAttribute",
            "getClassification", "hasWearOut", "hasClockExpire", "hasExpire", "hasExpireStop", "isPodium", "getDefaultAction", "getName",
            "getDescription", "isAmmo", "isDualWield", "hasSkillWheelGem", "getSkillWheelGemQualityId", "getSkillWheelGemVocationId",
            "getCyclopediaType", "getProficiencyId"},
        true},
    {"UIItem",
        {"create", "setItemId", "setItemCount", "setItemSubType", "setItemVisible", "setItem", "setVirtual", "setShowCount",
            "setShowDuration", "setShowCharges", "setDisplayCount", "clearDisplayCount", "clearItem", "getItemId", "getItemCount",
            "getItemSubType", "getItemCountOrSubType", "getItem", "isVirtual", "isItemVisible", "setFlipDirection", "getFlipDirection"},
        true},
    {"UIEffect",
        {"create", "setEffectId", "setEffectVisible", "setEffect", "setVirtual", "clearEffect", "getEffectId", "getEffect", "isVirtual",
            "isEffectVisible"},
        true},
    {"UIMissile",
        {"create", "setMissileId", "setMissileVisible", "setMissile", "setVirtual", "clearMissile", "getMissileId", "getMissile",
            "isVirtual", "isMissileVisible", "setDirection", "getDirection"},
        true},
    {"UISprite", {"create", "setSpriteId", "clearSprite", "getSpriteId", "setSpriteColor", "hasSprite"}, true},
    {"UICreature",
        {"create", "setCreature", "setOutfit", "setCreatureSize", "getCreature", "getCreatureSize", "getDirection", "setDirection",
            "setCenter", "isCentered", "setAnimate", "setIdleAnimate", "setStaticWalking", "isAnimating"},
        true},
    {"UIMinimap",
        {"create", "zoomIn", "zoomOut", "setZoom", "setMixZoom", "setMaxZoom", "setCameraPosition", "setFloorSeparatorOpacity",
            "getFloorSeparatorOpacity", "setSatelliteMode", "isSatelliteMode", "floorUp", "floorDown", "getTilePoint", "getTilePosition",
            "getTileRect", "getCameraPosition", "getMinZoom", "getMaxZoom", "getZoom", "getScale", "setScale", "anchorPosition",
            "fillPosition", "centerInPosition"},
        true},
    {"UIProgressRect",
        {"create", "setPercent", "getPercent", "stop", "setDuration", "start", "showTime", "showProgress", "setProgressStyle",
            "getProgressStyle", "setFrameOnly", "isFrameOnly", "setHoldCompleteFrame", "isHoldCompleteFrame", "getTimeElapsed",
            "getDuration"},
        true},
    {"UIGraph",
        {"create", "clear", "createGraph", "getGraphsCount", "addValue", "setCapacity", "setTitle", "setShowLabels", "setShowInfo",
            "setLineWidth", "setLineColor", "setInfoText", "setInfoLineColor", "setTextBackground", "setGraphVisible"},
        true},
    {"UIMapAnchorLayout", {}, true},
};

// Brings an expected list into the form that functionsOf returns, sorted and with one space
// between names, so that two sets can be compared as one string and a failure prints both.
// {"unload", "isLoaded", "loadSpr"} becomes "isLoaded loadSpr unload". An empty list gives an
// empty string, just as table.concat does for an empty table. The list is taken by value because
// the rows are const and sorting needs a copy of its own.
std::string sortedJoined(std::vector<std::string> names)
{
    // Strings are compared by character code, so capitals come before small letters: in the g_game
    // row BuyCharmRune moves ahead of acceptMarketOffer. The table.sort in functionsOf has to
    // arrive at the same order, or equal sets would compare as different.
    std::sort(names.begin(), names.end());
    std::string joined;
    // The separator goes in front of a name and depends on whether anything has been joined yet,
    // so the first name gets none and no space is left at the end. Names must not contain spaces
    // themselves, or one name "a b" would look the same as the two names "a" and "b".
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// Asks the fixture for the client API when it is constructed, so the tables are already there when
// the test body runs and the test only has to read them. The order test further down cannot use
// this class, because it has to put its hook in place before anything is registered.
class ClientApiNamesTest : public LuaFixture
{
protected:
    ClientApiNamesTest() : LuaFixture(LuaApi::Client) {}

    // The sorted names of the functions a table holds itself.
    static std::string functionsOf(const std::string& table)
    {
        // pairs walks the keys of the table itself and does not follow an __index metamethod, so
        // functions that a class gets from its base stay out of the list. The type check drops
        // fields that are not functions; functions written in C++ pass it, as Lua reports them as
        // 'function' too. pairs has no fixed order, hence the sort. If no global has the given
        // name, pairs(nil) raises a Lua error instead of passing for an empty table.
        run("local names = {}\n"
            "for name, value in pairs(" +
                table +
                ") do if type(value) == 'function' then names[#names + 1] = name end end\n"
                "table.sort(names) return table.concat(names, ' ')",
            1);
        // The script joins the names into one string, so a single result is requested from run and
        // a single pop takes it off the stack again. Leaving it there would let the stack grow by
        // one with each table.
        return g_lua.popString();
    }
};

// Compares in both directions at once: a function that is bound but not listed fails in the same
// way as one that is listed but not bound. It looks at names only and calls none of the functions.
// Tables that have no row in kTables are not noticed here.
TEST_F(ClientApiNamesTest, EveryTableAndClassHoldsExactlyItsFunctions)
{
    // The checks in the loop are EXPECT and not ASSERT, so a mismatch in one table does not hide
    // those in the tables after it.
    for (const BoundTable& table : kTables) {
        // The expectations below are the same for every row, so without the trace a failure would
        // show two long lists but not the table they belong to.
        SCOPED_TRACE(table.name);
        // For g_spriteAppearances both sides must come to "saveSheetToFileBySprite
        // saveSpriteToFile". For UIMapAnchorLayout both must be empty, which still proves that the
        // global exists, since pairs needs a table to walk.
        EXPECT_EQ(functionsOf(table.name), sortedJoined(table.functions));
        // Classes are left out of this check because their tables may carry a metatable to reach
        // their base.
        if (!table.isClass) {
            // A singleton must be a plain table. With a metatable it could answer to names through
            // __index that pairs does not list, and the comparison above would no longer cover
            // everything a script can call on it.
            EXPECT_EQ(text(std::string("getmetatable(") + table.name + ")"), "nil");
        }
    }
    // A class's table chains to its base's.
    EXPECT_EQ(text("ThingType_mt ~= nil"), "true");
    // These functions are globals of their own and not fields of a table, so no row can cover
    // them. Only their presence is checked: a missing one gives "nil" instead of "function". There
    // is no trace in this loop, so the name is streamed into the failure message.
    for (const char* global : {"getOutfitColor", "getAngleFromPos", "getDirectionFromPos"})
        EXPECT_EQ(text(std::string("type(") + global + ")"), "function") << global;
}

// A bare state that watches the registration: a hook on the globals table
// sees each new global once, in the order in which it is created.
class ClientApiOrderTest : public LuaFixture
{};

// Runs the registration inside the test, between setting the hook and removing it, and then
// compares the singletons found in the recorded list with the rows of kTables. The order has to be
// caught while it happens, because a Lua table does not remember the order in which its keys were
// added.
TEST_F(ClientApiOrderTest, TheSingletonTablesAreCreatedInTheirOrder)
{
    // __newindex runs only for a key that is absent, so a later write to the same global is not
    // recorded again. The handler must store the value itself, since Lua leaves the assignment to
    // it, and must use rawset, as a normal assignment would call the handler again without end.
    // The list is assigned before the hook is set, which keeps the name created out of its own
    // record.
    run("created = {}\n"
        "setmetatable(_G, {__newindex = function(globals, name, value) rawset(globals, name, value) created[#created + 1] = name end})");
    // The framework goes first and the client second, both under the same hook. Globals that come
    // from here land in the record as well, and the filter below drops those that have no
    // singleton row.
    registerFrameworkLuaApi();
    Client::registerLuaFunctions();
    // Takes the hook off before reading, so the globals table is plain again once the registration
    // is over. The names come back as one string separated by spaces, and the 1 asks for that
    // string to be left on the stack for the pop that follows.
    run("setmetatable(_G, nil) return table.concat(created, ' ')", 1);
    // Reading words from a stream undoes the join, since >> splits at white space. This works
    // because the names of globals registered here are identifiers without spaces.
    std::istringstream created(g_lua.popString());

    // The expected order is taken from kTables itself and not from a second list, so the sequence
    // of the singleton rows is part of the test: swapping the rows of g_things and g_sprites would
    // make it fail.
    std::vector<std::string> singletons;
    // Holds the recorded names that are also singletons, still in the order of their creation.
    std::vector<std::string> seen;
    for (const BoundTable& table : kTables) {
        // The position of class rows carries no meaning for this test. They are read past here,
        // and a class that is created between two singletons does not disturb the result.
        if (!table.isClass)
            singletons.emplace_back(table.name);
    }
    // The loop ends when no word is left to extract, so an empty record gives no pass at all, and
    // the final comparison then fails against the full list.
    for (std::string name; created >> name;) {
        // Keeps only the names that have a singleton row. The record also holds class tables, free
        // functions and the framework's globals, and comparing it unfiltered would tie the test to
        // all of them. As a result, a new singleton without a row goes unnoticed here.
        if (std::find(singletons.begin(), singletons.end(), name) != singletons.end())
            seen.push_back(name);
    }
    // Vectors are equal only with the same length and the same name at each position, so this
    // catches a singleton that was never created as well as two that changed places.
    EXPECT_EQ(seen, singletons);
}

} // namespace
