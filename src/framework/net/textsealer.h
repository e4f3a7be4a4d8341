#pragma once

// Seals short texts so that only this installation can open them, and so
// that any change to a sealed text is noticed: AES-256-GCM under a random
// key kept in its own file inside the user's write directory, readable by
// the user only. A sealed text is Base64 of
//   version (1 byte) | nonce (12) | ciphertext | tag (16),
// and the version byte together with a 16-byte context is authenticated
// with it, so a text sealed under one context opens under no other.
//
// Without a write directory, or with a key file that cannot be used, the
// key lives for this run only (a logged error says so): what is sealed then
// cannot be opened after a restart, as if sealed on another machine.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class TextSealer
{
public:
    using Context = std::span<const uint8_t, 16>;

    static constexpr std::string_view kKeyFileName = "sealing.key";

    TextSealer();
    ~TextSealer();
    TextSealer(const TextSealer&) = delete;
    TextSealer& operator=(const TextSealer&) = delete;

    // Where the key file is kept; empty (the default) means the write
    // directory of the resource manager.
    void setKeyDirectory(std::filesystem::path directory);

    std::string seal(std::string_view text, Context context);
    // The empty text for anything that fails its check: another key, another
    // context, a changed byte, or no sealed text at all.
    std::string open(std::string_view sealed, Context context);

private:
    using Key = std::array<uint8_t, 32>;

    const Key& key();
    std::filesystem::path keyDirectory() const;
    void loadKey(const std::filesystem::path& directory);
    // Throws stdext::exception when the file cannot be read or written;
    // nothing when it holds no key of ours.
    static std::optional<Key> readOrCreateKey(const std::filesystem::path& path);
    void useKeyForThisRunOnly();
    static std::optional<Key> parseKeyFile(std::string_view contents);
    static std::string keyFileContents(const Key& key);

    std::filesystem::path m_keyDirectory;
    std::optional<Key> m_key;
    // The directory m_key came from; the key is looked up again when it changes.
    std::optional<std::filesystem::path> m_keyOrigin;
};
