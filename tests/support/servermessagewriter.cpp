#include "servermessagewriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr uint16_t kChallengeExtraByteVersion = 1405;
constexpr uint16_t kNewFramingVersion = 1405;

enum ServerOpcode : uint8_t {
    EnterGameMessage = 0x0F,
    LoginAnswerMessage = 0x17,
    Challenge = 0x1F,
};

void appendServerField(std::string& buffer, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        buffer += static_cast<char>(value >> (8 * i) & 0xFF);
}

}

ServerMessageWriter& ServerMessageWriter::u8(uint8_t value)
{
    appendServerField(m_buffer, value, 1);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::u16(uint16_t value)
{
    appendServerField(m_buffer, value, 2);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::u32(uint32_t value)
{
    appendServerField(m_buffer, value, 4);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::u64(uint64_t value)
{
    appendServerField(m_buffer, value, 8);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::string(std::string_view text)
{
    u16(static_cast<uint16_t>(text.size()));
    return raw(text);
}

ServerMessageWriter& ServerMessageWriter::raw(std::string_view bytes)
{
    m_buffer += bytes;
    return *this;
}

ServerMessageWriter& ServerMessageWriter::decimal(double value, uint8_t precision)
{
    constexpr int64_t kBias = 0x7FFFFFFF;
    const auto scaled = static_cast<int64_t>(std::llround(value * std::pow(10.0, precision)));
    return u8(precision).u32(static_cast<uint32_t>(scaled + kBias));
}

ServerMessageWriter& ServerMessageWriter::loginAnswer(const LoginAnswer& answer)
{
    u8(LoginAnswerMessage).u32(answer.playerId).u16(answer.serverBeat);
    if (m_profile.has(Zmb::GameNewSpeedLaw))
        decimal(answer.speedA, 2).decimal(answer.speedB, 2).decimal(answer.speedC, 2);
    if (!m_profile.has(Zmb::GameNoBugReportFlag))
        u8(answer.canReportBugs ? 1 : 0);
    if (m_profile.clientVersion >= 1054)
        u8(0);
    if (m_profile.clientVersion >= 1058)
        u8(0);
    if (m_profile.has(Zmb::GameIngameStore))
        string(answer.storeText).u16(answer.storeNumber);
    if (m_profile.clientVersion >= 1281) {
        u8(answer.exivaOptions ? 1 : 0);
        if (m_profile.has(Zmb::GameExtraSessionFields))
            u8(0);
    }
    return *this;
}

ServerMessageWriter& ServerMessageWriter::enterGame()
{
    return u8(EnterGameMessage);
}

ServerMessageWriter& ServerMessageWriter::challenge(uint32_t timestamp, uint8_t random)
{
    u8(Challenge).u32(timestamp).u8(random);
    if (m_profile.clientVersion >= kChallengeExtraByteVersion)
        u8(0);
    return *this;
}

ServerMessageWriter& ServerMessageWriter::position(uint16_t x, uint16_t y, uint8_t z)
{
    return u16(x).u16(y).u8(z);
}

ServerMessageWriter& ServerMessageWriter::tileEnd(uint8_t emptyAfter)
{
    return u16(static_cast<uint16_t>(0xFF00 + emptyAfter));
}

ServerMessageWriter& ServerMessageWriter::emptyTiles(int count)
{
    constexpr int kMostPerMarker = 256;
    while (count > 0) {
        const int covered = std::min(count, kMostPerMarker);
        tileEnd(static_cast<uint8_t>(covered - 1));
        count -= covered;
    }
    return *this;
}

std::string ServerMessageWriter::take()
{
    return std::exchange(m_buffer, {});
}

std::string ServerMessageWriter::takeFirstMessage(std::optional<uint16_t> sizeWord)
{
    std::string content = take();
    if (m_profile.clientVersion >= kNewFramingVersion || !m_profile.has(Zmb::GameMessageSizeCheck))
        return content;
    std::string word;
    appendServerField(word, sizeWord.value_or(static_cast<uint16_t>(content.size())), 2);
    return word + content;
}
