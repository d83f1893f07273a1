/*
 * Builds the built-in spoken key names as one ResourceSet. A static table gives each key its text
 * in every culture listed in cultures. BuildTables turns the table's columns into one table per
 * culture. KeyNames builds the set on its first call and returns the same object after that. Keys
 * that have no row here, such as the letters, F1 to F12, the modifiers, NUMLOCKCLEAR and UNKNOWN,
 * get no built-in text, and Keyboard::GetKeyName speaks them by their WbKeys member name.
 */
#include "framework/input/KeyNames.h"

#include <array>
#include <string_view>

namespace wembric {

namespace {

// The cultures of the built-in key names, in the order of the columns below; "" is English.
constexpr std::array<std::string_view, 6> cultures = {"", "cs", "id", "ru", "sr", "tr"};

// Key must equal the WbKeys member name exactly as WbKeysName spells it, because GetKeyName looks
// the text up by that string. Texts holds one entry per culture, at the same index as in cultures,
// so both arrays must keep six entries in the same order.
struct KeyNameRow {
    std::string_view Key;
    std::array<std::string_view, 6> Texts;
};

// Each row fills every culture's column; the first column is the English text. For example,
// WbKeys::RETURN has the member name "RETURN", which finds this table's row and its English text
// "enter". A key whose name matches no row falls back to that name. The digit rows carry the plain
// digit in every culture.
constexpr KeyNameRow rows[] = {
    {"D1", {"1", "1", "1", "1", "1", "1"}},
    {"D2", {"2", "2", "2", "2", "2", "2"}},
    {"D3", {"3", "3", "3", "3", "3", "3"}},
    {"D4", {"4", "4", "4", "4", "4", "4"}},
    {"D5", {"5", "5", "5", "5", "5", "5"}},
    {"D6", {"6", "6", "6", "6", "6", "6"}},
    {"D7", {"7", "7", "7", "7", "7", "7"}},
    {"D8", {"8", "8", "8", "8", "8", "8"}},
    {"D9", {"9", "9", "9", "9", "9", "9"}},
    {"D0", {"0", "0", "0", "0", "0", "0"}},
    {"RETURN", {"enter", "enter", "enter", "ввод", "enter", "enter"}},
    {"ESCAPE", {"escape", "escape", "escape", "escape", "escape", "escape"}},
    {"BACKSPACE", {"backspace", "backspace", "backspace", "backspace", "backspace", "geri silme"}},
    {"TAB", {"tab", "tabulátor", "tab", "tab", "tab", "sekme"}},
    {"SPACE", {"space", "mezerník", "spasi", "пробел", "razmak", "boşluk"}},
    {"MINUS", {"dash", "pomlčka", "tanda hubung", "дефис", "crtica", "tire"}},
    {"EQUALS", {"equals", "rovná se", "sama dengan", "равно", "jednako", "eşittir"}},
    {"LEFTBRACKET", {"left bracket", "levá hranatá závorka", "kurung siku kiri", "левая квадратная скобка", "leva uglasta zagrada", "sol köşeli parantez"}},
    {"RIGHTBRACKET", {"right bracket", "pravá hranatá závorka", "kurung siku kanan", "правая квадратная скобка", "desna uglasta zagrada", "sağ köşeli parantez"}},
    {"BACKSLASH", {"backslash", "zpětné lomítko", "garis miring terbalik", "обратная косая черта", "obrnuta kosa crta", "ters eğik çizgi"}},
    {"SEMICOLON", {"semicolon", "středník", "titik koma", "точка с запятой", "tačka-zarez", "noktalı virgül"}},
    {"APOSTROPHE", {"aphostrophe", "apostrof", "apostrof", "апостроф", "apostrof", "kesme işareti"}},
    {"GRAVE", {"grave", "čárka vlevo", "aksen grave", "гравис", "gravis", "ters tırnak"}},
    {"COMMA", {"comma", "čárka", "koma", "запятая", "zarez", "virgül"}},
    {"PERIOD", {"period", "tečka", "titik", "точка", "tačka", "nokta"}},
    {"SLASH", {"slash", "lomítko", "garis miring", "косая черта", "kosa crta", "eğik çizgi"}},
    {"CAPSLOCK", {"capslock", "caps lock", "caps lock", "caps lock", "caps lock", "büyük harf kilidi"}},
    {"PRINTSCREEN", {"printscreen", "print screen", "print screen", "print screen", "print screen", "ekran görüntüsü"}},
    {"SCROLLLOCK", {"scroll lock", "scroll lock", "scroll lock", "scroll lock", "scroll lock", "kaydırma kilidi"}},
    {"PAUSE", {"pause", "pauza", "jeda", "пауза", "pauza", "duraklat"}},
    {"INSERT", {"insert", "insert", "insert", "insert", "insert", "ekle"}},
    {"HOME", {"home", "home", "home", "home", "home", "home"}},
    {"PAGEUP", {"page up", "page up", "page up", "page up", "page up", "sayfa yukarı"}},
    {"DELETE", {"delete", "delete", "delete", "delete", "delete", "sil"}},
    {"END", {"end", "end", "end", "end", "end", "end"}},
    {"PAGEDOWN", {"page down", "page down", "page down", "page down", "page down", "sayfa aşağı"}},
    {"RIGHT", {"right", "šipka vpravo", "kanan", "стрелка вправо", "desno", "sağ"}},
    {"LEFT", {"left", "šipka vlevo", "kiri", "стрелка влево", "levo", "sol"}},
    {"DOWN", {"down", "šipka dolů", "bawah", "стрелка вниз", "dole", "aşağı"}},
    {"UP", {"up", "šipka nahoru", "atas", "стрелка вверх", "gore", "yukarı"}},
    {"KP_DIVIDE", {"numpad divide", "numerické lomeno", "numpad bagi", "цифровой блок деление", "numerička tastatura podeljeno", "sayısal tuş bölü"}},
    {"KP_MULTIPLY", {"numpad multiply", "numerické krát", "numpad kali", "цифровой блок умножение", "numerička tastatura puta", "sayısal tuş çarpı"}},
    {"KP_MINUS", {"numpad minus", "numerické minus", "numpad kurang", "цифровой блок минус", "numerička tastatura minus", "sayısal tuş eksi"}},
    {"KP_PLUS", {"numpad plus", "numerické plus", "numpad tambah", "цифровой блок плюс", "numerička tastatura plus", "sayısal tuş artı"}},
    {"KP_ENTER", {"numpad enter", "numerický enter", "numpad enter", "цифровой блок ввод", "numerička tastatura enter", "sayısal tuş enter"}},
    {"KP_1", {"numpad 1", "numerická 1", "numpad 1", "цифровой блок 1", "numerička tastatura 1", "sayısal tuş 1"}},
    {"KP_2", {"numpad 2", "numerická 2", "numpad 2", "цифровой блок 2", "numerička tastatura 2", "sayısal tuş 2"}},
    {"KP_3", {"numpad 3", "numerická 3", "numpad 3", "цифровой блок 3", "numerička tastatura 3", "sayısal tuş 3"}},
    {"KP_4", {"numpad 4", "numerická 4", "numpad 4", "цифровой блок 4", "numerička tastatura 4", "sayısal tuş 4"}},
    {"KP_5", {"numpad 5", "numerická 5", "numpad 5", "цифровой блок 5", "numerička tastatura 5", "sayısal tuş 5"}},
    {"KP_6", {"numpad 6", "numerická 6", "numpad 6", "цифровой блок 6", "numerička tastatura 6", "sayısal tuş 6"}},
    {"KP_7", {"numpad 7", "numerická 7", "numpad 7", "цифровой блок 7", "numerička tastatura 7", "sayısal tuş 7"}},
    {"KP_8", {"numpad 8", "numerická 8", "numpad 8", "цифровой блок 8", "numerička tastatura 8", "sayısal tuş 8"}},
    {"KP_9", {"numpad 9", "numerická 9", "numpad 9", "цифровой блок 9", "numerička tastatura 9", "sayısal tuş 9"}},
    {"KP_0", {"numpad 0", "numerická 0", "numpad 0", "цифровой блок 0", "numerička tastatura 0", "sayısal tuş 0"}},
    {"KP_PERIOD", {"numpad period", "numerická tečka", "numpad titik", "цифровой блок точка", "numerička tastatura tačka", "sayısal tuş nokta"}},
    {"KP_DELETE", {"numpad delete", "numerický delete", "numpad delete", "цифровой блок delete", "numerička tastatura delete", "sayısal tuş sil"}},
    {"APPLICATION", {"application", "kontextová nabídka", "aplikasi", "контекстное меню", "aplikacija", "uygulama"}},
    {"MUTE", {"mute", "ztlumit", "bisukan", "выключить звук", "isključi zvuk", "sessiz"}},
    {"VOLUMEUP", {"volume up", "zesílit", "volume naik", "громче", "pojačaj", "sesi artır"}},
    {"VOLUMEDOWN", {"volume down", "zeslabit", "volume turun", "тише", "utišaj", "sesi azalt"}},
};

// Turns the rows into one table per culture by visiting each row once for each column. For the
// RETURN row, column 0 writes "enter" under tables[""]["RETURN"], and column 3 writes that row's
// Russian text under tables["ru"]["RETURN"]. The result holds six tables, one for each entry of
// cultures, and each has a text for every key in rows.
std::map<std::string, ResourceSet::Table> BuildTables() {
    std::map<std::string, ResourceSet::Table> tables;
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < cultures.size(); ++column) {
            tables[std::string(cultures[column])][row.Key] = row.Texts[column];
        }
    }
    return tables;
}

}  // namespace

const ResourceSet& KeyNames() {
    // A function-local static is built on the first call only, and the language makes concurrent
    // first calls wait for that one construction. Later calls return the same set without
    // rebuilding the tables.
    static const ResourceSet names(BuildTables());
    return names;
}

}  // namespace wembric
