#include "components/PresetBrowserOverlay.h"
#include "components/PresetBrowserProviders.h"
#include "processor/TactwrightAudioProcessor.h"
#include "support/SyntheticMouse.h"

#include <gtest/gtest.h>

// Readable failures for string lists.
namespace juce
{
inline void PrintTo (const StringArray& list, std::ostream* os) { *os << "{ " << list.joinIntoString (", ").toStdString() << " }"; }
} // namespace juce

namespace
{
void pumpMessages (int milliseconds = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// A small fixed catalogue, so counts and orders are known.
class FruitProvider : public PresetBrowserDataProvider
{
public:
    juce::StringArray getCategories() const override { return { "Citrus", "Berries", "Stone" }; }
    juce::StringArray getItemsInCategory (const juce::String& c) const override
    {
        if (c == "Citrus") return { "Lemon", "Lime", "Orange" };
        if (c == "Berries") return { "Strawberry", "Blueberry" };
        if (c == "Stone") return { "Peach", "Plum", "Cherry" };
        return {};
    }
    juce::String getCategoryForItem (const juce::String& item) const override
    {
        for (const auto& c : getCategories())
            if (getItemsInCategory (c).contains (item))
                return c;
        return "Unknown";
    }
    juce::StringArray getAllItems() const override
    {
        juce::StringArray all;
        for (const auto& c : getCategories())
            all.addArray (getItemsInCategory (c));
        return all;
    }
    juce::String getTitle() const override { return "Fruit"; }
    juce::String getSubtitle() const override { return "Pick one"; }
    juce::String getCategoryDescription (const juce::String& c) const override { return c == "Stone" ? "Drupes." : ""; }
};

struct OpenBrowser
{
    juce::Component parent;
    juce::StringArray reported;
    PresetBrowserOverlay* overlay = nullptr;

    OpenBrowser()
    {
        parent.setBounds (0, 0, 1200, 700);
        overlay = PresetBrowserOverlay::show (&parent, std::make_unique<FruitProvider>(),
                                              [this] (const juce::String& name) { reported.add (name); });
    }

    // The text editor tells its listeners through the message loop, as when a user types.
    void type (const juce::String& text)
    {
        overlay->getSearchBox().setText (text, true);
        pumpMessages (10);
    }
    bool key (int code) { return overlay->keyPressed (juce::KeyPress (code)); }
};
} // namespace

TEST (PresetBrowser, LaysOutTheFixedPanelCentred)
{
    OpenBrowser b;
    ASSERT_NE (b.overlay, nullptr);
    EXPECT_EQ (b.overlay->getBounds(), juce::Rectangle<int> (0, 0, 1200, 700));
    EXPECT_EQ (b.overlay->getContentPanel().getBounds(), juce::Rectangle<int> (150, 75, 900, 550));
    EXPECT_EQ (b.overlay->getSearchBox().getBounds(), juce::Rectangle<int> (20, 70, 860, 28));
    EXPECT_EQ (b.overlay->getCategoryList().getBounds(), juce::Rectangle<int> (20, 106, 200, 424));
    EXPECT_EQ (b.overlay->getEntryList().getBounds(), juce::Rectangle<int> (232, 106, 400, 424));
    EXPECT_EQ (b.overlay->getDetailCategory(), "Select a preset");
}

TEST (PresetBrowser, FiltersByCategoryAndBySearchTextKeepingTheCounts)
{
    OpenBrowser b;
    EXPECT_EQ (b.overlay->getCategories(), (juce::StringArray { "All", "Citrus", "Berries", "Stone" }));
    EXPECT_EQ (b.overlay->getFilteredItems().size(), 8);

    b.overlay->selectCategoryRow (3);
    EXPECT_EQ (b.overlay->getFilteredItems(), (juce::StringArray { "Peach", "Plum", "Cherry" }));
    EXPECT_EQ (b.overlay->getDetailName(), "Stone");
    EXPECT_EQ (b.overlay->getDetailDescription(), "Drupes.");

    // Case and surrounding white space do not matter; matches are anywhere in the name.
    for (const auto* text : { "rr", "  RR ", "Rr" })
    {
        b.overlay->selectCategoryRow (0);
        b.type (text);
        EXPECT_EQ (b.overlay->getCategories(), (juce::StringArray { "All", "Berries", "Stone" })) << text;
        EXPECT_EQ (b.overlay->getFilteredItems(), (juce::StringArray { "Strawberry", "Blueberry", "Cherry" })) << text;
        EXPECT_EQ (b.overlay->getCategoryCount (0), 8);
        EXPECT_EQ (b.overlay->getCategoryCount (1), 2);
    }

    // A category the search no longer shows falls back to all; no match leaves only "All".
    b.type ("");
    b.overlay->selectCategoryRow (1);
    b.type ("zzz");
    EXPECT_EQ (b.overlay->getCategories(), (juce::StringArray { "All" }));
    EXPECT_TRUE (b.overlay->getFilteredItems().isEmpty());
    EXPECT_EQ (b.overlay->getSelectedCategory(), "");
    EXPECT_EQ (b.overlay->getDetailName(), "");
    EXPECT_EQ (b.overlay->getDetailCategory(), "Select a preset");
    EXPECT_EQ (b.overlay->getDetailDescription(), "");
}

TEST (PresetBrowser, KeysPreviewWithWrapAroundAndMoveBetweenCategories)
{
    OpenBrowser b;
    b.overlay->selectCategoryRow (1); // Citrus
    EXPECT_TRUE (b.key (juce::KeyPress::upKey));   // from no highlight: the last entry
    EXPECT_TRUE (b.key (juce::KeyPress::downKey)); // wraps to the first
    EXPECT_TRUE (b.key (juce::KeyPress::downKey));
    EXPECT_EQ (b.reported, (juce::StringArray { "Orange", "Lemon", "Lime" }));
    EXPECT_EQ (b.overlay->getDetailName(), "Lime");
    EXPECT_EQ (b.overlay->getDetailCategory(), "Citrus");
    EXPECT_FALSE (b.overlay->isDismissed());

    // Right and Left step through the categories and stop at the ends.
    b.overlay->selectCategoryRow (0);
    const auto category = [&b] (int code) { b.key (code); return b.overlay->getSelectedCategory(); };
    EXPECT_EQ (category (juce::KeyPress::rightKey), "Citrus");
    EXPECT_EQ (category (juce::KeyPress::rightKey), "Berries");
    EXPECT_EQ (category (juce::KeyPress::rightKey), "Stone");
    EXPECT_EQ (category (juce::KeyPress::rightKey), "Stone");
    EXPECT_EQ (category (juce::KeyPress::leftKey), "Berries");
    b.overlay->selectCategoryRow (1);
    EXPECT_EQ (category (juce::KeyPress::leftKey), "");
    EXPECT_EQ (category (juce::KeyPress::leftKey), "");
    EXPECT_FALSE (b.overlay->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));

