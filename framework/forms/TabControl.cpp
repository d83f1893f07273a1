/*
 * Lays a tab control's pages out in the owning form's control list. TabPage stores controls and
 * marks each with its tab control. Update first inserts the selected page's controls right after
 * the tab control. It then turns keys and the Ctrl+Tab request flags into a new SelectedIndex. On
 * a change it swaps the old page's controls for the new page's, plays the switch sound and speaks
 * the page. The swap expects the shown controls to sit directly after the tab control.
 */
#include "framework/forms/TabControl.h"

#include <algorithm>
#include <stdexcept>

#include "framework/forms/AudioForm.h"
#include "framework/forms/AudioFormTexts.h"
#include "framework/forms/AudioFormTheme.h"
#include "framework/input/Keyboard.h"
#include "framework/speech/Speech.h"

namespace wembric {

void TabPage::AddControl(std::shared_ptr<AudioFormControl> control) {
    InsertControl(static_cast<int32_t>(Controls.size()), std::move(control));
}

void TabPage::AddControls(const std::vector<std::shared_ptr<AudioFormControl>>& controls) {
    for (const auto& control : controls) AddControl(control);
}

void TabPage::InsertControl(int32_t index, std::shared_ptr<AudioFormControl> control) {
    if (index < 0 || index > static_cast<int32_t>(Controls.size())) {
        throw std::out_of_range("Index was out of range of the page's controls.");
    }
    // The control takes the page's tab control, which is null once that control is gone.
    control->TabControl = TabControl;
    Controls.insert(Controls.begin() + index, std::move(control));
}

TabControl::TabControl() { AudioFormControl::TabControl = this; }

TabControl::~TabControl() {
    for (const auto& page : TabPages) {
        // Pages kept alive through their shared pointers keep no pointer to the destroyed control;
        // a control is cleared only while it still names this one.
        page->TabControl = nullptr;
        for (const auto& control : page->Controls) {
            if (control->TabControl == this) control->TabControl = nullptr;
        }
    }
}

std::shared_ptr<TabPage> TabControl::AddPage(const std::string& text) {
    auto page = std::make_shared<TabPage>(*this);
    page->Text = text;
    TabPages.push_back(page);
    return page;
}

std::shared_ptr<TabPage> TabControl::SelectedPage() const {
    if (SelectedIndex < 0 || SelectedIndex >= static_cast<int32_t>(TabPages.size())) return nullptr;
    return TabPages[static_cast<size_t>(SelectedIndex)];
}

void TabControl::Update(float) {
    auto pageCount = static_cast<int32_t>(TabPages.size());
    // A tab control without pages has nothing to show or switch.
    if (pageCount == 0 || Owner == nullptr) return;
    // While the tab control is not in the form, nothing happens, and pending insertions and page
    // requests wait.
    int32_t self = Owner->Controls.IndexOf(this);
    if (self < 0) return;
    if (PagePending) {
        if (auto page = SelectedPage()) Owner->Controls.InsertRange(self + 1, page->Controls);
        PagePending = false;
    }
    int32_t old = SelectedIndex;
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::RIGHT) || NextPageRequested) {
        // There is no wrap: on the last of 3 pages, index 2, Right gives min(2, 3) = 2, so the
        // index is unchanged and nothing is played or spoken.
        SelectedIndex = std::min(pageCount - 1, SelectedIndex + 1);
        NextPageRequested = false;
    }
    if (Keyboard::IsKeyPressedOrRepeated(WbKeys::LEFT) || PreviousPageRequested) {
        SelectedIndex = std::max(0, SelectedIndex - 1);
        PreviousPageRequested = false;
    }
    if (Keyboard::IsKeyPressed(WbKeys::HOME)) SelectedIndex = 0;
    if (Keyboard::IsKeyPressed(WbKeys::END)) SelectedIndex = pageCount - 1;
    if (SelectedIndex == old) return;
    ShowPageControls(old);
    if (const AudioFormTheme* theme = Theme()) PlaySound(theme->TabSwitchSound(Name, UseDefaultTheme));
    AnnouncePage();
}

// Replaces the old page's controls after the tab control by those of the selected page.
void TabControl::ShowPageControls(int32_t oldIndex) {
    ControlCollection& controls = Owner->Controls;
    int32_t after = controls.IndexOf(this) + 1;
    if (oldIndex >= 0 && oldIndex < static_cast<int32_t>(TabPages.size())) {
        auto shown = static_cast<int32_t>(TabPages[static_cast<size_t>(oldIndex)]->Controls.size());
        // The count is clamped to what follows the tab control, so the range stays inside the
        // list. With the tab control at 2 and 3 old controls, indexes 3 to 5 are removed.
        controls.RemoveRange(after, std::min(shown, controls.Count() - after));
    }
    if (auto page = SelectedPage()) controls.InsertRange(after, page->Controls);
}

void TabControl::AnnouncePage() {
    if (SelectedPage() == nullptr) return;
    Speech::Speak(PageText());
}

std::string TabControl::Description() const {
    std::string page = SelectedPage() == nullptr ? std::string() : PageText();
    return Text() + " " + AudioFormTexts::Get("TabControlName") + " " + page + " " + ShortcutText();
}

std::string TabControl::PageText() const {
    // Callers check that a page is selected first; the position is 1-based, so index 1 of 3 pages
    // gives ItemsCount(2, 3).
    return SelectedPage()->Text + " " + AudioFormTexts::Get("TabPageName") + " " +
           AudioFormTexts::ItemsCount(SelectedIndex + 1, static_cast<int32_t>(TabPages.size()));
}

}  // namespace wembric
