/*
 * Holds the texts of the recording player and the recordings menu as one resource set per culture,
 * with the "" set as the neutral one, built on first use and kept for the rest of the program. Get
 * looks a name up in that set, and Format fills the placeholders of Get's result, so both rely on
 * Resources. Format replaces only placeholders of a single digit, left to right, and copies
 * everything else as it stands.
 */
#include "entities/recording/RecordingPlayerScreenInterface.h"

#include <vector>

namespace wembric {

namespace {

// Every culture lists the same ten names. Only "Time" and "Volume" hold placeholders. The Turkish
// volume text puts "%" before "{0}", so Format must put an argument wherever its placeholder
// stands, not only at the end.
ResourceSet MakeResources() {
    return ResourceSet({
        {"",
         {{"Loaded", "Ready."},
          {"LoadedWithHint",
           "Ready. To start playback, press Spacebar. Press spacebar to pause and unpause playback. To rewind "
           "by 5 seconds, use the left and right arrow keys. Rewind by 30 seconds using the arrow keys while "
           "holding down the ctrl key. To exit the player, press escape."},
          {"Loading", "Loading..."},
          {"LoadingError", "An error occurred while loading the recording. This recording may be corrupted."},
          {"RecordingSelectionMenuBack", "Go back"},
          {"RecordingSelectionMenuNoRecordings", "No recordings."},
          {"RecordingSelectionMenuTitle", "Your recordings."},
          {"RecordingSelectionMenuTitleWithHint",
           "Your recordings. Use up and down arrows to move through the menu. Press enter to activate an item"},
          {"Time", "{0} / {1}"},
          {"Volume", "Volume {0}%"}}},
        {"cs",
         {{"Loaded", "Připraveno."},
          {"LoadedWithHint",
           "Připraveno. Přehrávání spustíte mezerníkem. Mezerníkem přehrávání pozastavíte a znovu spustíte. "
           "Šipkami vlevo a vpravo se posunete o 5 sekund. Šipkami se stisknutou klávesou ctrl se posunete "
           "o 30 sekund. Přehrávač opustíte klávesou escape."},
          {"Loading", "Načítání..."},
          {"LoadingError", "Při načítání záznamu došlo k chybě. Záznam může být poškozený."},
          {"RecordingSelectionMenuBack", "Zpět"},
          {"RecordingSelectionMenuNoRecordings", "Žádné záznamy."},
          {"RecordingSelectionMenuTitle", "Vaše záznamy."},
          {"RecordingSelectionMenuTitleWithHint",
           "Vaše záznamy. Šipkami nahoru a dolů se pohybujete v nabídce. Položku aktivujete Enterem"},
          {"Time", "{0} / {1}"},
          {"Volume", "Hlasitost {0}%"}}},
        {"id",
         {{"Loaded", "Siap."},
          {"LoadedWithHint",
           "Siap. Untuk memulai pemutaran, tekan Spasi. Tekan spasi untuk menjeda dan melanjutkan pemutaran. "
           "Untuk menggulir 5 detik, gunakan tombol panah kiri dan kanan. Gulir 30 detik dengan tombol panah "
           "sambil menahan tombol ctrl. Untuk keluar dari pemutar, tekan escape."},
          {"Loading", "Memuat..."},
          {"LoadingError", "Terjadi kesalahan saat memuat rekaman. Rekaman ini mungkin rusak."},
          {"RecordingSelectionMenuBack", "Kembali"},
          {"RecordingSelectionMenuNoRecordings", "Tidak ada rekaman."},
          {"RecordingSelectionMenuTitle", "Rekaman Anda."},
          {"RecordingSelectionMenuTitleWithHint",
           "Rekaman Anda. Gunakan panah atas dan bawah untuk berpindah di menu. Tekan enter untuk mengaktifkan "
           "item"},
          {"Time", "{0} / {1}"},
          {"Volume", "Volume {0}%"}}},
        {"ru",
         {{"Loaded", "Готово."},
          {"LoadedWithHint",
           "Готово. Чтобы начать воспроизведение, нажмите пробел. Пробел ставит воспроизведение на паузу и "
           "снимает с паузы. Чтобы перемотать на 5 секунд, используйте стрелки влево и вправо. Стрелками с "
           "зажатой клавишей ctrl запись перематывается на 30 секунд. Чтобы выйти из проигрывателя, нажмите "
           "escape."},
          {"Loading", "Загрузка..."},
          {"LoadingError", "При загрузке записи произошла ошибка. Возможно, запись повреждена."},
          {"RecordingSelectionMenuBack", "Назад"},
          {"RecordingSelectionMenuNoRecordings", "Нет записей."},
          {"RecordingSelectionMenuTitle", "Ваши записи."},
          {"RecordingSelectionMenuTitleWithHint",
           "Ваши записи. Используйте стрелки вверх и вниз для перемещения по меню. Нажмите enter, чтобы "
           "выбрать пункт"},
          {"Time", "{0} / {1}"},
          {"Volume", "Громкость {0}%"}}},
        {"sr",
         {{"Loaded", "Spremno."},
          {"LoadedWithHint",
           "Spremno. Da pokrenete reprodukciju, pritisnite razmaknicu. Razmaknicom pauzirate i nastavljate "
           "reprodukciju. Za premotavanje za 5 sekundi koristite strelice levo i desno. Za 30 sekundi "
           "premotavate strelicama dok držite taster ctrl. Da izađete iz plejera, pritisnite escape."},
          {"Loading", "Učitavanje..."},
          {"LoadingError", "Došlo je do greške prilikom učitavanja snimka. Ovaj snimak je možda oštećen."},
          {"RecordingSelectionMenuBack", "Nazad"},
          {"RecordingSelectionMenuNoRecordings", "Nema snimaka."},
          {"RecordingSelectionMenuTitle", "Vaši snimci."},
          {"RecordingSelectionMenuTitleWithHint",
           "Vaši snimci. Koristite strelice gore i dole za kretanje kroz meni. Pritisnite enter da aktivirate "
           "stavku"},
          {"Time", "{0} / {1}"},
          {"Volume", "Jačina zvuka {0}%"}}},
        {"tr",
         {{"Loaded", "Hazır."},
          {"LoadedWithHint",
           "Hazır. Oynatmayı başlatmak için Boşluk tuşuna basın. Oynatmayı duraklatmak ve sürdürmek için boşluk "
           "tuşuna basın. 5 saniye sarmak için sol ve sağ ok tuşlarını kullanın. Ctrl tuşunu basılı tutarak ok "
           "tuşlarıyla 30 saniye sarın. Oynatıcıdan çıkmak için escape tuşuna basın."},
          {"Loading", "Yükleniyor..."},
          {"LoadingError", "Kayıt yüklenirken bir hata oluştu. Bu kayıt bozuk olabilir."},
          {"RecordingSelectionMenuBack", "Geri dön"},
          {"RecordingSelectionMenuNoRecordings", "Kayıt yok."},
          {"RecordingSelectionMenuTitle", "Kayıtlarınız."},
          {"RecordingSelectionMenuTitleWithHint",
           "Kayıtlarınız. Menüde gezinmek için yukarı ve aşağı ok tuşlarını kullanın. Bir öğeyi etkinleştirmek "
           "için enter tuşuna basın"},
          {"Time", "{0} / {1}"},
          {"Volume", "Ses düzeyi %{0}"}}},
    });
}

}  // namespace

const ResourceSet& RecordingPlayerScreenInterface::Resources() {
    // A function-local static is initialised once, even when several threads call at the same
    // moment, and the returned reference stays valid until the program exits.
    static const ResourceSet resources = MakeResources();
    return resources;
}

// When Find yields nothing, the empty text is returned, so Format on an unknown name also gives
// the empty text.
std::string RecordingPlayerScreenInterface::Get(std::string_view name) { return Resources().Find(name).value_or(""); }

std::string RecordingPlayerScreenInterface::Format(std::string_view name,
                                                   std::initializer_list<std::string_view> arguments) {
    // Copied into a vector so that a placeholder digit can index the arguments directly.
    const std::vector<std::string_view> values(arguments);
    const std::string pattern = Get(name);
    std::string text;
    std::size_t at = 0;
    // Each pass copies the plain text up to the next "{", then either the argument or the
    // placeholder unchanged, and moves past the "}".
    while (at < pattern.size()) {
        std::size_t open = pattern.find('{', at);
        std::size_t close = open == std::string::npos ? open : pattern.find('}', open);
        // With no "{" left, or a "{" with no "}" after it, the loop stops and the rest of the
        // pattern is copied as it is below.
        if (close == std::string::npos) break;
        text.append(pattern, at, open - at);
        std::string_view inside = std::string_view(pattern).substr(open + 1, close - open - 1);
        // Only exactly one digit counts. "{}", "{a}" and "{10}" are kept literally, so at most ten
        // arguments (0 to 9) can ever be placed.
        bool digit = inside.size() == 1 && inside[0] >= '0' && inside[0] <= '9';
        // Anything that is not a digit gets an index one past the end, which sends it to the
        // literal branch.
        std::size_t index = digit ? static_cast<std::size_t>(inside[0] - '0') : values.size();
        if (index < values.size()) {
            text.append(values[index]);
        } else {
            // The placeholder is copied with both braces, for example "{1}" when only one argument
            // was given.
            text.append(pattern, open, close - open + 1);
        }
        // Scanning resumes in the pattern after the "}", never in the appended text, so an
        // argument that contains "{0}" stays unchanged.
        at = close + 1;
    }
    // Example with "Volume {0}%" and the argument "45": open is 7, close is 9, "Volume " and then
    // "45" are appended, at becomes 10, no "{" follows, and this appends "%", giving "Volume 45%".
    text.append(pattern, at);
    return text;
}

}  // namespace wembric
