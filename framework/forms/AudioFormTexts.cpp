/*
 * Holds the built-in control texts as one resource set, built once, and answers key lookups in the
 * current culture. Texts with placeholders such as "{0} of {1}" are filled by plain token
 * replacement. Get is the single entry point to the set, and ItemsCount combines Get with Fill.
 */
#include "framework/forms/AudioFormTexts.h"

namespace wembric {

namespace {

// The empty culture name holds the neutral English texts. Every other entry is a culture name with
// the same fourteen keys, so each control text exists in each of these cultures.
ResourceSet MakeResources() {
    return ResourceSet({
        {"",
         {{"ButtonControlName", "button"},
          {"ButtonControlUnavailable", " unavailable"},
          {"CheckboxControlName", "checkbox"},
          {"CheckboxStateChecked", "checked"},
          {"CheckboxStateUnchecked", "unchecked"},
          {"ItemsCount", "{0} of {1}"},
          {"ListControlName", "list"},
          {"SliderControlName", "slider"},
          {"TabControlName", "tab panel"},
          {"TabPageName", "tab"},
          {"TreeControlCollapsed", "collapsed"},
          {"TreeControlExpanded", "expanded"},
          {"TreeControlLevel", "level {0}"},
          {"TreeControlName", "tree"}}},
        {"cs",
         {{"ButtonControlName", "tlačítko"},
          {"ButtonControlUnavailable", " nedostupné"},
          {"CheckboxControlName", "zaškrtávací políčko"},
          {"CheckboxStateChecked", "zaškrtnuto"},
          {"CheckboxStateUnchecked", "Nezaškrtnuto"},
          {"ItemsCount", "{0} z {1}"},
          {"ListControlName", "seznam"},
          {"SliderControlName", "slider"},
          {"TabControlName", "panel karet"},
          {"TabPageName", "karta"},
          {"TreeControlCollapsed", "sbaleno"},
          {"TreeControlExpanded", "rozbaleno"},
          {"TreeControlLevel", "úroveň {0}"},
          {"TreeControlName", "stromový seznam"}}},
        {"id",
         {{"ButtonControlName", "tombol"},
          {"ButtonControlUnavailable", " tidak tersedia"},
          {"CheckboxControlName", "kotak centang"},
          {"CheckboxStateChecked", "dicentang"},
          {"CheckboxStateUnchecked", "tidak dicentang"},
          {"ItemsCount", "{0} dari {1}"},
          {"ListControlName", "daftar"},
          {"SliderControlName", "penggeser"},
          {"TabControlName", "panel tab"},
          {"TabPageName", "tab"},
          {"TreeControlCollapsed", "diciutkan"},
          {"TreeControlExpanded", "diperluas"},
          {"TreeControlLevel", "tingkat {0}"},
          {"TreeControlName", "pohon"}}},
        {"ru",
         {{"ButtonControlName", "кнопка"},
          {"ButtonControlUnavailable", "недоступно"},
          {"CheckboxControlName", "флажок"},
          {"CheckboxStateChecked", "отмечено"},
          {"CheckboxStateUnchecked", "не отмечено"},
          {"ItemsCount", "{0} из {1}"},
          {"ListControlName", "список"},
          {"SliderControlName", "ползунок"},
          {"TabControlName", "панель вкладок"},
          {"TabPageName", "вкладка"},
          {"TreeControlCollapsed", "свёрнуто"},
          {"TreeControlExpanded", "развёрнуто"},
          {"TreeControlLevel", "уровень {0}"},
          {"TreeControlName", "дерево"}}},
        {"sr",
         {{"ButtonControlName", "dugme"},
          {"ButtonControlUnavailable", " nedostupno"},
          {"CheckboxControlName", "izborno polje"},
          {"CheckboxStateChecked", "označeno"},
          {"CheckboxStateUnchecked", "nije označeno"},
          {"ItemsCount", "{0} od {1}"},
          {"ListControlName", "lista"},
          {"SliderControlName", "klizač"},
          {"TabControlName", "kontrola kartica"},
          {"TabPageName", "kartica"},
          {"TreeControlCollapsed", "skupljeno"},
          {"TreeControlExpanded", "prošireno"},
          {"TreeControlLevel", "nivo {0}"},
          {"TreeControlName", "stablo"}}},
        {"tr",
         {{"ButtonControlName", "düğme"},
          {"ButtonControlUnavailable", " geçersiz"},
          {"CheckboxControlName", "onay kutusu"},
          {"CheckboxStateChecked", "işaretli"},
          {"CheckboxStateUnchecked", "işaretli değil"},
          {"ItemsCount", "{0} / {1}"},
          {"ListControlName", "liste"},
          {"SliderControlName", "sürgü"},
          {"TabControlName", "sekme paneli"},
          {"TabPageName", "sekme"},
          {"TreeControlCollapsed", "daraltılmış"},
          {"TreeControlExpanded", "genişletilmiş"},
          {"TreeControlLevel", "seviye {0}"},
          {"TreeControlName", "ağaç"}}},
    });
}

// Replaces every occurrence of the token. The search resumes just past the inserted value, so a
// value that itself contains the token is not expanded again; e.g. "{0} of {1}" with token "{0}"
// and value "3" becomes "3 of {1}", and the next search starts after the 3.
void ReplaceAll(std::string& text, std::string_view token, std::string_view value) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
}

}  // namespace

const ResourceSet& AudioFormTexts::Resources() {
    // A function-local static: the set is built on the first call, and C++ makes that first
    // initialisation happen once even when threads race.
    static const ResourceSet resources = MakeResources();
    return resources;
}

std::string AudioFormTexts::Get(std::string_view key) {
    // When Find yields no value for a key, value_or turns that into the empty text rather than
    // throwing, so a control would speak nothing for it.
    return Resources().Find(key).value_or(std::string());
}

std::string AudioFormTexts::ItemsCount(int index, int count) {
    // The numbers are used as given and callers pass 1-based positions themselves; e.g.
    // ItemsCount(3, 5) gives "3 of 5" in English and "3 z 5" in Czech.
    return Fill(Get("ItemsCount"), std::to_string(index), std::to_string(count));
}

// Fills "{0}" before "{1}", each wherever it occurs; a text without a placeholder comes back
// unchanged, e.g. Fill("level {0}", "2") gives "level 2" and the empty second value is never used.
std::string AudioFormTexts::Fill(std::string text, std::string_view first, std::string_view second) {
    ReplaceAll(text, "{0}", first);
    ReplaceAll(text, "{1}", second);
    return text;
}

}  // namespace wembric
