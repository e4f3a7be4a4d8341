#pragma once

// The server messages that open the scripts' dialogs: a modal dialog, the
// Exiva options and the blessings. Layouts after the opcode:
//
//   0xFA modal dialog    uint32 id, string title, string message, the
//                        buttons and the choices (each a uint8 count of
//                        string text and uint8 id), uint8 button byte 1,
//                        uint8 button byte 2, uint8 priority
//   0xCA Exiva options   six uint8 flags, then four lists, each a uint16
//                        count of strings
//   0x9B bless dialog    uint8 count of (uint16 bit, uint8 count held,
//                        uint8 store); nine bytes (premium, promotion, the
//                        PvP minimum and maximum, PvE, equipment PvP and
//                        PvE losses, skull, amulet); a uint8 count of
//                        (uint32 time, uint8 colour, string text)
//
// Each raises its g_game callback once the whole message is read; a byte
// read as a flag is true when it is not 0.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace DialogMessages {

void registerIn(OpcodeTable& table);

// g_game.onModalDialog(id, title, message, buttons, fifth, sixth, choices,
// priority), the buttons and choices as {{id, text}, ...}; from client
// version 971 the fifth is button byte 2 and the sixth byte 1, before it
// the other way round.
void parseModalDialog(ProtocolGame& protocol, InputMessage& message);
// g_game.onReceiveExivaOptions(six flags, four lists of names).
void parseExivaOptions(ProtocolGame& protocol, InputMessage& message);
// g_game.onUpdateBlessDialog(BlessDialogData).
void parseBlessDialog(ProtocolGame& protocol, InputMessage& message);

}
