/*
 * Implements a preset chooser that covers its parent. show creates at most one overlay per parent.
 * The two list models read categories and filteredItems straight from the overlay.
 * rebuildCategories calls refilterPresets, which calls updateDetail, so any change to the search
 * or the category flows down to the preset list and the detail text. Keys reach
 * handleNavigationKey through the search box's onNavigationKey hook or through keyPressed. Escape,
 * the close button, a click outside the panel and a choice all go through dismiss, which reports
 * onClosed once and deletes the overlay on a later message-loop turn.
 */
#include "components/PresetBrowserOverlay.h"

#include <utility>

#include "components/Palette.h"
#include "diagnostics/DiagnosticLog.h"

class PresetBrowserOverlay::CategoryListModel : public juce::ListBoxModel
{
public:
    explicit CategoryListModel (PresetBrowserOverlay& o) : overlay (o) {}

    // The row count is read from the overlay each time, so updateContent after categories changes
    // is enough.
    int getNumRows() override { return overlay.categories.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
    {
        if (row < 0 || row >= overlay.categories.size())
            return;
        const auto& name = overlay.categories[row];
        // An empty selectedCategory stands for "All", so row 0 is highlighted then.
        const bool selected = name == overlay.selectedCategory || (row == 0 && overlay.selectedCategory.isEmpty());
        if (selected)
        {
            g.setColour (Palette::atAlpha (Palette::electricCyan, 0.12));
            g.fillRect (0, 0, width, height);
            g.setColour (Palette::electricCyan);
            g.fillRect (0, 0, 2, height);
        }
        g.setFont (Palette::font (11.0f));
        g.setColour (selected ? Palette::electricCyan : Palette::textBright);
        // The name leaves 50 px on the right for the count.
        g.drawText (name, 10, 0, width - 50, height, juce::Justification::centredLeft, true);

        // Counts come from the provider, not from the filter, so they show a category's full size
        // even during a search. A count of zero draws nothing.
        if (const int count = overlay.getCategoryCount (row); count > 0)
        {
            g.setFont (Palette::font (9.0f));
            g.setColour (Palette::textDim);
            g.drawText (juce::String (count), width - 40, 0, 30, height, juce::Justification::centredRight);
        }
    }

    void listBoxItemClicked (int row, const juce::MouseEvent&) override { overlay.selectCategoryRow (row); }

private:
    PresetBrowserOverlay& overlay;
};

class PresetBrowserOverlay::PresetListModel : public juce::ListBoxModel
{
public:
    explicit PresetListModel (PresetBrowserOverlay& o) : overlay (o) {}

