/*
 * Plays the server side of a WebSocket connection with its own frame code. serve() reads the
 * upgrade request, checks it, answers as the script says, and then exchangeFrames() reads and
 * records frames until the client closes or the server stops. What a test asks about is kept under
 * m_mutex, with m_changed announcing new requests, frames and the end. Departures from the
 * protocol are collected as problems and do not stop the exchange.
 */
#include "loopbackwebsocketserver.h"

#include <openssl/evp.h>

#include <fmt/format.h>

namespace {

constexpr size_t kMaxUpgradeHead = 16 * 1024;
constexpr auto kUpgradeTimeout = std::chrono::seconds(5);
constexpr auto kFrameWait = std::chrono::milliseconds(20);

std::string base64(const unsigned char* bytes, size_t size)
{
    // Four characters for every three bytes begun: a 20-byte digest gives 4 * 7 = 28.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string text(4 * ((size + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, static_cast<int>(size));
    text.resize(static_cast<size_t>(written));
    return text;
}

// The value of the key header of an upgrade request, exactly as written.
std::string requestKey(std::string_view request)
{
    // The leading line break ties the name to the start of a line. The match is exact, so another
    // spelling of the header gives an empty key.
    constexpr std::string_view name = "\r\nSec-WebSocket-Key: ";
    const size_t at = request.find(name);
    if (at == std::string_view::npos)
        return {};
    const size_t start = at + name.size();
    return std::string(request.substr(start, request.find("\r\n", start) - start));
}

}

namespace PeerFrameCodec {

std::string encode(uint8_t firstByte, std::string_view payload, std::optional<std::array<uint8_t, 4>> key)
{
    std::string frame(1, static_cast<char>(firstByte));
    const uint8_t maskBit = key ? 0x80 : 0;
    // Lengths up to 125 fit in the second byte itself; 126 and 127 there announce a length of two
    // or eight bytes, highest byte first. A payload of 300 is written as 126, 1, 44.
    if (payload.size() < 126) {
        frame += static_cast<char>(maskBit | payload.size());
    } else if (payload.size() < 65536) {
        frame += static_cast<char>(maskBit | 126);
        frame += static_cast<char>(payload.size() / 256);
        frame += static_cast<char>(payload.size() % 256);
    } else {
        frame += static_cast<char>(maskBit | 127);
        // Shifts from the highest byte down, so 65536 becomes 0 0 0 0 0 1 0 0.
        for (int byte = 7; byte >= 0; --byte)
            frame += static_cast<char>((static_cast<uint64_t>(payload.size()) >> (8 * byte)) & 0xFF);
    }
    std::string body(payload);
    if (key) {
        frame.append(reinterpret_cast<const char*>(key->data()), 4);
        // The four key bytes repeat over the payload. XOR undoes itself, so take() unmasks with
        // the same step.
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(body[i] ^ (*key)[i % 4]);
    }
    return frame + body;
}

// Takes one frame off the front of the buffer. Until a frame is there whole it returns nothing and
// leaves the buffer as it was, so the caller can append more bytes and try again.
std::optional<PeerFrame> take(std::string& bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const auto byteAt = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    size_t at = 2;
    uint64_t length = byteAt(1) & 0x7F;
    if (length == 126 || length == 127) {
        const size_t count = length == 126 ? 2 : 8;
        if (bytes.size() < at + count)
            return std::nullopt;
        length = 0;
        // Highest byte first: the bytes 1 and 44 give 1 * 256 + 44 = 300.
        for (size_t i = 0; i < count; ++i)
            length = length * 256 + byteAt(at + i);
        at += count;
    }
    const bool masked = byteAt(1) & 0x80;
    const size_t keyAt = at;
    if (masked)
        at += 4;
    // The first test keeps the subtraction from wrapping below zero, and subtracting instead of
    // adding keeps a huge announced length from overflowing.
    if (bytes.size() < at || bytes.size() - at < length)
        return std::nullopt;
    // The last field keeps the raw header, key included; the payload is still masked here.
    PeerFrame frame{byteAt(0), masked, bytes.substr(at, length), bytes.substr(0, at)};
    if (masked) {
        for (size_t i = 0; i < frame.payload.size(); ++i)
            frame.payload[i] = static_cast<char>(frame.payload[i] ^ bytes[keyAt + i % 4]);
    }
    // Bytes after the frame stay, since several frames can arrive together.
    bytes.erase(0, at + length);
    return frame;
}

std::string acceptFor(std::string_view key)
{
    // The fixed text comes from the WebSocket standard: the accept value is the Base64 of the
    // SHA-1 of the key followed by it.
    const std::string text = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
    return base64(digest, size);
}

}

LoopbackWebsocketServer::LoopbackWebsocketServer(Script script, const TlsIdentity* identity)
    : m_script(std::move(script)), m_service([this](ServerChannel& channel) { serve(channel); }, identity)
{}

