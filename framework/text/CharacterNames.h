// Spoken names of single characters. The Russian table is built into the program and installed
// when a Russian language pack is loaded.
#pragma once

#include <map>
#include <string>

namespace wembric {

class CharacterNames {
public:
    // One UTF-16 code unit to its spoken name (UTF-8).
    using Table = std::map<char16_t, std::string>;

    // The built-in Russian table, read on first use and kept for the whole run.
    static const Table& Russian();
    // The installed table, or null while none is installed.
    static const Table* Current();
    // Installs a table; a language pack does this, nothing uninstalls it during a run.
    static void SetCurrent(const Table* table);
    // Tests: back to no installed table.
    static void Reset();

private:
    static const char* const RussianTableJson;
};

}  // namespace wembric