    int getNumRows() override { return overlay.filteredItems.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
    {
        if (row < 0 || row >= overlay.filteredItems.size())
            return;
        // The highlight follows the overlay's selectedRow, not the ListBox's own selection.
        const bool highlighted = row == overlay.selectedRow;
        if (highlighted)
        {
            g.setColour (Palette::atAlpha (Palette::electricCyan, 0.15));
            g.fillRect (0, 0, width, height);
        }
        g.setFont (Palette::font (11.0f));
        g.setColour (highlighted ? Palette::electricCyan : Palette::textBright);
        g.drawText (overlay.filteredItems[row], 10, 0, width - 20, height, juce::Justification::centredLeft, true);
    }

    // A single click already chooses the preset and closes the overlay.
    void listBoxItemClicked (int row, const juce::MouseEvent&) override { overlay.choosePreset (row); }
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override { overlay.choosePreset (row); }

    juce::String getTooltipForRow (int row) override
    {
        // The tooltip gives the whole name, which the row may cut off.
        return row >= 0 && row < overlay.filteredItems.size() ? overlay.filteredItems[row] : juce::String();
    }

private:
    PresetBrowserOverlay& overlay;
};

//==============================================================================
PresetBrowserOverlay* PresetBrowserOverlay::findIn (juce::Component& parent)
{
    // The search runs from the last child, the front-most one, and returns the first overlay it
    // meets.
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        if (auto* open = dynamic_cast<PresetBrowserOverlay*> (parent.getChildComponent (i)))
            return open;
    return nullptr;
}

PresetBrowserOverlay* PresetBrowserOverlay::show (juce::Component* parent, std::unique_ptr<PresetBrowserDataProvider> provider,
                                                  SelectionCallback callback, ClosedCallback closed)
{
    // A null parent is logged, and nothing is created or called.
    if (parent == nullptr)
    {
        Pulsekin::logLine ("PresetBrowserOverlay::show - null parent");
        return nullptr;
    }
    // With an overlay already open, nullptr is returned. The provider passed in is destroyed with
    // its unique_ptr, and neither callback is ever called.
    if (findIn (*parent) != nullptr)
        return nullptr;

    // The parent does not own its children in JUCE, so this overlay is deleted by dismiss or
    // closeIn, not by the parent.
    auto* overlay = new PresetBrowserOverlay (std::move (provider));
    overlay->onPresetSelected = std::move (callback);
    overlay->onClosed = std::move (closed);
    // Covering the whole parent lets clicks outside the panel reach mouseDown. The bounds are set
    // once here; resized then centres the panel.
    overlay->setBounds (0, 0, parent->getWidth(), parent->getHeight());
    parent->addAndMakeVisible (overlay);
    overlay->toFront (true);

    juce::Component::SafePointer<juce::TextEditor> search (&overlay->searchBox);
    // Focus is taken on a later message-loop turn, once the overlay is on screen. The SafePointer
    // turns this into a no-op if the overlay was deleted first.
    juce::MessageManager::callAsync ([search]
    {
        if (search != nullptr && search->isShowing())
            search->grabKeyboardFocus();
    });
    return overlay;
}

void PresetBrowserOverlay::closeIn (juce::Component& parent)
{
    // Each delete runs the destructor, which reports onClosed with true unless dismiss already
    // reported. The destructor also takes the overlay out of its parent, so the loop ends when no
    // overlay is left. A pending dismiss then finds its SafePointer empty.
    while (auto* open = findIn (parent))
        delete open;
}

PresetBrowserOverlay::PresetBrowserOverlay (std::unique_ptr<PresetBrowserDataProvider> p) : provider (std::move (p))
{
    // Needed so keyPressed sees keys when the search box does not have focus.
    setWantsKeyboardFocus (true);
    // The panel ignores clicks but its children do not. A click on empty panel space therefore
    // reaches the overlay's mouseDown, which keeps it open because the point is inside the panel.
    contentPanel.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (contentPanel);

    const auto label = [this] (juce::Label& target, const juce::String& text, float height, juce::Colour colour)
    {
        target.setText (text, juce::dontSendNotification);
        target.setFont (Palette::font (height));
        target.setColour (juce::Label::textColourId, colour);
        target.setJustificationType (juce::Justification::centredLeft);
        contentPanel.addAndMakeVisible (target);
    };
    // Without a provider the title is fixed and the subtitle empty; every later use of the
    // provider is guarded.
    label (title, provider != nullptr ? provider->getTitle() : juce::String ("Preset Browser"), 14.0f, Palette::textBright);
    label (subtitle, provider != nullptr ? provider->getSubtitle() : juce::String(), 10.0f, Palette::textDim);

    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton.setColour (juce::TextButton::textColourOffId, Palette::textDim);
    closeButton.onClick = [this] { dismiss(); };
    contentPanel.addAndMakeVisible (closeButton);

    searchBox.setFont (Palette::font (11.0f));
    searchBox.setTextToShowWhenEmpty ("Search presets...", juce::Colour (0xff808088));
    searchBox.setColour (juce::TextEditor::backgroundColourId, Palette::panel);
    searchBox.setColour (juce::TextEditor::textColourId, Palette::textBright);
    searchBox.setColour (juce::TextEditor::outlineColourId, Palette::outline);
    searchBox.setColour (juce::TextEditor::focusedOutlineColourId, Palette::atAlpha (Palette::electricCyan, 0.6));
    searchBox.addListener (this);
    searchBox.onNavigationKey = [this] (const juce::KeyPress& key) { return handleNavigationKey (key); };
    contentPanel.addAndMakeVisible (searchBox);

    // The models are created before the lists are given them; the destructor detaches them before
    // they are destroyed.
    categoryModel = std::make_unique<CategoryListModel> (*this);
    presetModel = std::make_unique<PresetListModel> (*this);
    const auto list = [this] (juce::ListBox& box, juce::ListBoxModel& model, const char* name)
    {
        box.setName (name);
        box.setModel (&model);
        box.setRowHeight (28);
        box.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        box.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
        box.setWantsKeyboardFocus (false);
        contentPanel.addAndMakeVisible (box);
    };
    list (categoryList, *categoryModel, "Categories");
    list (presetList, *presetModel, "Presets");

    label (detailName, {}, 14.0f, Palette::electricCyan);
    label (detailCategory, {}, 10.0f, Palette::textDim);
    detailDescription.setFont (Palette::font (10.0f));
    detailDescription.setColour (juce::TextEditor::textColourId, Palette::textDim);
    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId })
        detailDescription.setColour (id, juce::Colours::transparentBlack);
    detailDescription.setMultiLine (true, true);
    detailDescription.setReadOnly (true);
    detailDescription.setScrollbarsShown (false);
    detailDescription.setCaretVisible (false);
    contentPanel.addAndMakeVisible (detailDescription);

