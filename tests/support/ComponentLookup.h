#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Finding a panel's children the way a user sees them: by name or by kind.
inline juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

template <typename Type>
Type* childNamedAs (juce::Component& parent, const juce::String& name)
{
    return dynamic_cast<Type*> (childNamed (parent, name));
}

template <typename Type>
std::vector<Type*> childrenOfType (juce::Component& parent)
{
    std::vector<Type*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            found.push_back (typed);
    return found;
}
