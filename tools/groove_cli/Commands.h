/*
 * Option structs filled from the command line for the list, extract, apply and render subcommands.
 * Each struct is passed to its run function, which returns the process exit status.
 */
#pragma once

#include <string>
#include <vector>

// The subcommands of pulsekin-groove. Each returns the process exit status.
namespace GrooveCli
{
struct ListOptions
{
    std::string category;
    bool json = false;
};
int runList (const ListOptions& options);

struct ExtractOptions
{
    std::vector<std::string> inputs;
    double bpm = 120.0;
    std::string category = "Imported";
    std::string outDir;
    bool dryRun = false;
    bool json = false;
};
int runExtract (const ExtractOptions& options);

struct ApplyOptions
{
    std::string groove;
    // Percent values, which runApply divides by 100 before use.
    double timing = 100.0, velocity = 100.0, quantize = 100.0;
    double bpm = 0.0; // 0: not given
    std::vector<std::string> inputs;
    // Where apply writes: output for a single input, outDir for several.
    std::string output, outDir;
    bool inPlace = false;
};
int runApply (const ApplyOptions& options);

struct RenderOptions
{
    std::string groove;
    double bpm = 120.0;
    int bars = 0, note = 36, channel = 1;
    std::string output;
};
int runRender (const RenderOptions& options);
} // namespace GrooveCli
