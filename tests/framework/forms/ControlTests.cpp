/*
 * Exercises each control type, button, checkbox, list, slider, tab panel, label and tree, as the
 * single control of a fresh themed form. Maker factories build a configured control and subscribe
 * its events to a Log passed in, and Show places the result in a new form held by the fixture.
 * Tests compare descriptions per culture, then the speech, sounds and events caused by one frame
 * of keys. They also cover how a tab panel swaps its pages' controls into the form's Controls,
 * slider pan values, and list items carrying values and live texts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "framework/core/Culture.h"
#include "framework/forms/ButtonControl.h"
#include "framework/forms/CheckboxControl.h"
#include "framework/forms/LabelControl.h"
#include "framework/forms/ListControl.h"
#include "framework/forms/SliderControl.h"
#include "framework/forms/TabControl.h"
#include "framework/forms/TreeControl.h"
#include "framework/input/Keyboard.h"

namespace wembric::testing {
namespace {

using Log = std::vector<std::string>;
using Maker = std::function<std::shared_ptr<AudioFormControl>(Log&)>;

// std::to_string writes six decimals. Trailing zeros are cut, then a bare dot: 2.5 gives
// "2.500000", then "2.5", and 40 gives "40.000000", then "40.", then "40".
std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// Each factory captures its arguments by value, so a Maker can be called once per case. The log is
// taken by reference in the handlers, so it must outlive the control.
Maker Button(std::string text, bool enabled, WbKeys shortcut = WbKeys::UNKNOWN, std::string name = "",
             bool useDefault = true) {
    return [=](Log& log) {
        auto button = std::make_shared<ButtonControl>();
        button->SetText(text);
        button->Enabled = enabled;
        button->ShortcutKey = shortcut;
        button->Name = name;
        button->UseDefaultTheme = useDefault;
        button->Clicked.Subscribe([&log](AudioFormControl*) { log.push_back("clicked"); });
        return button;
    };
}

// Both Clicked and CheckedChanged write to the log. The key cases expect only the "checked"
// entries, so key presses on a checkbox produce no "clicked" entry.
Maker Checkbox(std::string text, bool checked, WbKeys shortcut = WbKeys::UNKNOWN, std::string name = "") {
    return [=](Log& log) {
        auto box = std::make_shared<CheckboxControl>();
        box->SetText(text);
        box->Checked = checked;
        box->ShortcutKey = shortcut;
        box->Name = name;
        box->Clicked.Subscribe([&log](AudioFormControl*) { log.push_back("clicked"); });
        box->CheckedChanged.Subscribe([&log](AudioFormControl*, const CheckboxControl::CheckedChangedEventArgs& e) {
            log.push_back(e.Checked ? "checked true" : "checked false");
        });
        return box;
    };
}

// SelectedIndex is set directly, with no check against the items, so an empty list can be given
// index 0. IndexChanged logs the new index and the item's text.
Maker List(std::string text, std::vector<std::string> items, int index, bool speakPosition = true) {
    return [=](Log& log) {
        auto list = std::make_shared<ListControl>();
        list->SetText(text);
        for (const auto& item : items) list->Items.emplace_back(item);
        list->SelectedIndex = index;
        list->SpeakPosition = speakPosition;
        list->Clicked.Subscribe([&log](AudioFormControl*) { log.push_back("clicked"); });
        list->IndexChanged.Subscribe([&log](AudioFormControl*, const ListControl::IndexChangedEventArgs& e) {
            log.push_back("index " + std::to_string(e.SelectedIndex) + " " + e.SelectedItem.ToString());
        });
        return list;
    };
}

// Bounds and step are set before the value. SetValue itself plays and raises ValueChanged, as the
// setter test shows, so tests drain played sounds after Show. A pageStep of 20 takes Page Up from
// 50 to 70.
Maker Slider(std::string text, double minimum, double maximum, double step, double value, bool percent,
             std::string name = "", double pageStep = 20) {
    return [=](Log& log) {
        auto slider = std::make_shared<SliderControl>();
        slider->SetText(text);
        slider->SetMinimum(minimum);
        slider->SetMaximum(maximum);
        slider->SetStep(step);
        slider->PageStep = pageStep;
        slider->ShowPercent = percent;
        slider->Name = name;
        slider->SetValue(value);
        slider->ValueChanged.Subscribe([&log](AudioFormControl*, const SliderControl::ValueChangedEventArgs& e) {
            log.push_back("value " + Number(e.Value));
        });
        return slider;
    };
}

Maker Tabs(std::string text, std::vector<std::string> pages, int index, WbKeys shortcut = WbKeys::UNKNOWN) {
    return [=](Log&) {
        auto tabs = std::make_shared<TabControl>();
        tabs->SetText(text);
        tabs->ShortcutKey = shortcut;
        // Each page gets one empty label, so every page has a control to swap into the form.
        for (const auto& page : pages) tabs->AddPage(page)->AddControl(std::make_shared<LabelControl>());
        tabs->SelectedIndex = index;
        return tabs;
    };
}

Maker Label(std::string text, WbKeys shortcut = WbKeys::UNKNOWN) {
    return [=](Log&) {
        auto label = std::make_shared<LabelControl>();
        label->SetText(text);
        label->ShortcutKey = shortcut;
        return label;
    };
}

// Menus (with Keys and Back under it) and Game.
Maker Tree(std::string text, bool empty = false) {
    return [=](Log&) {
        auto tree = std::make_shared<TreeControl>();
        tree->SetText(text);
        // An empty tree keeps only its root, and its description is just "Keys tree".
        if (empty) return tree;
        tree->Root->AddChild("Game");
        auto menus = tree->Root->AddChild("Menus");
        menus->AddChild("Keys");
        menus->AddChild("Back");
        menus->sortNodes();
        tree->Root->sortNodes();
        return tree;
    };
}

// Fixture whose Show replaces Form on each call, so looped cases each start from a new form with
// one control.
class ControlTest : public FormTest {
protected:
    // A themed form holding one control, focused.
    std::shared_ptr<AudioFormControl> Show(const Maker& make) {
        Form = std::make_shared<AudioForm>();
        Form->Theme = TestTheme();
        // The fixture's Events is passed in, so every control's handlers write to it; cases clear
        // it before acting.
        auto control = make(Events);
        Form->Controls.Add(control);
        return control;
    }

    std::shared_ptr<AudioForm> Form;
    Log Events;
};

// A description is the text, the culture's type name and any state, then the shortcut text. An
// empty shortcut leaves a trailing space. A disabled English button shows two spaces because its
// unavailable text begins with one. Czech and Indonesian slider values use a decimal comma.
TEST_F(ControlTest, DescriptionsFollowTheCulture) {
    struct Case {
        const char* Culture;
        Maker Make;
        std::string Expected;
    };
    const Case cases[] = {
        {"en", Button("OK", true, WbKeys::O), "OK button alt+O"},
        {"en", Button("OK", false, WbKeys::O), "OK button  unavailable alt+O"},
        {"ru", Button("OK", false, WbKeys::O), "OK кнопка недоступно alt+O"},
        {"en", Button("Start", true), "Start button "},
        {"en", Checkbox("Music", true, WbKeys::D1), "Music checkbox checked alt+D1"},
        {"cs-CZ", Checkbox("Music", false), "Music zaškrtávací políčko Nezaškrtnuto "},
        {"en", Label("Hello", WbKeys::H), "Hello alt+H"},
        {"en", List("Mode", {"Easy", "Hard"}, 1, true), "Mode list. Hard 2 of 2 "},
        {"en", List("Mode", {"Easy", "Hard"}, 1, false), "Mode list. Hard "},
        {"en", List("Mode", {}, 0), "Mode list.  "},
        {"tr", List("Mode", {"Easy", "Hard"}, 0), "Mode liste. Easy 1 / 2 "},
        {"en", Slider("Volume", 0, 100, 5, 50, true), "Volume slider: 50% "},
        {"cs", Slider("Speed", 0, 5, 0.5, 2.5, false), "Speed slider: 2,5 "},
        {"id", Slider("Speed", 0, 5, 0.5, 2.5, true), "Speed penggeser: 2,5% "},
        {"en", Tabs("Options", {"General", "Sound"}, 1, WbKeys::T), "Options tab panel Sound tab 2 of 2 alt+T"},
        {"sr-Latn-RS", Tabs("Options", {"General", "Sound"}, 1), "Options kontrola kartica Sound kartica 2 od 2 "},
        {"en", Tabs("Options", {}, 0), "Options tab panel  "},
        {"en", Tree("Keys"), "Keys tree. Menus collapsed 1 of 2 level 1"},
        {"ru", Tree("Keys"), "Keys дерево. Menus свёрнуто 1 из 2 уровень 1"},
        {"en", Tree("Keys", true), "Keys tree"},
    };
    for (const auto& c : cases) {
        Culture::SetCurrentUICulture(c.Culture);
        EXPECT_EQ(Show(c.Make)->Description(), c.Expected) << c.Culture;
    }
}

// In each case, one frame with no keys runs before the frame with the case's keys. Only that
// second frame's speech, sounds and events are compared. The expected pans for the 0–100 sliders
// fit (value − 50) × 1.7, for example 95 gives 76.5 and 0 gives −85. The "flat" slider plays at 0.
TEST_F(ControlTest, KeysSpeakPlayAndRaiseEvents) {
    struct Case {
        const char* What;
        Maker Make;
        std::vector<WbKeys> Keys;
        std::vector<SpokenText> Spoken;
        std::vector<PlayedSound> Sounds;
        Log Events;
        const char* Culture = "en";
    };
    const Case cases[] = {
        {"button Return", Button("OK", true), {WbKeys::RETURN}, {}, {{"Click.wav", 0}}, {"clicked"}},
        {"named button keypad Enter", Button("OK", true, WbKeys::UNKNOWN, "special"), {WbKeys::KP_ENTER}, {},
         {{"Special.wav", 0}}, {"clicked"}},
        {"button without default theme", Button("OK", true, WbKeys::UNKNOWN, "", false), {WbKeys::SPACE}, {}, {},
         {"clicked"}},
        {"disabled button", Button("OK", false), {WbKeys::RETURN}, {}, {}, {}},
        {"checkbox on", Checkbox("Music", false), {WbKeys::SPACE}, {{"checked", true}}, {{"On.wav", 0}},
         {"checked true"}},
        {"checkbox off", Checkbox("Music", true), {WbKeys::RETURN}, {{"unchecked", true}}, {{"Off.wav", 0}},
         {"checked false"}},
        {"checkbox with one sound", Checkbox("Music", false, WbKeys::UNKNOWN, "single"), {WbKeys::SPACE},
         {{"checked", true}}, {}, {"checked true"}},
        {"checkbox in Czech", Checkbox("Music", false), {WbKeys::KP_ENTER}, {{"zaškrtnuto", true}},
         {{"On.wav", 0}}, {"checked true"}, "cs"},
        {"list Down at the end", List("L", {"Alpha", "Beta", "Gamma"}, 2), {WbKeys::DOWN}, {}, {}, {}},
        {"list End at the end", List("L", {"Alpha", "Beta", "Gamma"}, 2), {WbKeys::END}, {}, {}, {}},
        {"list Home", List("L", {"Alpha", "Beta", "Gamma"}, 2), {WbKeys::HOME}, {{"Alpha 1 of 3", true}},
         {{"Move.wav", 0}}, {"index 0 Alpha"}},
        {"list Down without position", List("L", {"Alpha", "Beta"}, 0, false), {WbKeys::DOWN}, {{"Beta ", true}},
         {{"Move.wav", 0}}, {"index 1 Beta"}},
        {"list of one Down", List("L", {"Alpha"}, 0), {WbKeys::DOWN}, {}, {}, {}},
        {"list of one Up", List("L", {"Alpha"}, 0), {WbKeys::UP}, {}, {}, {}},
        {"empty list End", List("L", {}, 0), {WbKeys::END}, {}, {}, {}},
        {"list Return", List("L", {"Alpha", "Beta"}, 1), {WbKeys::RETURN}, {}, {{"Click.wav", 0}}, {"clicked"}},
        {"list Up in Russian", List("L", {"Alpha", "Beta", "Gamma"}, 2), {WbKeys::UP}, {{"Beta 2 из 3", true}},
         {{"Move.wav", 0}}, {"index 1 Beta"}, "ru"},
        {"slider Right at the maximum", Slider("V", 0, 100, 5, 100, true), {WbKeys::RIGHT}, {}, {}, {}},
        {"slider Left", Slider("V", 0, 100, 5, 100, true), {WbKeys::LEFT}, {{"95%", true}}, {{"Slide.wav", 76.5f}},
         {"value 95"}},
        {"unpanned slider Down", Slider("V", 0, 100, 5, 100, false, "flat"), {WbKeys::DOWN}, {{"95", true}},
         {{"Slide.wav", 0}}, {"value 95"}},
        {"slider Home at the minimum", Slider("V", 0, 100, 5, 0, true), {WbKeys::HOME}, {}, {}, {}},
        {"slider Page Up", Slider("V", 0, 100, 5, 50, false), {WbKeys::PAGEUP}, {{"70", true}},
         {{"Slide.wav", 34}}, {"value 70"}},
        {"slider Page Down stops at the minimum", Slider("V", 0, 100, 5, 10, false), {WbKeys::PAGEDOWN},
         {{"0", true}}, {{"Slide.wav", -85}}, {"value 0"}},
        {"slider End", Slider("V", 0, 100, 5, 50, false), {WbKeys::END}, {{"100", true}}, {{"Slide.wav", 85}},
         {"value 100"}},
        {"slider Up in Czech", Slider("V", 0, 5, 0.5, 2, false), {WbKeys::UP}, {{"2,5", true}},
         {{"Slide.wav", 0}}, {"value 2.5"}, "cs"},
        {"tabs Left on the first page", Tabs("T", {"General", "Sound", "Keys"}, 0), {WbKeys::LEFT}, {}, {}, {}},
        {"tabs Right", Tabs("T", {"General", "Sound", "Keys"}, 0), {WbKeys::RIGHT}, {{"Sound tab 2 of 3", true}},
         {{"Tab.wav", 0}}, {}},
        {"tabs End", Tabs("T", {"General", "Sound", "Keys"}, 0), {WbKeys::END}, {{"Keys sekme 3 / 3", true}},
         {{"Tab.wav", 0}}, {}, "tr"},
        {"tabs without pages", Tabs("T", {}, 0), {WbKeys::RIGHT}, {}, {}, {}},
        {"label Return", Label("Hello"), {WbKeys::RETURN}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Culture::SetCurrentUICulture(c.Culture);
        Events.clear();
        Show(c.Make);
        TakePlayed();
        TakeSpoken();
        // Empty key frame, then the case's keys on the next frame.
        Press({});
        Form->Update(16);
        Press(c.Keys);
        Form->Update(16);
        EXPECT_EQ(TakeSpoken(), c.Spoken);
        EXPECT_EQ(TakePlayed(), c.Sounds);
        EXPECT_EQ(Events, c.Events);
    }
}

// Setting 40 again still plays the slide sound at −17, which is (40 − 50) × 1.7, and logs "value
// 40" without speaking. PanStep 8.5 matches a step of 5 times 1.7, and it drops to 0 when the step
// is 0.
TEST_F(ControlTest, SliderSetterPlaysAndRaisesEvenForTheSameValue) {
    auto slider = std::static_pointer_cast<SliderControl>(Show(Slider("V", 0, 100, 5, 40, false)));
    TakePlayed();
    Events.clear();
    slider->SetValue(40);
    EXPECT_EQ(TakePlayed(), (std::vector<PlayedSound>{{"Slide.wav", -17}}));
    EXPECT_EQ(Events, Log{"value 40"});
    EXPECT_TRUE(TakeSpoken().empty());
    EXPECT_DOUBLE_EQ(slider->PanStep(), 8.5);
    EXPECT_DOUBLE_EQ(slider->UpdatePanStep(), 20);
    slider->SetStep(0);
    EXPECT_EQ(slider->PanStep(), 0);
}

// Page controls start with TabControl set and no Owner. Once the focused tab panel updates, the
// selected page's controls sit just after it in Controls and are owned by the form. Turning the
// page swaps them out, and their Owner returns to nullptr.
TEST_F(ControlTest, TabPagesReplaceTheirControlsInTheForm) {
    Form = std::make_shared<AudioForm>();
    Form->Theme = TestTheme();
    auto before = std::make_shared<ButtonControl>();
    auto tabs = std::make_shared<TabControl>();
    auto after = std::make_shared<ButtonControl>();
    auto music = std::make_shared<CheckboxControl>();
    auto hint = std::make_shared<LabelControl>();
    auto volume = std::make_shared<SliderControl>();
    tabs->SetText("Options");
    tabs->AddPage("General")->AddControls({music, hint});
    tabs->AddPage("Sound")->AddControl(volume);
    tabs->AddPage("Keys");
    for (auto control : std::initializer_list<std::shared_ptr<AudioFormControl>>{before, tabs, after}) {
        Form->Controls.Add(control);
    }
    auto controls = [&] {
        std::vector<AudioFormControl*> list;
        for (const auto& control : Form->Controls) list.push_back(control.get());
        return list;
    };
    EXPECT_EQ(music->TabControl, tabs.get());
    EXPECT_EQ(music->Owner, nullptr);

    // FocusedIndex is set directly, with no focus events, so the following update is the first to
    // insert the General page's controls.
    Form->FocusedIndex = 1;
    Press({});
    Form->Update(16);
    EXPECT_EQ(controls(), (std::vector<AudioFormControl*>{before.get(), tabs.get(), music.get(), hint.get(), after.get()}));
    EXPECT_EQ(music->Owner, Form.get());

    Press({WbKeys::RIGHT});
    Form->Update(16);
    EXPECT_EQ(controls(), (std::vector<AudioFormControl*>{before.get(), tabs.get(), volume.get(), after.get()}));
    EXPECT_EQ(music->Owner, nullptr);
    EXPECT_EQ(volume->Owner, Form.get());
    EXPECT_EQ(Speech->LastText(), "Sound tab 2 of 3");

    // Ctrl+Tab from inside a page turns to the next page and focuses the tab control.
    Form->FocusControl(2);
    TakeSpoken();
    Press({WbKeys::LCTRL, WbKeys::TAB});
    Form->Update(16);
    EXPECT_EQ(Form->FocusedIndex, 1);
    EXPECT_EQ(tabs->SelectedIndex, 2);
    // The Keys page has no controls, so only the button before, the tab panel and the button after
    // remain.
    EXPECT_EQ(controls(), (std::vector<AudioFormControl*>{before.get(), tabs.get(), after.get()}));
    EXPECT_EQ(TakeSpoken(), (std::vector<SpokenText>{{"Keys tab 3 of 3", true}}));
    EXPECT_FALSE(Keyboard::CurrentState[static_cast<size_t>(WbKeys::TAB)]);

    // Ctrl+Shift+Tab on the first page only takes the key.
    Press({WbKeys::HOME});
    Form->Update(16);
    Form->FocusControl(3);
    TakeSpoken();
    TakePlayed();
    // On the first page, Ctrl+Shift+Tab does not wrap: no page change, speech or sound, and focus
    // stays on hint.
    Press({WbKeys::LCTRL, WbKeys::LSHIFT, WbKeys::TAB});
    Form->Update(16);
    EXPECT_EQ(Form->FocusedIndex, 3);
    EXPECT_EQ(tabs->SelectedIndex, 0);
    EXPECT_TRUE(TakeSpoken().empty());
    EXPECT_TRUE(TakePlayed().empty());
    EXPECT_FALSE(Keyboard::CurrentState[static_cast<size_t>(WbKeys::TAB)]);
}

// An item may carry a std::any value and a text function. The function is called when the item is
// described, so changing language to "Uno" after adding shows in the description. A plain text
// item reads back through As<std::string>.
TEST_F(ControlTest, ListItemsKeepTheirValuesAndLiveTexts) {
    std::string language = "One";
    auto list = std::static_pointer_cast<ListControl>(Show(List("L", {}, 0)));
    list->Items.emplace_back(std::any(7), [&language] { return language; });
    list->Items.emplace_back("Two");
    language = "Uno";
    ASSERT_NE(list->SelectedItem(), nullptr);
    EXPECT_EQ(*list->SelectedItem()->As<int>(), 7);
    EXPECT_EQ(list->Description(), "L list. Uno 1 of 2 ");
    // From index 0 of two items, MoveDown(true, 5) leaves the selection at 0, while MoveUp(true,
    // 1) lands on 1.
    list->MoveDown(true, 5);
    EXPECT_EQ(list->SelectedIndex, 0);
    list->MoveUp(true, 1);
    EXPECT_EQ(list->SelectedIndex, 1);
    EXPECT_EQ(*list->SelectedItem()->As<std::string>(), "Two");
}

}  // namespace
}  // namespace wembric::testing
