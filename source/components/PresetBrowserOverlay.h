#pragma once

#include "components/BrowserSearchBox.h"
#include "components/PresetBrowserDataProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A full-size overlay over the main panel: dims it and shows a 900 x 550 browser with a search box,
// categories with counts, the matching entries and the highlighted entry's details. Up/Down and
// the arrow buttons preview each entry at once and keep the browser open; a click, a double-click
// or Return chooses and closes; Escape, the X and a click outside close without a choice (the
// owner is told which, and gives back what it previewed). The keyboard focus stays in the search box: typing searches, and
// the browsing keys work from there as from anywhere in the browser. It deletes itself (asynchronously) when dismissed; at most one is
// open per parent.
class PresetBrowserOverlay : public juce::Component,
                             private juce::TextEditor::Listener
{
public:
    using SelectionCallback = std::function<void (const juce::String&)>;
    // Told once when the browser closes: whether an entry was chosen. Closing with the window
    // (closeIn) keeps what was heard, as a choice.
    using ClosedCallback = std::function<void (bool chosen)>;

    // Opens a browser over parent; none when the parent has one open already (or there is no
    // parent). The overlay belongs to the parent until it dismisses itself.
    static PresetBrowserOverlay* show (juce::Component* parent, std::unique_ptr<PresetBrowserDataProvider> provider,
                                       SelectionCallback onPresetSelected, ClosedCallback onClosed = {});
    static PresetBrowserOverlay* findIn (juce::Component& parent);
    // Deletes an open browser at once (the parent is going away).
    static void closeIn (juce::Component& parent);

    ~PresetBrowserOverlay() override;

    void dismiss (bool chosen = false);
    void choosePreset (int row);
    void moveSelection (int delta);
    void selectCategoryRow (int row);
    // What typing does: the search box holds the text and the lists follow at once.
    void applySearchText (const juce::String& text);

    const juce::StringArray& getCategories() const noexcept { return categories; }
    const juce::StringArray& getFilteredItems() const noexcept { return filteredItems; }
    juce::String getSelectedCategory() const { return selectedCategory; }
    int getSelectedRow() const noexcept { return selectedRow; }
    bool isDismissed() const noexcept { return dismissed; }
    // The count a category row shows (all entries for "All"), whatever the search text.
    int getCategoryCount (int row) const;
    BrowserSearchBox& getSearchBox() noexcept { return searchBox; }
    juce::Button& getPreviousButton() noexcept { return previousButton; }
    juce::Button& getNextButton() noexcept { return nextButton; }
    juce::ListBox& getEntryList() noexcept { return presetList; }
    juce::ListBox& getCategoryList() noexcept { return categoryList; }
    juce::Component& getContentPanel() noexcept { return contentPanel; }
    juce::String getDetailName() const { return detailName.getText(); }
    juce::String getDetailCategory() const { return detailCategory.getText(); }
    juce::String getDetailDescription() const { return detailDescription.getText(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    // Clicks on the lists, buttons or details leave the keyboard with the search box.
    void focusGained (FocusChangeType cause) override;

private:
    class CategoryListModel;
    class PresetListModel;

    explicit PresetBrowserOverlay (std::unique_ptr<PresetBrowserDataProvider> provider);

    void textEditorTextChanged (juce::TextEditor&) override { rebuildCategories(); }
    void rebuildCategories();
    void refilterPresets();
    void updateDetail();
    juce::String searchText() const;
    void moveCategory (int delta);
    bool handleNavigationKey (const juce::KeyPress& key);

    std::unique_ptr<PresetBrowserDataProvider> provider;
    SelectionCallback onPresetSelected;
    ClosedCallback onClosed;
    void reportClosed (bool chosen);
    juce::StringArray categories;
    juce::String selectedCategory;
    juce::StringArray filteredItems;
    int selectedRow = -1;
    bool dismissed = false;

    juce::Component contentPanel;
    juce::Label title { "Title" }, subtitle { "Subtitle" };
    juce::TextButton closeButton { "X" };
    BrowserSearchBox searchBox { "Search" };
    std::unique_ptr<CategoryListModel> categoryModel;
    std::unique_ptr<PresetListModel> presetModel;
    juce::ListBox categoryList, presetList;
    juce::Label detailName { "DetailName" }, detailCategory { "DetailCategory" };
    juce::TextEditor detailDescription { "DetailDescription" };
    juce::TextButton previousButton, nextButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserOverlay)
};
