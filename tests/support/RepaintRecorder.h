#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Records every area a component (or any child) asks to repaint, in that component's coordinates,
// without a window: JUCE hands each repaint request to the top component's cached image. While
// recording, the component paints nothing of its own.
class RepaintRecorder
{
public:
    explicit RepaintRecorder (juce::Component& c) : component (&c)
    {
        c.setCachedComponentImage (new Sink (c, areas)); // the component owns it
        areas->clear(); // attaching repaints everything once
    }

    ~RepaintRecorder()
    {
        if (component != nullptr)
            component->setCachedComponentImage (nullptr);
    }

    // Pixels covered by the recorded areas, overlaps counted once.
    juce::int64 repaintedPixels() const
    {
        juce::int64 total = 0;
        for (const auto& area : *areas)
            total += (juce::int64) area.getWidth() * area.getHeight();
        return total;
    }

    const juce::RectangleList<int>& repaintedAreas() const noexcept { return *areas; }
    void clear() { areas->clear(); }

private:
    using Areas = std::shared_ptr<juce::RectangleList<int>>;

    struct Sink : juce::CachedComponentImage
    {
        Sink (juce::Component& c, Areas a) : owner (c), areas (std::move (a)) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate (owner.getLocalBounds()); }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas->add (area.getIntersection (owner.getLocalBounds()));
            return true;
        }
        void releaseResources() override {}

        juce::Component& owner;
        Areas areas;
    };

    juce::Component::SafePointer<juce::Component> component;
    Areas areas = std::make_shared<juce::RectangleList<int>>();
};