    // Return chooses the highlighted entry and closes.
    b.key (juce::KeyPress::downKey);
    b.key (juce::KeyPress::returnKey);
    EXPECT_EQ (b.reported.strings.getLast(), "Lemon");
    pumpMessages();
    EXPECT_EQ (PresetBrowserOverlay::findIn (b.parent), nullptr);
}

TEST (PresetBrowser, TheSearchBoxTakesTypingAndTheBrowsingKeys)
{
    // The browser opens with the focus in the search box, so keys reach it first.
    const auto keyInSearch = [] (OpenBrowser& b, int code)
    {
        return b.overlay->getSearchBox().keyPressed (juce::KeyPress (code));
    };
    {
        OpenBrowser b;
        b.type ("l");
        EXPECT_EQ (b.overlay->getFilteredItems(), (juce::StringArray { "Lemon", "Lime", "Blueberry", "Plum" }));
        EXPECT_TRUE (keyInSearch (b, juce::KeyPress::downKey));
        EXPECT_TRUE (keyInSearch (b, juce::KeyPress::downKey));
        EXPECT_EQ (b.reported, (juce::StringArray { "Lemon", "Lime" }));
        EXPECT_EQ (b.overlay->getSearchBox().getText(), "l") << "browsing keys do not edit the text";
        EXPECT_TRUE (keyInSearch (b, juce::KeyPress::returnKey));
        EXPECT_EQ (b.reported.strings.getLast(), "Lime");
        EXPECT_TRUE (b.overlay->isDismissed());
    }
    {
        OpenBrowser b;
        b.type ("p");
        EXPECT_TRUE (keyInSearch (b, juce::KeyPress::escapeKey));
        EXPECT_TRUE (b.overlay->isDismissed());
        EXPECT_TRUE (b.reported.isEmpty());
    }
    {
        // The arrow buttons browse without taking the keyboard: Return then keeps the entry shown.
        OpenBrowser b;
        EXPECT_FALSE (b.overlay->getNextButton().getWantsKeyboardFocus());
        EXPECT_FALSE (b.overlay->getPreviousButton().getWantsKeyboardFocus());
        EXPECT_FALSE (b.overlay->getEntryList().getWantsKeyboardFocus());
        b.overlay->getNextButton().triggerClick();
        pumpMessages();
        const auto shown = b.overlay->getDetailName();
        EXPECT_TRUE (keyInSearch (b, juce::KeyPress::returnKey));
        EXPECT_EQ (b.reported.strings.getLast(), shown);
        EXPECT_EQ (b.reported.size(), 2) << "one preview, one choice: Return did not browse on";
    }
    {
        // Typing where the focus landed after a click still searches.
        OpenBrowser b;
        EXPECT_TRUE (b.overlay->keyPressed (juce::KeyPress ('b', {}, 'b')));
        pumpMessages();
        EXPECT_EQ (b.overlay->getSearchBox().getText(), "b");
    }
}

