/*
 * Tests EncryptionProvider's container: a 16-byte IV, a 32-byte salt, AES-256-CBC ciphertext under
 * a PBKDF2-HMAC-SHA-512 key (1000 iterations, 32 bytes), then a 32-byte HMAC-SHA-256 tag keyed
 * with the salt over everything before it. A known-answer container made with the openssl command
 * line checks compatibility, and a second test rebuilds the layout with direct OpenSSL calls. Each
 * failure stage has its own outcome: std::invalid_argument for containers under 32 bytes, the
 * integrity message when the tag does not match, and the invalid-key message when decryption or
 * the padding check fails.
 */
#include "framework/crypto/EncryptionProvider.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace wembric {
namespace {

using Bytes = EncryptionProvider::Bytes;

// Reads two hex digits per byte; the loop condition drops an odd trailing digit, and std::stoi
// throws on a non-hex pair.
Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Copies the string's bytes unchanged, so UTF-8 literals become their UTF-8 bytes.
Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Made with the openssl command line, independently of this code:
//   openssl kdf -keylen 32 -kdfopt digest:SHA512 -kdfopt pass:'Pässwörd-7' -kdfopt hexsalt:$SALT
//       -kdfopt iter:1000 PBKDF2
//   openssl enc -aes-256-cbc -K $KEY -iv $IV -in plain.bin
//   openssl dgst -sha256 -mac HMAC -macopt hexkey:$SALT over IV | salt | ciphertext
const std::string KnownPassword = "Pässwörd-7";
const std::string KnownPlain = "Grüße aus Vantorel — known answer.";
const Bytes KnownContainer = FromHex(
    "000102030405060708090a0b0c0d0e0fa0a1a2a3a4a5a6a7a8a9aaabacadaeaf"
    "b0b1b2b3b4b5b6b7b8b9babbbcbdbebff77f6bda8e123e01eaaae399fb6d063b"
    "514e2568ae8a90bcc0b3c3615ad49da0fd481b4286b4be983300ecd6798d9cda"
    "da2fea87611bf789b95cee3baa4a28f1d40e2415779a27047cb7dabe5b48b06a");

// Returns the message of a DecryptionFailedException, or "no failure" when Decrypt succeeds; any
// other exception passes through.
std::string FailureMessage(const Bytes& container, const std::string& password) {
    try {
        EncryptionProvider::Decrypt(container, FromText(password));
    } catch (const EncryptionProvider::DecryptionFailedException& failure) {
        return failure.what();
    }
    return "no failure";
}

// A container with a correct tag around any ciphertext, to reach the decryption step.
Bytes SealWithTag(Bytes body) {
    // Keys the HMAC with the 32 bytes at offset 16, the salt position, and covers the whole body,
    // so the body must hold at least 48 bytes; the appended tag then passes the integrity check
    // and the decryption step is reached.
    std::array<uint8_t, 32> tag{};
    std::size_t length = 0;
    EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, body.data() + 16, 32, body.data(), body.size(),
              tag.data(), tag.size(), &length);
    body.insert(body.end(), tag.begin(), tag.end());
    return body;
}

TEST(EncryptionProvider, DecryptsAContainerMadeByTheOpensslCommandLine) {
    EXPECT_EQ(EncryptionProvider::DecryptString(KnownContainer, KnownPassword), KnownPlain);
}

TEST(EncryptionProvider, ContainerSizesAndRoundTrips) {
    struct Case {
        std::size_t plainSize;
        std::size_t containerSize;
    };
    // The overhead is 16 + 32 + 32 = 80 bytes, and padding always adds 1 to 16 bytes: 0 or 15 pad
    // to 16 (96 in all), 16 or 17 pad to 32 (112), and 1000 pads to 1008 (1088).
    for (Case c : {Case{0, 96}, Case{15, 96}, Case{16, 112}, Case{17, 112}, Case{1000, 1088}}) {
        Bytes plain(c.plainSize);
        for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + 3);
        Bytes password = FromText("secret");
        Bytes first = EncryptionProvider::Encrypt(plain, password);
        Bytes second = EncryptionProvider::Encrypt(plain, password);
        EXPECT_EQ(first.size(), c.containerSize) << c.plainSize;
        // Each Encrypt draws a fresh IV and salt, so equal inputs give different containers.
        EXPECT_NE(first, second) << "fresh IV and salt each time";
        EXPECT_EQ(EncryptionProvider::Decrypt(first, password), plain);
        EXPECT_EQ(EncryptionProvider::Decrypt(second, password), plain);
    }
}

