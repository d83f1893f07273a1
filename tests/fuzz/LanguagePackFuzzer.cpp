// Language packs as the game loads them: a ".lng" file read as the current pack (its "Culture"
// applied) and as the fallback pack, then texts looked up with arguments that hold tokens
// themselves. A pack that does not load is refused with an exception; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "framework/core/Exceptions.h"
#include "framework/text/LanguagePack.h"

using wembric::LanguagePack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = (wembric::fuzzing::ScratchFolder() / "fuzzed.lng").string();
    wembric::fuzzing::WriteFile(path, wembric::fuzzing::Bytes(data, size));
    LanguagePack::Reset();
    try {
        LanguagePack::Load(path);
        LanguagePack::LoadFallback(path);
    } catch (const wembric::Exception&) {
        return 0;
    }
    const std::vector<std::string> arguments{"%2", "x", "%1%3", "", "%5"};
    for (const char* key : {"Culture", "TimeString1", "TimeString4", "FileSizeBytes", "YesOrNoScreenYes"}) {
        try {
            LanguagePack::GetString(key, arguments);
            LanguagePack::GetString(key);
        } catch (const wembric::LanguagePackKeyNotFoundException&) {
        }
    }
    return 0;
}
