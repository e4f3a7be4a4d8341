#pragma once

// The daily-reward window's messages: the reward wall, the daily rewards on
// offer and the reward history. Each reads its whole message, then raises
// one g_game callback with what it read; nothing else changes. Layouts
// after the opcode:
//
//   0xE2 reward wall     uint8 a, uint32 b, uint8 c, uint8 d; when d is not
//                        0 string message and a flag byte, followed when not
//                        0 by uint16 x; when d is 0 uint8 w, uint32 y,
//                        uint16 x; then uint16 z. What a form lacks is 0 or
//                        "".
//                        onOpenRewardWall(a, b, c, d, message, x, y, z, w)
//   0xE4 daily rewards   uint8 days; per day the free reward, then the
//                        premium one; uint8 count of bonuses {string name,
//                        uint8 id}; uint8 the most dragons to unlock.
//                        A day's reward: uint8 redeem mode; mode 1 has uint8
//                        items to select and a uint8 count of {uint16 item
//                        id, string name, uint32 weight}; mode 2 a uint8
//                        count of bundle items, each a uint8 type and its
//                        fields: type 1 uint16 item id, string name, uint8
//                        count; type 2 uint8 count ("Prey Wildcards"); type
//                        3 uint16 item id ("XP Boost"); any other nothing,
//                        which gives item id 0, "" and count 0. Other modes
//                        carry nothing more.
//                        onDailyReward(rewards)
//   0xE5 reward history  uint8 count of {uint32, uint8 flag, string text,
//                        uint16}, each an array with the flag a boolean.
//                        onRewardHistory(history)

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace RewardMessages {

void registerIn(OpcodeTable& table);

void parseOpenRewardWall(ProtocolGame& protocol, InputMessage& message);
void parseDailyReward(ProtocolGame& protocol, InputMessage& message);
void parseRewardHistory(ProtocolGame& protocol, InputMessage& message);

}
