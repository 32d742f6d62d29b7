// The plug-in's window opened from the built VST3 bundle by JUCE's VST3 hosting, on a real
// (virtual) display: a hosted editor lives in a native window of its own.

#include "hosting/HostedPlugin.h"
#include "support/StateFixtures.h"

#include <gtest/gtest.h>

namespace
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The scale the window remembers travels in the host state, as it does when a project reopens.
void rememberScale (juce::AudioPluginInstance& plugin, double scale)
{
    auto state = customGrooveState (16, 4, 64, 64, [] (int) { return std::pair (0.8, 0.0); });
    state.setAttribute ("pluginScale", scale);
    setHostedComponentState (plugin, stateBlockOf (state));
}
} // namespace

TEST (HostedEditor, OpensAtEachRememberedScaleAndClosesCleanly)
{
    struct Case { double scale; int width, height; };
    for (const auto& c : { Case { 1.0, 1200, 700 }, Case { 0.75, 900, 525 }, Case { 0.5, 600, 350 } })
    {
        SCOPED_TRACE (c.scale);
        juce::String error;
        auto plugin = loadVst3Plugin (juce::File (PULSEKIN_VST3_BUNDLE_PATH), 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (plugin->hasEditor());
        rememberScale (*plugin, c.scale);

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        // The window manager maps the window in its own time; a loaded machine can take a while.
        for (int wait = 0; wait < 60 && ! (editor->isShowing() && editor->getWidth() == c.width); ++wait)
            pumpMessages (50);

        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_TRUE (editor->isShowing());

        // The plug-in keeps playing while its window is open.
        HostTransport transport;
        EXPECT_FALSE (playBlocks (*plugin, transport, 200, 512).empty());

        editor->setVisible (false);
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages (50);
        plugin->releaseResources();
        plugin.reset();
    }
}
