// SoundFileCipher: the encryption of the game's sound files. Each file is an EncryptionProvider
// container under a password derived from the file's name (without folder and extension) and the
// build's sound secret, so no sound password is stored anywhere. The sound loader and the data
// tool that encrypts sounds both use this class, which keeps the two derivations identical.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wembric {

class SoundFileCipher {
public:
    using Bytes = std::vector<uint8_t>;

    // The password of the sound file with this name: lower-case hex of HMAC-SHA-256 keyed with the
    // sound secret over the name's stem ("Menu/Music.ogg" and "Music.ogg" share one password).
    static Bytes Password(std::string_view name);
    // Encrypts a sound file's bytes under the password its name derives.
    static Bytes Encrypt(std::span<const uint8_t> plain, std::string_view name);
    // Decrypts a sound file's bytes; failures are those of EncryptionProvider::Decrypt.
    static Bytes Decrypt(std::span<const uint8_t> container, std::string_view name);
};

}  // namespace wembric
