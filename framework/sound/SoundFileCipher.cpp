/*
 * Derives each sound file's password from its name stem and a build secret, then hands the bytes
 * and that password to EncryptionProvider, the two methods differing only in the direction they
 * call.
 */
#include "framework/sound/SoundFileCipher.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "VantorelSettings.h"
#include "framework/crypto/EncryptionProvider.h"

namespace wembric {

namespace {

// Keeps sound passwords apart from any other use of the same secret.
constexpr std::string_view Context = "wembric-sound-file:";

std::string NameStem(std::string_view name) {
    // Only the last extension is removed: "a.b.ogg" gives "a.b".
    return std::filesystem::path(name).stem().string();
}

}  // namespace

SoundFileCipher::Bytes SoundFileCipher::Password(std::string_view name) {
    std::string message(Context);
    message += NameStem(name);
    const char* secret = vantorel::settings::SoundPasswordSecret;
    std::array<uint8_t, 32> digest{};
    std::size_t length = 0;
    // On success length holds the digest size, 32 bytes for SHA-256, so the password is 64
    // characters long.
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, secret, std::strlen(secret),
                  reinterpret_cast<const uint8_t*>(message.data()), message.size(), digest.data(),
                  digest.size(), &length) == nullptr) {
        throw std::runtime_error("Could not derive the sound file password.");
    }
    static constexpr char Hex[] = "0123456789abcdef";
    Bytes password;
    password.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // High nibble first: a digest byte 0xA3 becomes the characters 'a' then '3'.
        password.push_back(static_cast<uint8_t>(Hex[digest[i] >> 4]));
        password.push_back(static_cast<uint8_t>(Hex[digest[i] & 0x0F]));
    }
    return password;
}

SoundFileCipher::Bytes SoundFileCipher::Encrypt(std::span<const uint8_t> plain, std::string_view name) {
    return EncryptionProvider::Encrypt(plain, Password(name));
}

SoundFileCipher::Bytes SoundFileCipher::Decrypt(std::span<const uint8_t> container, std::string_view name) {
    return EncryptionProvider::Decrypt(container, Password(name));
}

}  // namespace wembric
