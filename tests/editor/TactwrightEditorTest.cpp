/*
 * Tests the editor window: its remembered scale and size, the constrainer's resize limits, panel
 * callbacks reaching the processor, the undo and redo shortcuts, repeatable painting, and closing
 * while notifications are queued. The main panel always keeps bounds of 1200 by 700 and is scaled
 * by a transform, whose x factor panelScale reads. The window size is therefore the native size
 * times the scale. openEditor records a test failure when the created editor is not a
 * TactwrightEditor, and render snapshots a component at scale 1 for pixel checks.
 */
#include "editor/TactwrightEditor.h"
#include "processor/TactwrightAudioProcessor.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
std::unique_ptr<TactwrightEditor> openEditor (TactwrightAudioProcessor& processor)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    auto* editor = dynamic_cast<TactwrightEditor*> (processor.createEditorIfNeeded());
    EXPECT_NE (editor, nullptr);
    return std::unique_ptr<TactwrightEditor> (editor);
}

float panelScale (const TactwrightEditor& editor)
{
    // mat00 is the transform's x scale factor.
    return editor.getMainPanel()->getTransform().mat00;
}

juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}
} // namespace

TEST (EditorWindow, OpensAtTheRememberedScaleWithThePanelAtItsNativeSize)
{
    struct Case { float scale; int width, height; };
    // The window is 1200 by 700 times the scale: 0.75 gives 900 by 525 and 0.5 gives 600 by 350.
    // The scale button shows the rounded percentage, such as "75%".
    for (const auto& c : { Case { 1.0f, 1200, 700 }, Case { 0.75f, 900, 525 }, Case { 0.5f, 600, 350 } })
    {
        TactwrightAudioProcessor processor;
        processor.setPluginScale (c.scale);
        auto editor = openEditor (processor);
        SCOPED_TRACE (c.scale);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        EXPECT_EQ (editor->getMainPanel()->getBounds(), juce::Rectangle<int> (0, 0, 1200, 700));
        EXPECT_FLOAT_EQ (panelScale (*editor), c.scale);
        EXPECT_EQ (editor->getMainPanel()->getScaleButton()->getButtonText(), juce::String (juce::roundToInt (c.scale * 100)) + "%");
    }
}

TEST (EditorWindow, ResizingKeepsTheLimitsAndTheAspectAndLeavesTheRememberedScale)
{
    TactwrightAudioProcessor processor;
    auto editor = openEditor (processor);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    struct Case { juce::Rectangle<int> asked; int width, height; };
    // Too small (300 by 175) is clamped to 600 by 350, and too large (2400 by 1400) to 1200 by
    // 700. 1000 by 583 is kept, with height allowed a pixel's slack since 1000 × 700 / 1200 is
    // 583.33.
    for (const auto& c : { Case { { 0, 0, 300, 175 }, 600, 350 }, Case { { 0, 0, 2400, 1400 }, 1200, 700 },
                           Case { { 0, 0, 1000, 583 }, 1000, 583 } })
    {
        constrainer->setBoundsForComponent (editor.get(), c.asked, false, false, true, true);
        EXPECT_EQ (editor->getWidth(), c.width) << c.asked.toString();
        EXPECT_NEAR (editor->getHeight(), c.height, 1) << c.asked.toString();
    }
    // After the last resize the panel scale is 1000/1200, but the stored plugin scale stays 1:
    // dragging the window size is not remembered.
    EXPECT_NEAR (panelScale (*editor), 1000.0f / 1200.0f, 1.0e-6);
    EXPECT_FLOAT_EQ (processor.getPluginScale(), 1.0f);
}

TEST (EditorWindow, PanelRequestsReachTheProcessor)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    auto* panel = editor->getMainPanel();

    // Depth is requested in percent, so 150 is stored as 1.5.
    panel->onVelocityDepthChangeRequested (150.0f);
    EXPECT_FLOAT_EQ (processor.getLiveGrooveEditor()->getVelocityDepth(), 1.5f);

    panel->onTemplateChangeRequested ("Swing60");
    EXPECT_EQ (processor.getCurrentTemplateName(), "Swing60");

    // A scale request is stored and also resizes the window at once.
    panel->onScaleChangeRequested (0.5f);
    EXPECT_FLOAT_EQ (processor.getPluginScale(), 0.5f);
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 350);
    EXPECT_EQ (panel->getScaleButton()->getButtonText(), "50%");
}

