/*
 * Converts between recorded packets and their text lines. parse cuts the text into lines, takes
 * the items of each through an ItemReader, decodes the hex and appends the packet to the queue of
 * its direction, so file order is kept and times are not sorted. formatLine writes one packet in
 * the form parse reads back.
 */
#include "packetrecord.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <charconv>

namespace {

bool isBlank(char c)
{
    // Carriage return counts as blank, so lines ending in CR LF parse like those ending in LF.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Negative marks a character that is no hex digit; decodeHex relies on it to tell that from
    // the digit 0.
    return -1;
}

// Reads the items of one line one after the other, as a text stream's
// formatted extraction does: each after any white space.
class ItemReader
{
public:
    explicit ItemReader(std::string_view text) : m_text(text) {}

    bool atEnd()
    {
        skipBlanks();
        return m_at == m_text.size();
    }

    // The next run of non-blank characters; empty at the end.
    std::string_view word()
    {
        skipBlanks();
        const size_t start = m_at;
        while (m_at < m_text.size() && !isBlank(m_text[m_at]))
            ++m_at;
        return m_text.substr(start, m_at - start);
    }

    // A signed decimal number; false when none starts here or it overflows.
    bool number(int64_t& value)
    {
        skipBlanks();
        const char* first = m_text.data() + m_at;
        const char* last = m_text.data() + m_text.size();
        // from_chars takes no leading plus sign, which a stream does.
        if (first != last && *first == '+' && first + 1 != last && *(first + 1) != '-')
            ++first;
        // Stops at the first character that is no digit: "12ab" gives 12 and leaves "ab" as the
        // next item. On failure the position stays at the start of the item.
        const auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc())
            return false;
        m_at = static_cast<size_t>(end - m_text.data());
        return true;
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
    }

    std::string_view m_text;
    size_t m_at = 0;
};

}

namespace PacketRecordText {

std::string formatLine(char direction, int64_t time, std::span<const uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line = fmt::format("{} {} ", direction, time);
    line.reserve(line.size() + bytes.size() * 2 + 1);
    for (const uint8_t byte : bytes) {
        // High half first: 63 is written as "3f".
        line += kDigits[byte >> 4];
        line += kDigits[byte & 0x0F];
    }
    line += '\n';
    return line;
}

std::vector<uint8_t> decodeHex(std::string_view hex)
{
    std::vector<uint8_t> bytes;
    bytes.reserve((hex.size() + 1) / 2);
    for (size_t at = 0; at < hex.size(); at += 2) {
        // "4g" gives 4, "g4" gives 0, and "414" gives 65 and then 4. Bad digits never change the
        // number of bytes, which stays half the text length, rounded up.
        const int high = hexValue(hex[at]);
        if (high < 0) {
            bytes.push_back(0);
            continue;
        }
        const int low = at + 1 < hex.size() ? hexValue(hex[at + 1]) : -1;
        bytes.push_back(static_cast<uint8_t>(low < 0 ? high : high * 16 + low));
    }
    return bytes;
}

PacketRecord parse(std::string_view text)
{
    PacketRecord record;
    int line = 0;
    for (size_t start = 0; start < text.size();) {
        // A last line without a line feed ends at the text's size; start then lies past it and the
        // loop ends.
        const size_t end = std::min(text.find('\n', start), text.size());
        ++line;
        ItemReader reader(text.substr(start, end - start));
        // Moved on before any of the checks below, so that a skipped line is not read again.
        start = end + 1;
        if (reader.atEnd())
            continue;
        const std::string_view direction = reader.word();
        int64_t time = 0;
        if (!reader.number(time))
            break;
        // An empty message has no hex text: the line ends after its time.
        const std::string_view hex = reader.word();
        if (!reader.atEnd()) {
            g_logger.error("Skipping record line {}: more than a direction, a time and the bytes", line);
            continue;
        }
        // Checked on the text length, before anything is decoded: 131056 digits make 65528 bytes
        // and pass, one more digit makes 65529 and is dropped.
        if ((hex.size() + 1) / 2 > kMaxPacketSize) {
            g_logger.error("Skipping record line {}: a message of {} bytes exceeds the {} a message holds", line, (hex.size() + 1) / 2,
                kMaxPacketSize);
            continue;
        }
        // An unknown direction finds no queue and is dropped without a log entry, but only here,
        // so the checks above apply to such lines too.
        std::deque<RecordedPacket>* queue = direction == "<" ? &record.received : direction == ">" ? &record.sent : nullptr;
        if (queue)
            queue->push_back({time, std::make_shared<std::vector<uint8_t>>(decodeHex(hex))});
    }
    return record;
}

}