    previousButton.setButtonText (juce::String::charToString ((juce::juce_wchar) 0x25c0));
    nextButton.setButtonText (juce::String::charToString ((juce::juce_wchar) 0x25b6));
    for (auto* button : { &previousButton, &nextButton })
    {
        button->setColour (juce::TextButton::buttonColourId, Palette::surfaceRaised);
        button->setColour (juce::TextButton::textColourOffId, Palette::textBright);
        contentPanel.addAndMakeVisible (*button);
    }
    // No button keeps the keyboard: Return must choose the entry, not press the focused button.
    for (auto* button : { &previousButton, &nextButton, &closeButton })
        button->setWantsKeyboardFocus (false);
    detailDescription.setWantsKeyboardFocus (false);
    // Previous and next move the highlight and report the preset without closing.
    previousButton.onClick = [this] { moveSelection (-1); };
    nextButton.onClick = [this] { moveSelection (1); };

    // Fills both lists now that the models are attached; without a provider nothing is listed.
    rebuildCategories();
}

PresetBrowserOverlay::~PresetBrowserOverlay()
{
    // onClosed is reported with chosen true only if nothing was reported before; after dismiss it
    // is already empty, so it never fires twice.
    reportClosed (true);
    searchBox.removeListener (this);
    // Detaching the models keeps the lists from calling models that are destroyed with the
    // overlay.
    categoryList.setModel (nullptr);
    presetList.setModel (nullptr);
}

//==============================================================================
void PresetBrowserOverlay::resized()
{
    // The panel is a fixed 900 by 550 px centred in the overlay; on a smaller parent its origin
    // goes negative. Every child below is placed in panel coordinates.
    contentPanel.setBounds ((getWidth() - 900) / 2, (getHeight() - 550) / 2, 900, 550);
    closeButton.setBounds (850, 20, 30, 30);
    title.setBounds (20, 20, 830, 30);
    subtitle.setBounds (20, 50, 860, 16);
    searchBox.setBounds (20, 70, 860, 28);
    categoryList.setBounds (20, 106, 200, 424);
    presetList.setBounds (232, 106, 400, 424);
    detailName.setBounds (652, 114, 220, 24);
    detailCategory.setBounds (652, 142, 220, 18);
    detailDescription.setBounds (652, 168, 220, 316);
    previousButton.setBounds (652, 492, 50, 30);
    nextButton.setBounds (712, 492, 50, 30);
}

void PresetBrowserOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.6f));
    // paint works in overlay coordinates, so each box is offset by the panel's bounds.
    const auto b = contentPanel.getBounds().toFloat();
    g.setColour (Palette::atAlpha (Palette::electricCyan, 0.08));
    g.drawRoundedRectangle (b.expanded (2.0f), 10.0f, 2.0f);
    g.setColour (Palette::background);
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (Palette::atAlpha (Palette::electricCyan, 0.4));
    g.drawRoundedRectangle (b, 8.0f, 0.5f);

    g.setColour (Palette::atAlpha (Palette::surface, 0.3));
    // 106 is the lists' top. Taking off 126 leaves the 20 px bottom margin, so at 550 px the boxes
    // are 424 px high like the lists. The third box spans 644 to 880.
    const float top = b.getY() + 106.0f;
    const float height = b.getHeight() - 126.0f;
    g.fillRoundedRectangle (b.getX() + 20.0f, top, 200.0f, height, 4.0f);
    g.fillRoundedRectangle (b.getX() + 232.0f, top, 400.0f, height, 4.0f);
    g.fillRoundedRectangle (b.getX() + 644.0f, top, b.getWidth() - 664.0f, height, 4.0f);
}