TEST (PresetBrowser, AClickChoosesAClickOutsideClosesAndOnlyOneOpens)
{
    {
        OpenBrowser b;
        b.parent.setVisible (true);
        auto& list = b.overlay->getEntryList();
        list.updateContent();
        list.resized();
        // The list's own row component under the third row, clicked as a user clicks it.
        const auto centre = list.getRowPosition (2, true).getCentre();
        auto* row = list.getComponentAt (centre);
        ASSERT_NE (row, nullptr);
        ASSERT_NE (row, &list);
        const auto local = row->getLocalPoint (&list, centre).toFloat();
        const auto e = syntheticMouseEvent (*row, local, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1, local);
        row->mouseDown (e);
        row->mouseUp (e);
        EXPECT_EQ (b.reported, (juce::StringArray { "Orange" }));
        EXPECT_TRUE (b.overlay->isDismissed());
        pumpMessages();
        EXPECT_EQ (PresetBrowserOverlay::findIn (b.parent), nullptr);
    }
    {
        OpenBrowser b;
        EXPECT_EQ (PresetBrowserOverlay::show (&b.parent, std::make_unique<FruitProvider>(), {}), nullptr);
        EXPECT_EQ (b.parent.getNumChildComponents(), 1);
        b.overlay->mouseDown (syntheticMouseEvent (*b.overlay, { 500.0f, 300.0f })); // on the panel: stays
        EXPECT_FALSE (b.overlay->isDismissed());
        b.overlay->mouseDown (syntheticMouseEvent (*b.overlay, { 20.0f, 20.0f }));   // the dimmed area
        pumpMessages();
        EXPECT_EQ (PresetBrowserOverlay::findIn (b.parent), nullptr);
        EXPECT_TRUE (b.reported.isEmpty());
    }
    EXPECT_EQ (PresetBrowserOverlay::show (nullptr, std::make_unique<FruitProvider>(), {}), nullptr);
}

TEST (PresetBrowserProviders, CombinationMethodsVelocityPatternsAndLibraryCategories)
{
    CombinationMethodProvider methods;
    EXPECT_EQ (methods.getAllItems().size(), 14);
    EXPECT_EQ (methods.getCategoryForItem ("6+2 Alt Pattern"), "Complex");
    EXPECT_EQ (methods.getCategoryForItem ("mix 50/50"), "Unknown");
    EXPECT_TRUE (methods.getItemsInCategory ("Other").isEmpty());

    TactwrightAudioProcessor processor;
    VelocityPatternProvider patterns (&processor);
    const auto all = patterns.getAllItems();
    ASSERT_FALSE (all.isEmpty());
    EXPECT_EQ (all[0], "None");
    EXPECT_EQ (patterns.getCategoryForItem ("None"), "Unknown");
    EXPECT_EQ (patterns.getCategoryDescription ("Unknown"), "");
    int listed = 0;
    for (const auto& category : patterns.getCategories())
        listed += patterns.getItemsInCategory (category).size();
    EXPECT_EQ (listed, all.size() - 1);
    EXPECT_EQ (patterns.getCategoryDescription ("Kicks").substring (0, 17), "Kick drum pattern");

    VelocityPatternProvider without (nullptr);
    EXPECT_TRUE (without.getAllItems().isEmpty());
    EXPECT_EQ (without.getCategoryForItem ("None"), "");

    EXPECT_EQ (TemplatePresetProvider::orderCategories ({ "User", "12BitClassic", "Showcase", "Custom" }),
               (juce::StringArray { "Showcase", "12BitClassic", "User", "Custom" }));
    TemplatePresetProvider library (&processor, "Groove A", "Load a groove into the editor");
    EXPECT_EQ (library.getAllItems(), processor.getAvailableTemplates());
    EXPECT_TRUE (library.getCategoryDescription ("AnalogDrumBox").contains ("2012"));
}
