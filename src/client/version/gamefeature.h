#pragma once

#include <cstdint>

namespace Zmb {

// A game feature is one bit of the session's feature set; scripts switch the
// features on that the chosen protocol version speaks. The numbers are what
// scripts pass, so they never change.
enum GameFeature : uint8_t {
    // Messages carry an Adler-32 checksum word.
    GameProtocolChecksum = 1,
    // The login names the account by a text, not by a number.
    GameAccountNames = 2,
    // The server opens with a challenge that the login echoes.
    GameChallengeOnLogin = 3,
    // The death message carries the penalty of a plain death.
    GameDeathPenalty = 4,
    // The NPC trade list opens with a text, which the client drops.
    GameNpcTradeText = 5,
    // The player's free capacity is 32-bit.
    GameWideFreeCapacity = 6,
    // The player's experience is 64-bit.
    GameWideExperience = 7,
    // The stats message carries the total capacity (before client version
    // 1281).
    GameTotalCapacity = 8,
    // The player's sheet carries base values: the base magic level, the
    // base speed and each skill's base level.
    GameBaseValues = 9,
    // The stats message carries the regeneration time.
    GameRegenerationTime = 10,
    // An opened channel lists its players and the invited ones.
    GameChannelPlayerList = 11,
    GameMounts = 12,
    // A described tile opens with an environment-effect word.
    GameEnvironmentEffect = 13,
    // A new creature carries its guild emblem.
    GameCreatureEmblems = 14,
    // Animated items carry their animation phase.
    GameItemAnimationPhase = 15,
    // The single magic effect (before protocol version 1203) carries a
    // 16-bit effect id.
    GameWideMagicEffectIds = 16,
    // The names the server sends are shown with each word capitalised.
    GameFormatCreatureName = 22,
    // Sprite ids and the sprite count of the sprite file are 32-bit.
    GameWideSpriteIds = 18,
    // The stats message carries the offline training time.
    GameOfflineTrainingTime = 20,
    // The session measures its round trip with the plain ping message.
    GamePing = 24,
    // ... and with the new ping, which carries its id, the last round trip
    // and the frame rate.
    GameNewPing = 25,
    // Health and mana, and the mana shield, are 32-bit.
    GameWideHealthAndMana = 28,
    // Skill levels are 16-bit.
    GameWideSkillLevels = 29,
    // The player may ask the server for another aware range of the map.
    GameChangeMapAwareRange = 30,
    // Map slices and floor changes carry the centre they move from.
    GameMapMovePosition = 31,
    // Attack and follow requests carry the session's sequence number, and
    // the attack's cancellation the sequence number of the attack it ends.
    GameAttackSequence = 32,
    // Animated texts drift sideways as they rise.
    GameAnimatedTextDrift = 34,
    // The server answers the login with a pending game, which the client
    // asks to enter; the game starts with the enter-game message.
    GameLoginPending = 35,
    // Step times follow the logarithmic speed formula of the login message.
    GameNewSpeedLaw = 36,
    // An automap flag message says whether it removes the flag.
    GameAutomapFlagRemoval = 38,
    // NPC trade amounts are 16-bit.
    GameWideTradeAmounts = 39,
    // Containers are shown a page at a time, and the player seeks through
    // them.
    GameContainerPagination = 40,
    // Items and creatures carry marks; creatures also their kind.
    GameThingMarks = 41,
    // Outfit look types are 16-bit.
    GameLooktypeU16 = 42,
    // The stats message carries the stamina.
    GameStamina = 43,
    GameOutfitAddons = 44,
    // Spoken lines carry the id of the statement.
    GameMessageStatements = 45,
    // Spoken lines carry the speaker's level.
    GameMessageLevel = 46,
    // Fluid values of the server are translated to the drawn fluid colours.
    GameFluidColorTable = 47,
    // The player's states are 16-bit (before client version 1281).
    GameWidePlayerStates = 48,
    // The outfit window lists its outfits by name, not as a range of look
    // types.
    GameOutfitList = 49,
    // The fight modes carry the PvP mode.
    GamePVPMode = 50,
    // The text editor's message carries the date of the text.
    GameEditTextDate = 51,
    // A VIP entry carries a description, an icon and a login notice, which
    // the player may edit.
    GameAdditionalVipInfo = 52,
    // Base skill levels are 16-bit.
    GameWideBaseSkillLevels = 53,
    // Creatures carry one more icon byte.
    GameCreatureIcons = 54,
    // Coloured sprite pixels carry an alpha byte.
    GameSpriteAlphaChannel = 56,
    // The basic data carries a double word after the premium flag.
    GamePremiumExpiry = 57,
    // The player browses the things of a field.
    GameBrowseField = 58,
    // Animated frame groups carry their phase timings.
    GameAnimationRecords = 59,
    // The first message of a connection starts with its own size.
    GameMessageSizeCheck = 61,
    // The login carries one more zero byte before its RSA block.
    GameLoginPreviewByte = 62,
    // The login's RSA block is enciphered and carries the XTEA key, which
    // both sides use from then on.
    GameLoginPacketEncryption = 63,
    // The login carries the client version as a number.
    GameClientVersion = 64,
    // The login carries the assets' content revision.
    GameContentRevision = 65,
    // The stats message carries the experience rates.
    GameExperienceRates = 66,
    // The login carries an authenticator token.
    GameAuthenticator = 67,
    // The session keeps the unjustified kills the server reports.
    GameUnjustifiedPoints = 68,
    // The login carries a session key in place of account and password.
    GameSessionKey = 69,
    // The death message carries the kind of death.
    GameDeathType = 70,
    // Creature looks hold several frame groups (idle, moving).
    GameFrameGroups = 71,
    // The login answer opens the in-game store with its text and number.
    GameIngameStore = 73,
    // The store's offers carry highlights; the client's default login data
    // announces them.
    GameStoreHighlights = 74,
    // Opening the store names the kind of service and a text.
    GameStoreServiceType = 75,
    // The skills message, and the cyclopedia's combat page, carry the extra
    // skills 7 to 12 (without 10 and 12 unless feature 109 is on).
    GameExtraSkills = 76,
    // The distance missile carries a 16-bit missile id.
    GameWideMissileIds = 77,
    // The player's level is 16-bit.
    GameWideLevel = 78,
    // The stats message carries the soul points.
    GameSoul = 79,
    // Effects take their pattern from their signed distance to the map's
    // centre.
    GameEffectPatternByDistance = 80,
    // The map keeps the tiles that leave the aware range.
    GameKeepUnawareTiles = 72,
    // Lying corpses are drawn like any other item: the tile keeps no mark
    // of them.
    GameNoLyingCorpseFlag = 81,
    // The basic data carries one more byte after the vocation.
    GameBasicDataExtraByte = 82,
    // Containers carry their loot data; corpses are quick-looted.
    GameContainerLootTypes = 83,
    // ... and one more loot field after it.
    GameContainerLootSecondField = 84,
    // Podiums carry the outfit and the mount they show.
    GamePodiums = 85,
    // Item types carry an upgrade classification; a classified item carries
    // its tier and is equipped and traded by it.
    GameThingUpgradeClassification = 86,
    // Items that wear out carry their charges.
    GameWearOutCharges = 87,
    // An item with a decay clock worn in its own cloth slot runs its clock.
    GameClockOfWornItems = 88,
    // A podium without an outfit shows an item look.
    GamePodiumItemLook = 89,
    // Messages carry a sequence number once the login is sent.
    GameSequencedPackets = 90,
    // Spell ids are 16-bit.
    GameWideSpellIds = 91,
    // Some messages carry one more field: the login answer a byte after
    // the Exiva flag, the store's coin message a double word at its end,
    // the cyclopedia's base page a byte and its general page a double word.
    GameExtraSessionFields = 92,
    // The forge's configuration carries its fusion grades, dust rates and
    // chances.
    GameForgeFusionGrades = 93,
    // The skills message carries one more byte after the extra skills.
    GameSkillsExtraByte = 94,
    // Opcode 0x85 is no distance missile but a notice that the client
    // drops: a kind byte and, for kinds 0 to 2, a word.
    GameMissileNotice = 95,
    // VIP entries belong to groups the player names.
    GameVipGroups = 96,
    // The prey's free-reroll message is one dropped double word, and the
    // bestiary tracker names a race by a double word.
    GameWidePreyFields = 97,
    // The goods list's money is 64-bit (before client version 1281).
    GameWideGoodsMoney = 98,
    // The sprites come from the sprite file, not from sprite sheets, and the
    // appearances file only lays its flags over the types of a dat file.
    GameSpriteFileAssets = 100,
    // Items carry a shader name.
    GameItemShaders = 101,
    // Creatures carry a shader name.
    GameCreatureShaders = 102,
    // Creatures carry the ids of their attached effects.
    GameCreatureAttachedEffects = 103,
    // Item counts are 16-bit.
    GameWideCounts = 104,
    // The effect list's effect and missile ids and the removed effect's id
    // are 16-bit.
    GameWideEffectIds = 105,
    // Containers carry their loot type and its values.
    GameContainerLootValues = 106,
    // The cyclopedia tracker names its kind (as it does from client version
    // 1320).
    GameCyclopediaTrackerKind = 107,
    // The player's states carry one more byte (from client version 1281).
    GamePlayerStatesExtraByte = 108,
    // The extra skills include 10 and 12.
    GameAllExtraSkills = 109,
    // The market's item details carry a sixteenth description.
    GameMarketSixteenthDescription = 110,
    // The login answer carries no bug-report permission: reports are off.
    GameNoBugReportFlag = 111,
    // Some items carry one more word.
    GameItemExtraWord = 112,
    // An opened container's message ends with a list the client drops (a
    // byte, then a count of pairs of a byte and a text), and seeking in a
    // container ends with one more zero byte.
    GameContainerExtraList = 113,
    // A walking creature's elevation slides from the old tile's to the new.
    GameSmoothWalkElevation = 115,
    // Thing displacements are signed.
    GameSignedDisplacement = 116,
    // Items carry a tooltip text.
    GameItemTooltips = 117,
    GameWingsAurasEffectsShader = 118,
    // The forge offers convergence fusions and transfers.
    GameForgeConvergence = 119,
    // From client version 860 to 1199 the item price list (0x53) is
    // skipped whole, and the message 0xBA may carry a tail of ten bytes.
    GameSkippedPriceList = 121,
    // The quick-loot message carries its action; corpses are quick-looted.
    GameQuickLootActions = 123,
    // A thing added to a tile comes with its stack position.
    GameAddThingStackPos = 124,
    // The skills message carries the skills from 13 on, then the total and
    // the base capacity; the cyclopedia's combat page carries them too.
    GameSkillsWithCapacity = 126,
    // The skills message carries the capacities and the combat values: flat
    // damage and healing, attack, converted damage, imbuements, defense,
    // absorb values and forge bonuses.
    GameCombatValues = 127,
    // The server says whether an item's clock runs; a worn item's clock runs
    // unless the server stopped it, and one taken off stops.
    GameServerItemClock = 129,
    // Creatures carry their paperdolls.
    GamePaperdolls = 128,
    // The cyclopedia's defence page carries a word after the armor (as it
    // does at client version 860 and from 1500).
    GameDefenceStatsExtraWord = 130,
    // Every item carries its tier.
    GameTierOfEveryItem = 131,
    // Weapon proficiencies carry their perks, and the proficiency catalog a
    // third value in each entry.
    GameProficiencyPerks = 132,
    // The map keeps tiles within four times the aware range.
    GameWideTileAwareRange = 125,
    // Effects and missiles carry who caused them, for their transparency.
    GameEffectSource = 133,
    GameFamiliars = 138,
    // Items carry a flag before their charges.
    GameItemChargesFlag = 139,
    // The item counts of the player's inventory are numbers of one, two or
    // four bytes (so they are from protocol version 1500 on, too).
    GameVariableInventoryCounts = 140,
    // A quiver's count is 16-bit.
    GameWideQuiverCount = 141,
    // The outfit window's outfits carry a mode (as they do from client
    // version 1281).
    GameOutfitModes = 142,
    // On-bottom things (walls) are drawn with a tile's items, after all of
    // its grounds and borders.
    GameOnBottomWithItems = 143,
    LastGameFeature = 145,
};

}
