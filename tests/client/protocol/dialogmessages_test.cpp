// The modal dialog, the Exiva options and the blessing dialog: their
// fields as the scripts get them, the button bytes at 970 and 971, the
// same dialogs over every profile, and a dialog cut short.

#include "windowmessagetest.h"

#include <string>
#include <vector>

namespace {

using Writer = ServerMessageWriter;

// Writes dialog messages for one profile at a time and compares the bytes read and the callback
// text with values worked out by hand. dialogCases holds the edge values and serves two tests,
// once whole and once cut short, while the third test builds its own rows over all the profiles.
// The sizes count a message's fields without its opcode, so changing a string or a list means
// working out its size anew.
class DialogMessagesTest : public WindowMessageTest
{};

// The two button bytes differ so that a swap shows in the text. Strings carry a two-byte length:
// the title takes 2 + 5 = 7, and the buttons 1 + 6 + 5 = 12 with their count byte.
Writer::ModalDialog questDialog(uint8_t priority)
{
    return {.id = 7,
        .title = "Quest",
        .message = "Accept?",
        .buttons = {{1, "Yes"}, {2, "No"}},
        .choices = {{5, "Left"}},
        .firstByte = 1,
        .secondByte = 2,
        .priority = priority};
}
// The id, title, message, two buttons, one choice and the three bytes.
constexpr size_t kQuestDialogSize = 4 + 7 + 9 + 12 + 8 + 3;

std::string questShown(const char* buttonBytes, const char* priority)
{
    return std::string(R"(onModalDialog(7, "Quest", "Accept?", {{1, "Yes"}, {2, "No"}}, )") + buttonBytes + R"(, {{5, "Left"}}, )" +
        priority + ")";
}

const std::string kNoBlessings = "onUpdateBlessDialog({aol=0, blesses={}, equipPveLoss=0, equipPvpLoss=0, logs={}, premium=0, "
                                 "promotion=0, pveExpLoss=0, pvpMaxXpLoss=0, pvpMinXpLoss=0, skull=0, totalBless=0})";

std::vector<WindowMessageCase> dialogCases()
{
    // Copied into the lambda that uses it, which runs after this function has returned.
    const std::array<std::vector<std::string>, 4> noNames{};
    // The dialog's callback gets 1, 2 at 970 and 2, 1 from 971 for the same bytes sent. Priority 0
    // comes out as false, 1 and 2 as true.
    return {
        {"0xFA at 970: the button bytes as they come", profileAt(970), [](Writer& w) { w.modalDialog(questDialog(1)); }, kQuestDialogSize,
            {questShown("1, 2", "true")}},
        {"0xFA at 971: the button bytes the other way", profileAt(971), [](Writer& w) { w.modalDialog(questDialog(1)); }, kQuestDialogSize,
            {questShown("2, 1", "true")}},
        {"0xFA at 1098, priority 0", profileAt(1098), [](Writer& w) { w.modalDialog(questDialog(0)); }, kQuestDialogSize,
            {questShown("2, 1", "false")}},
        {"0xFA, priority 2 is true", profileAt(1098), [](Writer& w) { w.modalDialog(questDialog(2)); }, kQuestDialogSize,
            {questShown("2, 1", "true")}},
        {"0xFA without buttons and choices", profileAt(1098), [](Writer& w) { w.modalDialog({.id = 1, .firstByte = 3, .secondByte = 4}); },
            4 + 2 + 2 + 1 + 1 + 3, {R"(onModalDialog(1, "", "", {}, 4, 3, {}, false))"}},
        {"0xCA: flags 0, 1, 2, 0, 0, 255", profileAt(1098),
            [](Writer& w) {
                // Flags other than 0 become true, 2 and 255 included. A list is a two-byte count
                // and its strings, so Bo and Cy take 2 + 4 + 4 = 10 bytes and an empty list 2.
                w.exivaOptions({0, 1, 2, 0, 0, 255}, {{{"Ann"}, {}, {"Bo", "Cy"}, {}}});
            },
            6 + 7 + 2 + 10 + 2, {R"(onReceiveExivaOptions(false, true, true, false, false, true, {"Ann"}, {}, {"Bo", "Cy"}, {}))"}},
        {"0xCA with every list empty", profileAt(1098), [=](Writer& w) { w.exivaOptions({}, noNames); }, 6 + 8,
            {"onReceiveExivaOptions(false, false, false, false, false, false, {}, {}, {}, {})"}},
        {"0x9B without blessings and logs: the nine bytes still there", profileAt(1098), [](Writer& w) { w.blessDialog({}); }, 1 + 9 + 1,
            {kNoBlessings}},
        {"0x9B: the log's time as a signed number", profileAt(1098),
            [](Writer& w) {
                // The nine bytes run from premium=1 to aol=9 on the wire, while the text sorts its
                // keys by name. 4294967295 has all 32 bits set and so becomes -1. A log is four
                // bytes of time, one of colour and its text: 11 for Lost, 10 for Got.
                w.blessDialog({.blessings = {{.bit = 1, .held = 2, .store = 1}, {.bit = 4096}},
                    .bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9},
                    .logs = {{.time = 4294967295, .colour = 3, .text = "Lost"}, {.time = 1700000000, .text = "Got"}}});
            },
            1 + 8 + 9 + 1 + 11 + 10,
            {"onUpdateBlessDialog({aol=9, blesses={{blessBitwise=1, playerBlessCount=2, store=1}, {blessBitwise=4096, "
             "playerBlessCount=0, store=0}}, equipPveLoss=7, equipPvpLoss=6, logs={{colorMessage=3, historyMessage=\"Lost\", "
             "timestamp=-1}, {colorMessage=0, historyMessage=\"Got\", timestamp=1700000000}}, premium=1, promotion=2, pveExpLoss=5, "
             "pvpMaxXpLoss=4, pvpMinXpLoss=3, skull=8, totalBless=2})"}},
    };
}

TEST_F(DialogMessagesTest, eachDialogReadsItsFieldsAndRaisesItsCallback)
{
    expectRowsRead(dialogCases());
}

TEST_F(DialogMessagesTest, aDialogCutShortRaisesNothing)
{
    expectRowsCutShortRaiseNothing(dialogCases());
}

TEST_F(DialogMessagesTest, everyProfileReadsTheSameDialogs)
{
    std::vector<WindowMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        const std::string name(profile.name);
        rows.push_back({name + ": 0xFA", profile, [](Writer& w) { w.modalDialog(questDialog(1)); }, kQuestDialogSize,
            {questShown(profile.clientVersion >= 971 ? "2, 1" : "1, 2", "true")}});
        rows.push_back({name + ": 0xCA", profile,
            [](Writer& w) {
                // Filling the first flag and the last list makes a shifted read visible: three
                // empty lists take 6 bytes and the one with Eve takes 7.
                w.exivaOptions({1}, {{{}, {}, {}, {"Eve"}}});
            },
            6 + 6 + 7, {R"(onReceiveExivaOptions(true, false, false, false, false, false, {}, {}, {}, {"Eve"}))"}});
        rows.push_back({name + ": 0x9B", profile, [](Writer& w) { w.blessDialog({}); }, 11, {kNoBlessings}});
    }
    expectRowsRead(rows);
}

} // namespace