TEST (EditorWindow, UndoAndRedoKeys)
{
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);
    const auto velocity = [&] { return processor.getCurrentGroove()->getStepVelocity (3); };
    const float original = velocity();
    // Sets step 3's velocity to 0.2, giving one undoable step for the keys below.
    processor.editStep (3, 0.2f, 0.0f);

    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    struct Case { int key; int modifiers; bool handled; float after; };
    // Cases run in order, each starting from the state the previous one left. Cmd+Z undoes; Cmd+Y
    // and Cmd+Shift+Z redo; Cmd+Shift+Y and a bare Z are not handled and leave the velocity alone.
    const Case cases[] = {
        { 'Z', command, true, original },       // undo
        { 'Y', command, true, 0.2f },           // redo
        { 'Z', command, true, original },
        { 'Z', command | shift, true, 0.2f },   // redo
        { 'Y', command | shift, false, 0.2f },  // not a shortcut
        { 'Z', 0, false, 0.2f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (editor->keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (c.modifiers), 0)), c.handled)
            << static_cast<char> (c.key) << " " << c.modifiers;
        EXPECT_NEAR (velocity(), c.after, 1.0e-6) << static_cast<char> (c.key) << " " << c.modifiers;
    }
}

TEST (EditorWindow, ThePanelPaintsTheSameEveryTimeWithItsFooterAtTheRightEdge)
{
    TactwrightAudioProcessor processor;
    auto editor = openEditor (processor);
    auto* panel = editor->getMainPanel();

    // Two snapshots are compared on a grid of every third column and seventh row, catching
    // painting that varies between calls.
    const auto first = render (*panel);
    const auto second = render (*panel);
    ASSERT_EQ (first.getWidth(), 1200);
    for (int y = 0; y < first.getHeight(); y += 7)
        for (int x = 0; x < first.getWidth(); x += 3)
            ASSERT_EQ (first.getPixelAt (x, y), second.getPixelAt (x, y)) << x << ", " << y;

    // The footer text's last inked column lies about 15 pixels in from the right edge.
    int rightmost = -1;
    // Scans rows 682 to 693 in the rightmost 100 columns for pixels brighter than 0.25; the last
    // such column must fall between 1180 and 1185.
    for (int y = 700 - 18; y < 700 - 6; ++y)
        for (int x = 1100; x < 1200; ++x)
            if (first.getPixelAt (x, y).getBrightness() > 0.25f)
                rightmost = std::max (rightmost, x);
    EXPECT_GE (rightmost, 1200 - 20);
    EXPECT_LE (rightmost, 1200 - 15);

    // The logo is drawn: bright cyan inside its plate.
    int logoInk = 0;
    // Counts pixels with both green and blue above 150 in a 125 by 25 area; more than 60 means the
    // logo was drawn.
    for (int y = 53; y < 78; ++y)
        for (int x = 20; x < 145; ++x)
            logoInk += first.getPixelAt (x, y).getGreen() > 150 && first.getPixelAt (x, y).getBlue() > 150 ? 1 : 0;
    EXPECT_GT (logoInk, 60);
}

TEST (EditorWindow, ClosingWithNotificationsInFlightIsSafeAndTheLocaleIsLeftAlone)
{
    // Recorded so the test can show that neither opening nor tearing down the editor changes the C
    // locale.
    const std::string localeBefore = std::setlocale (LC_ALL, nullptr);
    TactwrightAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    {
        auto editor = openEditor (processor);
        // Notifications and block messages queued for a window that closes before they arrive.
        processor.loadTemplate ("Swing67");
        processor.setSwing (0.3f);
        processor.handleBlockRequest (CreateBlockMessage ({ 4, 5, 6, 7 }));
        // The processor is told the editor is going before the unique_ptr destroys it at the
        // closing brace. The template load, swing change and block request may still have messages
        // queued for it.
        processor.editorBeingDeleted (editor.get());
    }
    // The 80 ms loop delivers those queued messages after the window is gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (80);

    EXPECT_EQ (std::setlocale (LC_ALL, nullptr), localeBefore);
    EXPECT_EQ (processor.getCurrentTemplateName(), "Swing67");
    // The block request still produced exactly one grouped block.
    EXPECT_EQ (processor.getGroupedBlocks().size(), 1u);

    // A window opened afterwards starts from what the processor holds.
    auto reopened = openEditor (processor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
    EXPECT_EQ (reopened->getMainPanel()->getGrooveASelector()->getText(), "Swing67");
    EXPECT_NEAR (reopened->getMainPanel()->getSwingKnob()->getValue(), 0.3f, 1.0e-5);
}