//==============================================================================
juce::String PresetBrowserOverlay::searchText() const
{
    // Matching is a case-insensitive substring test. Leading and trailing spaces are dropped, so
    // an all-blank search counts as empty.
    return searchBox.getText().trim().toLowerCase();
}

int PresetBrowserOverlay::getCategoryCount (int row) const
{
    if (provider == nullptr || row < 0 || row >= categories.size())
        return 0;
    // Row 0 counts every item. This runs from each row's paint, so the provider is asked again on
    // every repaint.
    return row == 0 ? provider->getAllItems().size() : provider->getItemsInCategory (categories[row]).size();
}

void PresetBrowserOverlay::rebuildCategories()
{
    if (provider == nullptr)
        return;

    const auto search = searchText();
    const auto matches = [&search] (const juce::String& item) { return search.isEmpty() || item.toLowerCase().contains (search); };
    // "All" comes first, then the provider's categories. During a search only categories with at
    // least one matching item are kept: a search for "bass" keeps only categories holding an item
    // whose name contains "bass".
    categories = { "All" };
    for (const auto& category : provider->getCategories())
    {
        if (search.isEmpty())
        {
            categories.add (category);
            continue;
        }
        for (const auto& item : provider->getItemsInCategory (category))
            if (matches (item))
            {
                categories.add (category);
                break;
            }
    }
    // A selected category left without matches falls back to All, so the preset list is not
    // emptied by a category that is no longer listed. An empty search lists every category, so
    // nothing is reset then.
    if (search.isNotEmpty() && selectedCategory.isNotEmpty() && ! categories.contains (selectedCategory))
        selectedCategory.clear();

    categoryList.updateContent();
    categoryList.repaint();
    refilterPresets();
}

void PresetBrowserOverlay::refilterPresets()
{
    if (provider == nullptr)
        return;

    const auto search = searchText();
    // An empty selectedCategory means every item.
    const auto source = selectedCategory.isEmpty() ? provider->getAllItems() : provider->getItemsInCategory (selectedCategory);
    filteredItems.clearQuick();
    for (const auto& item : source)
        if (search.isEmpty() || item.toLowerCase().contains (search))
            filteredItems.add (item);

    // Every refilter drops the highlight. The next moveSelection then starts from -1: Down goes to
    // the first row, Up to the last.
    selectedRow = -1;
    presetList.updateContent();
    presetList.deselectAllRows();
    presetList.repaint();
    updateDetail();
}

void PresetBrowserOverlay::updateDetail()
{
    // With no preset highlighted, the detail shows the selected category and its description, or a
    // prompt when All is selected.
    if (selectedRow < 0 || selectedRow >= filteredItems.size())
    {
        detailName.setText (selectedCategory, juce::dontSendNotification);
        detailCategory.setText (selectedCategory.isEmpty() ? "Select a preset" : "", juce::dontSendNotification);
        detailDescription.setText (provider != nullptr && selectedCategory.isNotEmpty() ? provider->getCategoryDescription (selectedCategory)
                                                                                        : juce::String(),
                                   false);
        return;
    }

    const auto& entry = filteredItems[selectedRow];
    // The category is looked up from the entry, not taken from the selection, so it is right under
    // All too.
    const auto category = provider != nullptr ? provider->getCategoryForItem (entry) : juce::String();
    detailName.setText (entry, juce::dontSendNotification);
    detailCategory.setText (category, juce::dontSendNotification);
    detailDescription.setText (provider != nullptr ? provider->getCategoryDescription (category) : juce::String(), false);
}

void PresetBrowserOverlay::applySearchText (const juce::String& text)
{
    // The text is set without a change message, which is why rebuildCategories is called here
    // directly.
    searchBox.setText (text, false);
    rebuildCategories();
}

void PresetBrowserOverlay::selectCategoryRow (int row)
{
    if (row < 0 || row >= categories.size())
        return;
    // Row 0 is stored as the empty string, meaning All.
    selectedCategory = row == 0 ? juce::String() : categories[row];
    refilterPresets();
    categoryList.repaint();
}

