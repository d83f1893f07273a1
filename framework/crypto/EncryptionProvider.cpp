/*
 * Encrypt writes a fresh IV and salt at the head of the container and derives the key from the
 * password and salt. It then appends the ciphertext, followed by a tag over everything before it.
 * Decrypt walks back the same way: it checks the tag before any key work, then derives the key and
 * deciphers. Each derived key is wiped as soon as the cipher has used it, whether or not the
 * cipher succeeded.
 */
#include "framework/crypto/EncryptionProvider.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#include "framework/unicode/Utf8.h"

namespace wembric {

namespace {

using Bytes = EncryptionProvider::Bytes;
using Key = std::array<uint8_t, EncryptionProvider::KeySize>;
using Tag = std::array<uint8_t, EncryptionProvider::TagSize>;

constexpr const char* IntegrityMessage = "Cipher data integrity breached.";
constexpr const char* InvalidKeyMessage = "Data decryption failed. Invalid key";
// These are the 48 bytes ahead of the ciphertext: the IV, then the salt.
constexpr std::size_t HeaderSize = EncryptionProvider::IvSize + EncryptionProvider::SaltSize;
// This is the AES block size. Every ciphertext length is a multiple of it, and encryption adds 1
// to 16 padding bytes.
constexpr std::size_t BlockSize = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// A library failure on the encrypting side is not the caller's doing; it is reported plainly.
[[noreturn]] void FailInternally(const char* what) {
    throw std::runtime_error(std::string("Encryption failed: ") + what);
}

void FillRandom(std::span<uint8_t> target) {
    // RAND_bytes returns 1 only on success; any other result throws rather than leaving the IV or
    // salt unfilled.
    if (RAND_bytes(target.data(), static_cast<int>(target.size())) != 1) FailInternally("no random bytes");
}

Key DeriveKey(std::span<const uint8_t> password, std::span<const uint8_t> salt) {
    Key key{};
    // An empty password still needs a valid pointer.
    static const char empty = 0;
    const char* passwordData = password.empty() ? &empty : reinterpret_cast<const char*>(password.data());
    // The derived length comes from the Key array, which holds 32 bytes for AES-256.
    if (PKCS5_PBKDF2_HMAC(passwordData, static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), EncryptionProvider::Iterations, EVP_sha512(),
                          static_cast<int>(key.size()), key.data()) != 1) {
        FailInternally("key derivation");
    }
    return key;
}

Tag ComputeTag(std::span<const uint8_t> salt, std::span<const uint8_t> data) {
    Tag tag{};
    std::size_t length = 0;
    static const uint8_t empty = 0;
    // Decrypt of a 32-byte container tags an empty span, whose data pointer may be null.
    const uint8_t* dataPointer = data.empty() ? &empty : data.data();
    // EVP_Q_mac returns null on failure. The length check also rejects any result that is not
    // exactly 32 bytes.
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, salt.data(), salt.size(), dataPointer,
                  data.size(), tag.data(), tag.size(), &length) == nullptr ||
        length != tag.size()) {
        FailInternally("tag computation");
    }
    return tag;
}

