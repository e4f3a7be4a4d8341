#include "textsealer.h"

#include "privatefile.h"

#include <framework/core/base64.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr uint8_t kSealVersion = 1;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr std::string_view kKeyFileMagic = "ZBSK";
constexpr uint8_t kKeyFileVersion = 1;

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

void fillRandom(std::span<uint8_t> bytes)
{
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw stdext::exception("the system's random source failed");
}

// The version byte and the context, authenticated but not enciphered.
std::array<uint8_t, 17> associatedData(TextSealer::Context context)
{
    std::array<uint8_t, 17> data{kSealVersion};
    std::copy(context.begin(), context.end(), data.begin() + 1);
    return data;
}

}

TextSealer::TextSealer() = default;

TextSealer::~TextSealer()
{
    if (m_key)
        OPENSSL_cleanse(m_key->data(), m_key->size());
}

void TextSealer::setKeyDirectory(std::filesystem::path directory)
{
    m_keyDirectory = std::move(directory);
}

std::filesystem::path TextSealer::keyDirectory() const
{
    return m_keyDirectory.empty() ? std::filesystem::path(g_resources.getWriteDir()) : m_keyDirectory;
}

const TextSealer::Key& TextSealer::key()
{
    const std::filesystem::path directory = keyDirectory();
    if (!m_key || m_keyOrigin != directory) {
        loadKey(directory);
        m_keyOrigin = directory;
    }
    return *m_key;
}

void TextSealer::loadKey(const std::filesystem::path& directory)
{
    if (directory.empty()) {
        g_logger.error("No write directory to keep the sealing key in: texts sealed now cannot be opened after a restart");
        useKeyForThisRunOnly();
        return;
    }
    const std::filesystem::path path = directory / kKeyFileName;
    try {
        m_key = readOrCreateKey(path);
        if (m_key)
            return;
        g_logger.error("The sealing key file '{}' is damaged: texts sealed now cannot be opened after a restart", path.string());
    } catch (const stdext::exception& e) {
        g_logger.error("Unable to use the sealing key file: {}; texts sealed now cannot be opened after a restart", e.what());
    }
    useKeyForThisRunOnly();
}

std::optional<TextSealer::Key> TextSealer::readOrCreateKey(const std::filesystem::path& path)
{
    std::optional<std::string> contents = PrivateFile::read(path);
    if (!contents) {
        Key fresh;
        fillRandom(fresh);
        std::string written = keyFileContents(fresh);
        OPENSSL_cleanse(fresh.data(), fresh.size());
        // Another process may have made its key in the meantime; its key wins.
        contents = PrivateFile::create(path, written) ? std::move(written) : PrivateFile::read(path);
    }
    if (!contents)
        return std::nullopt;
    std::optional<Key> key = parseKeyFile(*contents);
    OPENSSL_cleanse(contents->data(), contents->size());
    return key;
}

void TextSealer::useKeyForThisRunOnly()
{
    Key key;
    fillRandom(key);
    m_key = key;
    OPENSSL_cleanse(key.data(), key.size());
}

std::optional<TextSealer::Key> TextSealer::parseKeyFile(std::string_view contents)
{
    Key key;
    if (contents.size() != kKeyFileMagic.size() + 1 + key.size() || !contents.starts_with(kKeyFileMagic) ||
        static_cast<uint8_t>(contents[kKeyFileMagic.size()]) != kKeyFileVersion)
        return std::nullopt;
    const std::string_view bytes = contents.substr(kKeyFileMagic.size() + 1);
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

std::string TextSealer::keyFileContents(const Key& key)
{
    std::string contents(kKeyFileMagic);
    contents += static_cast<char>(kKeyFileVersion);
    contents.append(reinterpret_cast<const char*>(key.data()), key.size());
    return contents;
}

std::string TextSealer::seal(std::string_view text, Context context)
{
    const Key& sealingKey = key();
    std::string block(1 + kNonceSize + text.size() + kTagSize, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(block.data());
    bytes[0] = kSealVersion;
    unsigned char* nonce = bytes + 1;
    unsigned char* ciphertext = nonce + kNonceSize;
    fillRandom(std::span(nonce, kNonceSize));

    const auto aad = associatedData(context);
    const CipherContext cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool sealed = cipher && EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, sealingKey.data(), nonce) == 1 &&
        EVP_EncryptUpdate(cipher.get(), nullptr, &length, aad.data(), static_cast<int>(aad.size())) == 1 &&
        (text.empty() || EVP_EncryptUpdate(cipher.get(), ciphertext, &length, bytesOf(text), static_cast<int>(text.size())) == 1) &&
        EVP_EncryptFinal_ex(cipher.get(), ciphertext + text.size(), &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), ciphertext + text.size()) == 1;
    if (!sealed)
        throw stdext::exception("unable to seal a text: the cipher failed");
    return Base64::encode(block);
}

std::string TextSealer::open(std::string_view sealed, Context context)
{
    const std::optional<std::string> block = Base64::decode(sealed);
    if (!block || block->size() < 1 + kNonceSize + kTagSize || static_cast<uint8_t>(block->front()) != kSealVersion)
        return {};
    const Key& sealingKey = key();
    const auto* nonce = bytesOf(*block) + 1;
    const auto* ciphertext = nonce + kNonceSize;
    const size_t textSize = block->size() - 1 - kNonceSize - kTagSize;
    // The tag is only read, but OpenSSL takes it through a mutable pointer.
    std::array<unsigned char, kTagSize> tag;
    std::copy_n(ciphertext + textSize, kTagSize, tag.begin());

    std::string text(textSize, '\0');
    const auto aad = associatedData(context);
    const CipherContext cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool opened = cipher && EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, sealingKey.data(), nonce) == 1 &&
        EVP_DecryptUpdate(cipher.get(), nullptr, &length, aad.data(), static_cast<int>(aad.size())) == 1 &&
        (textSize == 0 ||
            EVP_DecryptUpdate(
                cipher.get(), reinterpret_cast<unsigned char*>(text.data()), &length, ciphertext, static_cast<int>(textSize)) == 1) &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(cipher.get(), reinterpret_cast<unsigned char*>(text.data()) + textSize, &length) == 1;
    if (!opened) {
        OPENSSL_cleanse(text.data(), text.size());
        return {};
    }
    return text;
}
