#pragma once

#include "groove/GrooveTemplate.h"

#include <functional>
#include <map>
#include <memory>

// Every named groove the plug-in offers, by name and category. Message thread only.
class TemplateLibrary
{
public:
    TemplateLibrary();

    std::function<void (const juce::String&)> onTemplateLoaded;
    std::function<void (const juce::String&)> onTemplateImported;
    std::function<void()> onLibraryChanged;

    // Read access without a copy; invalid once the name is replaced.
    const GrooveTemplate* getTemplate (const juce::String& name) const;
    bool hasTemplate (const juce::String& name) const;
    juce::String getTemplateCategory (const juce::String& name) const;
    juce::StringArray getTemplateNames() const;
    juce::StringArray getCategories() const;
    juce::StringArray getTemplateNamesInCategory (const juce::String& category) const;
    juce::StringArray getCategoriesForSaving() const;
    const juce::StringArray& getGroupNames() const noexcept { return groupNames; }

    void saveTemplate (const juce::String& name, const GrooveTemplate& source);

    void loadBuiltInTemplates();
    void loadReferenceGroovesFromResources (double sampleRate, double bpm);

private:
    void store (const juce::String& name, std::unique_ptr<GrooveTemplate> groove);

    std::map<juce::String, std::unique_ptr<GrooveTemplate>> templates;
    mutable juce::CriticalSection lock;
    juce::StringArray groupNames;
};
