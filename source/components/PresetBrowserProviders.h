/*
 * Declares the three entry sources for the preset browser: a processor-independent table of
 * combination methods and two views onto the processor, its velocity patterns and its template
 * library. All answer the same PresetBrowserDataProvider queries; the processor-backed ones keep a
 * raw pointer that they never delete, may be null, and is checked before each query.
 */
#pragma once

#include "components/PresetBrowserDataProvider.h"

class TactwrightAudioProcessor;

// The groove combination methods, in three fixed categories.
class CombinationMethodProvider : public PresetBrowserDataProvider
{
public:
    juce::StringArray getCategories() const override;
    juce::StringArray getItemsInCategory (const juce::String& category) const override;
    juce::String getCategoryForItem (const juce::String& item) const override;
    juce::StringArray getAllItems() const override;
    juce::String getTitle() const override { return "Combination Method"; }
    juce::String getSubtitle() const override { return "Choose how Groove A and B are merged"; }
    juce::String getCategoryDescription (const juce::String& category) const override;
};

// The processor's velocity patterns by category; "None" heads the full list.
class VelocityPatternProvider : public PresetBrowserDataProvider
{
public:
    // The processor is not owned here and must outlive the provider; passing null is accepted and
    // every query then returns empty results.
    explicit VelocityPatternProvider (TactwrightAudioProcessor* processor) : processorRef (processor) {}

    juce::StringArray getCategories() const override;
    juce::StringArray getItemsInCategory (const juce::String& category) const override;
    juce::String getCategoryForItem (const juce::String& item) const override;
    juce::StringArray getAllItems() const override;
    juce::String getTitle() const override { return "Velocity Patterns"; }
    juce::String getSubtitle() const override { return "Shape the dynamics of the current groove"; }
    juce::String getCategoryDescription (const juce::String& category) const override;

private:
    TactwrightAudioProcessor* processorRef = nullptr;
};

// The processor's groove library by category: factory and showcase first, the user's own last.
class TemplatePresetProvider : public PresetBrowserDataProvider
{
public:
    // Title and subtitle are taken by value and moved in, so whoever creates the provider chooses
    // its heading, unlike the other two providers whose headings are fixed.
    TemplatePresetProvider (TactwrightAudioProcessor* processor, juce::String title, juce::String subtitle)
        : processorRef (processor), titleText (std::move (title)), subtitleText (std::move (subtitle)) {}

    juce::StringArray getCategories() const override;
    juce::StringArray getItemsInCategory (const juce::String& category) const override;
    juce::String getCategoryForItem (const juce::String& item) const override;
    juce::StringArray getAllItems() const override;
    juce::String getTitle() const override { return titleText; }
    juce::String getSubtitle() const override { return subtitleText; }
    juce::String getCategoryDescription (const juce::String& category) const override;

    // The library's categories regrouped, each group in the library's order.
    static juce::StringArray orderCategories (const juce::StringArray& libraryCategories);

private:
    // May be null; each query tests it first and returns an empty list or string in that case.
    TactwrightAudioProcessor* processorRef = nullptr;
    juce::String titleText, subtitleText;
};
