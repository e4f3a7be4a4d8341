#pragma once

// The client messages of the game protocol, byte for byte: each row speaks
// a profile, calls one sender of a protocol that keeps what it would frame
// and send, and compares that with the row's hex. The hex is written by
// hand from the message formats, so that a misreading of a format is not
// shared by the test. Every row also checks the errors the sender logged:
// none, or the one line a refusal names.

#include <client/protocol/protocolgame.h>
#include <framework/core/logger.h>
#include <framework/net/outputmessage.h>
#include <support/gameprofiles.h>
#include <support/logcapture.h>
#include <support/luafixture.h>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Keeps each message the senders hand over instead of framing it.
class SendCapturingProtocolGame : public ProtocolGame
{
public:
    std::vector<std::string> sent;

    void send(const OutputMessagePtr& message, bool /*raw*/) override { sent.emplace_back(message->getBuffer()); }
};

struct SentMessageCase
{
    const char* name;
    GameProfile profile;
    std::function<void(ProtocolGame&)> send;
    // The bytes as "96 01 02 00 68 69"; empty when nothing may be sent.
    std::string bytes;
    // A part of the one error line the sender must log; none when empty.
    std::string error = {};
};

class ClientMessageTest : public LuaFixture
{
public:
    // Bytes as "64 03 03", messages apart by " | ".
    static std::string hexOf(const std::vector<std::string>& messages)
    {
        std::vector<std::string> texts;
        for (const std::string& message : messages) {
            std::string text;
            for (const char byte : message)
                text += fmt::format("{}{:02X}", text.empty() ? "" : " ", static_cast<uint8_t>(byte));
            texts.push_back(std::move(text));
        }
        return fmt::format("{}", fmt::join(texts, " | "));
    }

    static const GameProfile& profile(std::string_view name) { return GameProfiles::named(name); }
    // The named profile at another client version, for the version bands.
    static GameProfile atClientVersion(std::string_view name, uint16_t clientVersion)
    {
        GameProfile profile = GameProfiles::named(name);
        profile.clientVersion = clientVersion;
        return profile;
    }

    // The byte given as hex, `count` times: "61 61 61".
    static std::string repeatedHex(std::string_view byte, size_t count)
    {
        std::vector<std::string_view> bytes(count, byte);
        return fmt::format("{}", fmt::join(bytes, " "));
    }

    static void expectRows(std::span<const SentMessageCase> rows)
    {
        for (const SentMessageCase& row : rows) {
            SCOPED_TRACE(fmt::format("{} ({})", row.name, row.profile.name));
            const ScopedGameProfile profile(row.profile);
            const auto protocol = std::make_shared<SendCapturingProtocolGame>();
            const LogCapture log;
            row.send(*protocol);
            EXPECT_EQ(hexOf(protocol->sent), row.bytes);
            expectErrors(log, row.error);
        }
    }

private:
    static void expectErrors(const LogCapture& log, const std::string& error)
    {
        std::vector<std::string> errors;
        for (const std::string& line : log.lines()) {
            if (line.starts_with("ERROR: "))
                errors.push_back(line);
        }
        if (error.empty()) {
            EXPECT_EQ(errors, std::vector<std::string>{});
            return;
        }
        ASSERT_EQ(errors.size(), 1U) << fmt::format("{}", fmt::join(errors, "\n"));
        EXPECT_NE(errors.front().find(error), std::string::npos) << errors.front();
    }
};