// Runs AES-256-CBC with PKCS#7 padding in either direction; false when the library refuses
// (for decryption: a bad final block, which is how a wrong password shows).
bool RunCipher(bool encrypt, const Key& key, std::span<const uint8_t> iv, std::span<const uint8_t> input,
               Bytes& output) {
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return false;
    if (EVP_CipherInit_ex2(context.get(), EVP_aes_256_cbc(), key.data(), iv.data(), encrypt ? 1 : 0,
                           nullptr) != 1) {
        return false;
    }
    // This leaves room for one block beyond the input, the most that padding adds; the final
    // resize trims to what was written. Example: 5 plain bytes give 16 written bytes, and 16 plain
    // bytes give 32.
    output.resize(input.size() + BlockSize);
    int written = 0;
    static const uint8_t empty = 0;
    const uint8_t* inputPointer = input.empty() ? &empty : input.data();
    if (EVP_CipherUpdate(context.get(), output.data(), &written, inputPointer,
                         static_cast<int>(input.size())) != 1) {
        return false;
    }
    int finalWritten = 0;
    // On encryption this writes the padding block. On decryption it strips the padding, so the
    // result ends up shorter than the ciphertext.
    if (EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) return false;
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return true;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

Bytes EncryptionProvider::Encrypt(std::span<const uint8_t> plain, std::span<const uint8_t> password) {
    // Example: 5 plain bytes make a 96-byte container: 16 IV, 32 salt, 16 ciphertext and 32 tag.
    Bytes container(HeaderSize);
    std::span<uint8_t> iv(container.data(), IvSize);
    std::span<uint8_t> salt(container.data() + IvSize, SaltSize);
    FillRandom(iv);
    FillRandom(salt);
    Key key = DeriveKey(password, salt);
    Bytes cipherText;
    bool encrypted = RunCipher(true, key, iv, plain, cipherText);
    // The key is wiped before the success check, so it does not outlive a failed cipher either.
    OPENSSL_cleanse(key.data(), key.size());
    if (!encrypted) FailInternally("cipher");
    container.insert(container.end(), cipherText.begin(), cipherText.end());
    // The salt inside the container serves as the HMAC key. The tag is computed before it is
    // appended, so it covers exactly the IV, salt and ciphertext.
    Tag tag = ComputeTag(std::span(container).subspan(IvSize, SaltSize), container);
    container.insert(container.end(), tag.begin(), tag.end());
    return container;
}

Bytes EncryptionProvider::Decrypt(std::span<const uint8_t> container, std::span<const uint8_t> password) {
    const std::size_t length = container.size();
    if (length < TagSize) throw std::invalid_argument("The encrypted data is shorter than its tag.");
    // For containers between 32 and 80 bytes, the min calls keep the IV and salt spans within the
    // data. Example: 40 bytes give a 16-byte IV and a 24-byte salt.
    std::span<const uint8_t> iv = container.first(std::min(length, IvSize));
    std::span<const uint8_t> salt = container.subspan(IvSize, std::min(length, HeaderSize) - IvSize);
    std::span<const uint8_t> tagged = container.first(length - TagSize);
    std::span<const uint8_t> storedTag = container.last(TagSize);
    // Below 80 bytes there is no room for ciphertext, so it stays empty. The tag is still checked
    // first, so such a container fails as damaged unless its tag matches.
    std::span<const uint8_t> cipherText =
        length >= HeaderSize + TagSize ? container.subspan(HeaderSize, length - HeaderSize - TagSize)
                                       : std::span<const uint8_t>();

    Tag tag = ComputeTag(salt, tagged);
    // CRYPTO_memcmp takes the same time wherever the bytes first differ.
    if (CRYPTO_memcmp(tag.data(), storedTag.data(), TagSize) != 0) {
        throw DecryptionFailedException(IntegrityMessage);
    }
    // A container with a valid tag whose ciphertext is empty, or not a whole number of 16-byte
    // blocks, cannot decrypt. It is reported as a key failure without deriving any key.
    if (cipherText.empty() || cipherText.size() % BlockSize != 0) {
        throw DecryptionFailedException(InvalidKeyMessage);
    }
    // Key derivation runs only after the tag has passed, so a damaged container costs no PBKDF2
    // work.
    Key key = DeriveKey(password, salt);
    Bytes plain;
    bool decrypted = RunCipher(false, key, iv, cipherText, plain);
    OPENSSL_cleanse(key.data(), key.size());
    if (!decrypted) throw DecryptionFailedException(InvalidKeyMessage);
    return plain;
}

Bytes EncryptionProvider::EncryptString(std::string_view text, std::string_view password) {
    // The text and password go in as their raw bytes, with no encoding conversion and no
    // terminator.
    return Encrypt(AsBytes(text), AsBytes(password));
}

std::string EncryptionProvider::DecryptString(std::span<const uint8_t> container, std::string_view password) {
    Bytes plain = Decrypt(container, AsBytes(password));
    return utf8::Sanitize(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

}  // namespace wembric