LoopbackWebsocketServer::~LoopbackWebsocketServer()
{
    {
        // Has to come before the service stops: pause() and exchangeFrames() watch this flag, and
        // their threads are joined when the service is destroyed.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_service.stop();
}

std::string LoopbackWebsocketServer::request() const
{
    std::lock_guard lock(m_mutex);
    return m_request;
}

std::vector<std::string> LoopbackWebsocketServer::problems() const
{
    std::lock_guard lock(m_mutex);
    return m_problems;
}

std::vector<PeerFrame> LoopbackWebsocketServer::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

bool LoopbackWebsocketServer::waitForFrames(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

bool LoopbackWebsocketServer::waitForClientEnd(bool* closeNotify, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    const bool ended = m_changed.wait_for(lock, timeout, [&] { return m_clientEnded; });
    // Written after a time-out too, with what is known by then.
    if (closeNotify)
        *closeNotify = m_sawCloseNotify;
    return ended;
}

bool LoopbackWebsocketServer::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, duration, [&] { return m_stopping; });
}

void LoopbackWebsocketServer::problem(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_problems.push_back(std::move(text));
}

// Rebuilds the request expected from the client's own request line, host and key, and compares the
// whole text. A header that is added, missing or out of order therefore shows up as a problem. The
// key is returned even when a check failed, so that serve() can still answer.
std::string LoopbackWebsocketServer::checkRequest(const std::string& request)
{
    // Exactly these lines, in this order, and no other.
    const std::string key = requestKey(request);
    const size_t hostAt = request.find("\r\nHost: ");
    const std::string requestLine = request.substr(0, request.find("\r\n"));
    if (!requestLine.starts_with("GET /") || !requestLine.ends_with(" HTTP/1.1"))
        problem("request line: " + requestLine);
    // Skipping the two characters of the line break leaves the whole line, "Host: " included,
    // without its end.
    const std::string host = hostAt == std::string::npos ? "" : request.substr(hostAt + 2, request.find("\r\n", hostAt + 2) - hostAt - 2);
    const std::string expected = requestLine + "\r\n" + host +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (host.empty() || request != expected)
        problem("the upgrade request is not the expected one");
    unsigned char decoded[64];
    // 16 bytes make 24 characters. EVP_DecodeBlock counts the padding as bytes too, so it returns
    // 18 here and not 16, and -1 for text that is not Base64.
    if (key.size() != 24 || EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(key.data()), 24) != 18)
        problem("the key is not 16 bytes in Base64: " + key);
    return key;
}

void LoopbackWebsocketServer::serve(ServerChannel& channel)
{
    const std::string request = channel.receiveUntil("\r\n\r\n", kMaxUpgradeHead, kUpgradeTimeout);
    {
        // Stored before it is checked, so that a test can also look at a request that is
        // incomplete or wrong.
        std::lock_guard lock(m_mutex);
        m_request = request;
    }
    m_changed.notify_all();
    const std::string key = checkRequest(request);
    if (m_script.silent) {
        channel.waitForClientClose();
    } else {
        std::string head = fmt::format("HTTP/1.1 {} Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n", m_script.status);
        // A script that wants neither the right value nor a missing header gets a well-formed
        // value computed from a different key.
        if (m_script.accept != Accept::Missing)
            head += "Sec-WebSocket-Accept: " + PeerFrameCodec::acceptFor(m_script.accept == Accept::Right ? key : key + "x") + "\r\n";
        // The extra bytes go out in the same send as the head, so the client may read frames
        // together with the end of the upgrade response.
        channel.send(head + "\r\n" + m_script.withHead);
        for (const Script::Piece& piece : m_script.pieces) {
            // Only the script is cut short; the frames and the end of the connection are still
            // handled below.
            if (!pause(piece.pauseBefore) || !channel.send(piece.bytes))
                break;
        }
        exchangeFrames(channel);
    }
    {
        std::lock_guard lock(m_mutex);
        // Also set when exchangeFrames() returned because the server is stopping.
        m_clientEnded = true;
        m_sawCloseNotify = channel.sawCloseNotify();
    }
    m_changed.notify_all();
}

void LoopbackWebsocketServer::exchangeFrames(ServerChannel& channel)
{
    std::string received;
    bool closed = false;
    bool answeredClose = false;
    while (!closed) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        // The short wait brings the loop back to the stop flag when the client is quiet. Bytes
        // that came with the close are still parsed below before the loop ends.
        const std::string bytes = channel.receive(64 * 1024, kFrameWait, &closed);
        received += bytes;
        while (std::optional<PeerFrame> frame = PeerFrameCodec::take(received)) {
            if (!frame->masked)
                problem("an unmasked frame from the client");
            const uint8_t opcode = frame->firstByte & 0x0F;
            // Only the first close frame is answered, with an empty one. Reading goes on
            // afterwards until the client closes, so later frames are still recorded, but no
            // longer echoed.
            if (opcode == 8 && !answeredClose) {
                channel.send(PeerFrameCodec::encode(0x88, {}));
                channel.close();
                answeredClose = true;
            } else if (opcode <= 2 && m_script.echo && !answeredClose) {
                // Opcodes 0 to 2 are continuation, text and binary. Reusing the first byte keeps
                // the final-fragment bit, so a fragmented message comes back in the same
                // fragments, unmasked as a server must send them.
                channel.send(PeerFrameCodec::encode(frame->firstByte, frame->payload));
            }
            {
                std::lock_guard lock(m_mutex);
                // Moved only now, because the answers above still read the frame; a test woken by
                // waitForFrames() thus finds the reply already handed to the channel.
                m_frames.push_back(std::move(*frame));
            }
            m_changed.notify_all();
        }
    }
}
