#pragma once

#include "groove/GrooveTemplate.h"

#include <map>
#include <memory>

// Grooves every instance in the process shares read-only. Building them costs more than the rest
// of an instance together, and hosts create instances by the dozen (scans, large projects).
namespace Pulsekin
{
using SharedGrooveMap = std::map<juce::String, std::shared_ptr<const GrooveTemplate>>;

// The built-in swing templates and the factory grooves embedded in the plug-in, built on first use
// (thread-safely) and never changed.
const SharedGrooveMap& builtInAndFactoryGrooves();

// Every preset of the tree under root, read on first request. A tree that does not exist yet is
// not created by reading it (the first save creates it); an existing tree gets its missing folders
// and the factory presets installed on that request. The snapshot is re-read when this process has
// written a preset since; other processes' saves are found at that next scan.
std::shared_ptr<const SharedGrooveMap> presetTreeGrooves (const juce::File& root);

// Called after any preset file is written (or removed) by this process.
void notePresetTreeChanged() noexcept;
} // namespace Pulsekin
