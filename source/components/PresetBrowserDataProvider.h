#pragma once

#include <juce_core/juce_core.h>

// What the preset browser lists: named entries in categories, with a title, a subtitle and a
// description per category. Comparisons are exact and case-sensitive.
class PresetBrowserDataProvider
{
public:
    virtual ~PresetBrowserDataProvider() = default;
    virtual juce::StringArray getCategories() const = 0;
    virtual juce::StringArray getItemsInCategory (const juce::String& category) const = 0;
    virtual juce::String getCategoryForItem (const juce::String& item) const = 0;
    virtual juce::StringArray getAllItems() const = 0;
    virtual juce::String getTitle() const = 0;
    virtual juce::String getSubtitle() const = 0;
    virtual juce::String getCategoryDescription (const juce::String& category) const = 0;
};
