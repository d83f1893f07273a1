// A tab control with pages of controls. Only the selected page's controls stand in the form,
// right after the tab control; Left and Right (with repeat), Home and End, and Ctrl+Tab /
// Ctrl+Shift+Tab from inside a page switch pages, which plays the theme's switch sound and
// announces the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/forms/AudioFormControl.h"

namespace wembric {

class TabControl;

class TabPage {
public:
    explicit TabPage(wembric::TabControl& owner) : TabControl(&owner) {}

    // The page title.
    std::string Text;
    std::vector<std::shared_ptr<AudioFormControl>> Controls;
    // The owner; null once it is gone.
    wembric::TabControl* TabControl;

    // Adds a control to the page and makes it belong to the page's tab control.
    void AddControl(std::shared_ptr<AudioFormControl> control);
    void AddControls(const std::vector<std::shared_ptr<AudioFormControl>>& controls);
    // Inserts a control at an index from 0 to the page's count; std::out_of_range otherwise.
    void InsertControl(int32_t index, std::shared_ptr<AudioFormControl> control);
};

class TabControl : public AudioFormControl {
public:
    TabControl();
    // The pages' controls no longer belong to a tab control.
    ~TabControl() override;

    std::vector<std::shared_ptr<TabPage>> TabPages;
    int32_t SelectedIndex = 0;
    // Set until the first update puts the selected page's controls into the form.
    bool PagePending = true;
    // Page turns asked for by the form's Ctrl+Tab and Ctrl+Shift+Tab.
    bool PreviousPageRequested = false;
    bool NextPageRequested = false;

    // Adds a new page with the given title and returns it.
    std::shared_ptr<TabPage> AddPage(const std::string& text);
    // The selected page, or null when there is none.
    std::shared_ptr<TabPage> SelectedPage() const;

    void Update(float ms) override;
    // Speaks "Sound tab 2 of 3": the page's title, the page kind and its position.
    void AnnouncePage();
    // "Options tab panel Sound tab 2 of 3 alt+O".
    std::string Description() const override;

private:
    std::string PageText() const;
    void ShowPageControls(int32_t oldIndex);
};

}  // namespace wembric
