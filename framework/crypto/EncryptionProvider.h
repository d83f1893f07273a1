// EncryptionProvider: turns bytes and a password into a self-contained encrypted container and back.
// Every encrypted file of the program (options, game data, themes, sounds) uses this container:
//   IV (16 random bytes) | salt (32 random bytes) | AES-256-CBC ciphertext (PKCS#7) | tag (32 bytes)
// The key is PBKDF2-HMAC-SHA-512 (password, salt, 1000 iterations, 32 bytes). The tag is
// HMAC-SHA-256 keyed with the salt over IV, salt and ciphertext: it detects damage, while a wrong
// password shows only in the padding check. Existing files depend on this layout; keep it as is.
// All operations are static, keep no state and may run on any thread at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Exceptions.h"

namespace wembric {

class EncryptionProvider {
public:
    using Bytes = std::vector<uint8_t>;

    // A container whose tag does not match or whose ciphertext does not decrypt.
    WEMBRIC_EXCEPTION(DecryptionFailedException, Exception);

    static constexpr std::size_t IvSize = 16;
    static constexpr std::size_t SaltSize = 32;
    static constexpr std::size_t TagSize = 32;
    static constexpr std::size_t KeySize = 32;
    static constexpr int Iterations = 1000;

    // Encrypts the plain bytes under the password into a new container (fresh IV and salt).
    static Bytes Encrypt(std::span<const uint8_t> plain, std::span<const uint8_t> password);
    // Checks the container's tag, then decrypts it. Throws std::invalid_argument for a container
    // under 32 bytes and DecryptionFailedException for a damaged one or a wrong password.
    static Bytes Decrypt(std::span<const uint8_t> container, std::span<const uint8_t> password);
    // Encrypt of the UTF-8 bytes of the text under the UTF-8 bytes of the password.
    static Bytes EncryptString(std::string_view text, std::string_view password);
    // Decrypt under the UTF-8 password; invalid UTF-8 in the result becomes U+FFFD.
    static std::string DecryptString(std::span<const uint8_t> container, std::string_view password);
};

}  // namespace wembric
