#pragma once

// The small server messages that only hand their fields to the scripts:
// cooldowns, channel and rule-violation signals, prey, store and tracker
// notices, the world time, and the requests to close the trade, forge and
// imbuement windows. Each reads its fields, then raises one g_game callback
// with them in the order below (a flag is true when its byte is not 0).
// Layouts after the opcode:
//
//   0x5C  uint16 item id, uint32 experience, uint8 flag
//         onWeaponProficiencyExperience(itemId, experience, flag)
//   0x77  uint32 a, uint8 b                     onInspectionState(a, b)
//   0x7C  nothing                               onCloseNpcTrade()
//   0x7F  nothing                               onCloseTrade()
//   0x89  nothing                               onCloseForgeCloseWindows()
//   0xA4  spell id (uint16 with feature 91, else uint8), uint32 milliseconds
//         onSpellCooldown(spellId, milliseconds)
//   0xA5  uint8 group, uint32 milliseconds      onSpellGroupCooldown(group, milliseconds)
//   0xA6  uint32 milliseconds                   onMultiUseCooldown(milliseconds)
//   0xAE  uint16 channel id                     onRuleViolationChannel(channelId)
//   0xAF  below client version 1200 string name: onRuleViolationRemove(name);
//         from 1200 two positions, and nothing is raised
//   0xB0  string name                           onRuleViolationCancel(name)
//   0xB2  uint16 channel id, string name        onOpenOwnPrivateChannel(channelId, name)
//   0xB3  uint16 channel id                     onCloseChannel(channelId)
//   0xCE  uint16 item id                        onSupplyTracker(itemId)
//   0xDC  uint8 hint id                         onTutorialHint(hintId)
//   0xDE  uint8 state                           onDailyRewardCollectionState(state)
//   0xE0  uint8 error type, string message      onParseStoreError(message, errorType)
//   0xE6  while feature 97 is off (the other form is dropped whole):
//         uint8 slot, uint16 value              onPreyFreeRerolls(slot, value)
//   0xE7  uint8 slot, uint16 time left          onPreyTimeLeft(slot, timeLeft)
//   0xE9  uint32 price; from protocol version 1230 uint8 a, uint8 b and
//         uint32, uint32, uint8, uint8 dropped  onPreyRerollPrice(price, a, b),
//         a and b 0 below 1230
//   0xEA  uint32 offer id, string description   onParseStoreOfferDescriptions(offerId, description)
//   0xEC  nothing                               onCloseImbuementWindow()
//   0xEF  uint8 hour, uint8 minute              onChangeWorldTime(hour, minute)

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace NoticeMessages {

void registerIn(OpcodeTable& table);

void parseWeaponProficiencyExperience(ProtocolGame& protocol, InputMessage& message);
void parseInspectionState(ProtocolGame& protocol, InputMessage& message);
void parseCloseNpcTrade(ProtocolGame& protocol, InputMessage& message);
void parseCloseTrade(ProtocolGame& protocol, InputMessage& message);
void parseCloseForgeWindows(ProtocolGame& protocol, InputMessage& message);
void parseSpellCooldown(ProtocolGame& protocol, InputMessage& message);
void parseSpellGroupCooldown(ProtocolGame& protocol, InputMessage& message);
void parseMultiUseCooldown(ProtocolGame& protocol, InputMessage& message);
void parseRuleViolationChannel(ProtocolGame& protocol, InputMessage& message);
void parseRuleViolationRemove(ProtocolGame& protocol, InputMessage& message);
void parseRuleViolationCancel(ProtocolGame& protocol, InputMessage& message);
void parseOpenOwnPrivateChannel(ProtocolGame& protocol, InputMessage& message);
void parseCloseChannel(ProtocolGame& protocol, InputMessage& message);
void parseSupplyTracker(ProtocolGame& protocol, InputMessage& message);
void parseTutorialHint(ProtocolGame& protocol, InputMessage& message);
void parseDailyRewardCollectionState(ProtocolGame& protocol, InputMessage& message);
void parseStoreError(ProtocolGame& protocol, InputMessage& message);
void parsePreyFreeRerolls(ProtocolGame& protocol, InputMessage& message);
void parsePreyTimeLeft(ProtocolGame& protocol, InputMessage& message);
void parsePreyRerollPrice(ProtocolGame& protocol, InputMessage& message);
void parseStoreOfferDescription(ProtocolGame& protocol, InputMessage& message);
void parseCloseImbuementWindow(ProtocolGame& protocol, InputMessage& message);
void parseWorldTime(ProtocolGame& protocol, InputMessage& message);

}
