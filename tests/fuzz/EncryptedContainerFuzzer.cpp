// The encrypted container of the options, the game data, the themes and the sounds, decrypted
// under each password the game reads files with. The input's integrity tag is first checked as it
// stands, then set right for the rest of the container, so that every input also reaches the
// decryption. A container that does not decrypt is refused with std::invalid_argument (too short)
// or DecryptionFailedException; anything else is a fault.
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "VantorelSettings.h"
#include "framework/crypto/EncryptionProvider.h"

using wembric::EncryptionProvider;

namespace {

void Decrypt(const std::vector<uint8_t>& container, std::string_view password) {
    try {
        EncryptionProvider::DecryptString(container, password);
    } catch (const std::invalid_argument&) {
    } catch (const EncryptionProvider::DecryptionFailedException&) {
    }
}

// Below this, the salt reaches into the tag, which then cannot be set right.
constexpr std::size_t SmallestWhole = EncryptionProvider::IvSize + EncryptionProvider::SaltSize + EncryptionProvider::TagSize;

// The tag the container's salt gives over everything before the tag, written in its place.
void SetTag(std::vector<uint8_t>& container) {
    const std::size_t covered = container.size() - EncryptionProvider::TagSize;
    unsigned int length = 0;
    HMAC(EVP_sha256(), container.data() + EncryptionProvider::IvSize, static_cast<int>(EncryptionProvider::SaltSize),
         container.data(), covered, container.data() + covered, &length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<uint8_t> container(data, data + size);
    Decrypt(container, vantorel::settings::ThemePassword);
    if (container.size() < SmallestWhole) return 0;
    SetTag(container);
    for (std::string_view password :
         {vantorel::settings::ThemePassword, vantorel::settings::OptionsPassword, vantorel::settings::SavePassword}) {
        Decrypt(container, password);
    }
    return 0;
}