void PresetBrowserOverlay::moveCategory (int delta)
{
    if (categories.isEmpty())
        return;
    // All counts as index -1, as does a name no longer in the list. Right from All goes to row 1,
    // capped at the last row; Left from All or row 1 gives All. With All, A and B and B selected,
    // Right stays on B and Left gives A.
    const int i = selectedCategory.isEmpty() ? -1 : categories.indexOf (selectedCategory);
    const int next = delta > 0 ? juce::jmin (categories.size() - 1, i < 0 ? 1 : i + 1) : (i < 1 ? 0 : i - 1);
    selectedCategory = next == 0 ? juce::String() : categories[next];
    refilterPresets();
    categoryList.repaint();
}

void PresetBrowserOverlay::moveSelection (int delta)
{
    const int count = filteredItems.size();
    if (count == 0)
        return;
    // The selection wraps. Down from the last row goes to the first; Up from the first, or from
    // -1, goes to the last.
    int next = selectedRow + delta;
    if (next < 0)
        next = count - 1;
    else if (next >= count)
        next = 0;

    selectedRow = next;
    presetList.selectRow (next, false, true);
    presetList.scrollToEnsureRowIsOnscreen (next);
    presetList.repaint();
    updateDetail();
    // Each move reports its preset, so it can be tried, while the overlay stays open.
    if (onPresetSelected)
        onPresetSelected (filteredItems[next]);
}

void PresetBrowserOverlay::choosePreset (int row)
{
    // Return with nothing highlighted (selectedRow -1) does nothing.
    if (row < 0 || row >= filteredItems.size())
        return;
    selectedRow = row;
    if (onPresetSelected)
        onPresetSelected (filteredItems[row]);
    dismiss (true);
}

void PresetBrowserOverlay::reportClosed (bool chosen)
{
    // std::exchange empties onClosed before the call, so it runs at most once, even if the
    // callback closes the overlay again.
    if (auto closed = std::exchange (onClosed, nullptr))
        closed (chosen);
}

void PresetBrowserOverlay::dismiss (bool chosen)
{
    // Later requests, such as Escape after a click outside, do nothing once the first has run.
    if (dismissed)
        return;
    dismissed = true;
    reportClosed (chosen);
    juce::Component::SafePointer<PresetBrowserOverlay> self (this);
    // Deletion waits for a later turn so the overlay is not destroyed inside its own click or key
    // handler. The SafePointer skips it if closeIn already deleted the overlay.
    juce::MessageManager::callAsync ([self]
    {
        if (auto* overlay = self.getComponent())
        {
            if (auto* parent = overlay->getParentComponent())
                parent->removeChildComponent (overlay);
            delete overlay;
        }
    });
}

//==============================================================================
void PresetBrowserOverlay::mouseDown (const juce::MouseEvent& e)
{
    // Clicks inside the panel, including on its empty space, keep the overlay open.
    if (! contentPanel.getBounds().contains (e.getPosition()))
        dismiss();
}

bool PresetBrowserOverlay::keyPressed (const juce::KeyPress& key)
{
    if (handleNavigationKey (key))
        return true;
    // Typed text goes to the search, wherever the click before it landed.
    if (! key.getModifiers().isCommandDown() && ! key.getModifiers().isAltDown() && key.getTextCharacter() >= ' ')
    {
        searchBox.grabKeyboardFocus();
        searchBox.insertTextAtCaret (juce::String::charToString (key.getTextCharacter()));
        return true;
    }
    return false;
}

void PresetBrowserOverlay::focusGained (FocusChangeType)
{
    // On any focus gain the overlay passes focus to the search box on the next message-loop turn.
    juce::Component::SafePointer<juce::TextEditor> search (&searchBox);
    juce::MessageManager::callAsync ([search]
    {
        if (search != nullptr && search->isShowing())
            search->grabKeyboardFocus();
    });
}

bool PresetBrowserOverlay::handleNavigationKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // With Shift, Ctrl or Alt held these keys are left to normal handling, such as Shift and
    // arrows selecting text in the search box.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
        dismiss();
    else if (code == juce::KeyPress::returnKey)
        choosePreset (selectedRow);
    else if (code == juce::KeyPress::downKey)
        moveSelection (1);
    else if (code == juce::KeyPress::upKey)
        moveSelection (-1);
    else if (code == juce::KeyPress::rightKey)
        moveCategory (1);
    else if (code == juce::KeyPress::leftKey)
        moveCategory (-1);
    else
        return false;
    // Returning true marks the key as handled, so nothing else acts on it.
    return true;
}