TEST(EncryptionProvider, ContainerLayoutIsIvSaltCipherTextTag) {
    // 33 bytes of text pad to 48 bytes of ciphertext, hence 16 + 32 + 48 + 32.
    Bytes plain = FromText("layout check, two blocks long....");
    Bytes password = FromText("pw");
    Bytes container = EncryptionProvider::Encrypt(plain, password);
    ASSERT_EQ(container.size(), 16u + 32u + 48u + 32u);
    const uint8_t* iv = container.data();
    const uint8_t* salt = container.data() + 16;

    // The tag is HMAC-SHA-256 keyed with the salt over everything before it.
    std::array<uint8_t, 32> tag{};
    std::size_t tagLength = 0;
    EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, salt, 32, container.data(), container.size() - 32,
              tag.data(), tag.size(), &tagLength);
    EXPECT_TRUE(std::equal(tag.begin(), tag.end(), container.end() - 32));

    // The ciphertext is AES-256-CBC under PBKDF2-HMAC-SHA-512(password, salt, 1000, 32) and the IV.
    std::array<uint8_t, 32> key{};
    // The password "pw" is 2 bytes long.
    PKCS5_PBKDF2_HMAC("pw", 2, salt, 32, 1000, EVP_sha512(), 32, key.data());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex2(context, EVP_aes_256_cbc(), key.data(), iv, nullptr);
    // 64 bytes is room for the 48 ciphertext bytes plus one more block.
    Bytes out(64);
    int written = 0, finalWritten = 0;
    // The ciphertext starts after the IV and salt, at offset 48, and is 48 bytes long.
    EVP_DecryptUpdate(context, out.data(), &written, container.data() + 48, 48);
    // EVP_DecryptFinal_ex checks the padding and returns 1 only when it is valid.
    ASSERT_EQ(EVP_DecryptFinal_ex(context, out.data() + written, &finalWritten), 1);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(written + finalWritten));
    EXPECT_EQ(out, plain);
}

TEST(EncryptionProvider, NonAsciiStringsRoundTrip) {
    const std::string text = "Ünïcødé ✓ 日本語 🎵";
    Bytes container = EncryptionProvider::EncryptString(text, "pässwort ✓");
    EXPECT_EQ(EncryptionProvider::DecryptString(container, "pässwort ✓"), text);
}

TEST(EncryptionProvider, InvalidUtf8BecomesReplacementCharacters) {
    // 0xFF and the cut-short E2 82 each become one U+FFFD, while each of the three bytes of ED A0
    // 80 becomes its own U+FFFD.
    Bytes plain = FromText("a\xFF" "b\xE2\x82" "c\xED\xA0\x80");
    Bytes container = EncryptionProvider::Encrypt(plain, FromText("k"));
    EXPECT_EQ(EncryptionProvider::DecryptString(container, "k"),
              "a\uFFFD" "b\uFFFD" "c\uFFFD\uFFFD\uFFFD");
}

TEST(EncryptionProvider, WrongPasswordFailsThePaddingCheck) {
    // The tag is keyed with the salt, not the password, so a wrong password passes the tag check
    // and fails at the padding instead.
    EXPECT_EQ(FailureMessage(KnownContainer, "Passwörd-7"), "Data decryption failed. Invalid key");
}

TEST(EncryptionProvider, AnyChangedByteBreachesIntegrity) {
    Bytes container = EncryptionProvider::EncryptString("damage me", "pw");
    // Flipping one bit anywhere, in the tag too, fails the tag check before any decryption.
    for (std::size_t i = 0; i < container.size(); ++i) {
        Bytes damaged = container;
        damaged[i] ^= 0x01;
        EXPECT_EQ(FailureMessage(damaged, "pw"), "Cipher data integrity breached.") << "byte " << i;
    }
}

TEST(EncryptionProvider, ShortAndMalformedContainers) {
    struct Case {
        const char* name;
        Bytes container;
        const char* message;  // null: an invalid-argument failure
    };
    // The one-byte plaintext makes a 96-byte container to cut from.
    Bytes full = EncryptionProvider::EncryptString("x", "pw");
    // Under 32 bytes is an invalid argument, and 32 to 95 bytes fail the tag check. The re-tagged
    // 48-byte body has no ciphertext, and the 57-byte one has 9 bytes, not a whole block, so both
    // reach decryption and fail there.
    std::vector<Case> cases = {
        {"empty", {}, nullptr},
        {"31 bytes", Bytes(full.begin(), full.begin() + 31), nullptr},
        {"32 bytes", Bytes(full.begin(), full.begin() + 32), "Cipher data integrity breached."},
        {"48 bytes", Bytes(full.begin(), full.begin() + 48), "Cipher data integrity breached."},
        {"95 bytes", Bytes(full.begin(), full.begin() + 95), "Cipher data integrity breached."},
        {"tagged, no ciphertext", SealWithTag(Bytes(full.begin(), full.begin() + 48)),
         "Data decryption failed. Invalid key"},
        {"tagged, partial block", SealWithTag(Bytes(full.begin(), full.begin() + 57)),
         "Data decryption failed. Invalid key"},
    };
    for (const Case& c : cases) {
        if (c.message == nullptr) {
            EXPECT_THROW(EncryptionProvider::Decrypt(c.container, FromText("pw")), std::invalid_argument) << c.name;
        } else {
            EXPECT_EQ(FailureMessage(c.container, "pw"), c.message) << c.name;
        }
    }
}

}  // namespace
}  // namespace wembric
