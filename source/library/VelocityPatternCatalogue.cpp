// The catalogue of velocity patterns: 45 numbered core patterns of one bar (one of two bars) and
// 47 extended four-bar patterns for kick, snare and hat parts, world-style parts and fills.

#include "library/VelocityPatterns.h"

#include <initializer_list>
#include <utility>

namespace
{
using Values = std::vector<float>;
using Hits = std::initializer_list<std::pair<int, float>>;

// Sixteen steps to a bar. bars() and lastBar() multiply a bar index by it, so bar 2 starts at step
// 32 and bar 4 at step 48.
constexpr int stepsPerBar = 16;
// Length that bars() and lastBar() give their output: 4 × 16 = 64 steps, the same length passed to
// hits(), repeated() and Values for the other extended patterns.
constexpr int fourBars = 64;

// Fills length steps by cycling through the values with a modulo. A length that isn't a multiple
// of the cycle cuts the last pass short: six values over 16 steps give two full passes, then the
// first four values again. The cycle must not be empty.
Values repeated (const Values& cycle, int length)
{
    Values values;
    for (int i = 0; i < length; ++i)
        values.push_back (cycle[static_cast<size_t> (i) % cycle.size()]);
    return values;
}

// Silence except the given steps.
Values hits (int length, Hits stepsAndVelocities)
{
    // Starts from length zeros, so any step left out stays silent. Each listed step must lie in
    // 0..length-1. If a step is listed twice, the later velocity wins because it is written last.
    Values values (static_cast<size_t> (length), 0.0f);
    for (const auto& [step, velocity] : stepsAndVelocities)
        values[static_cast<size_t> (step)] = velocity;
    return values;
}

// Four bars built from one-bar hit lists, cycling through them (A, B -> A B A B).
Values bars (std::initializer_list<Hits> oneBarHits)
{
    // All 64 steps start at zero, so any step a bar's list leaves out is silent in that bar.
    Values values (fourBars, 0.0f);
    // Copied into a vector because std::initializer_list offers no indexing, and the loop below
    // needs to pick a list by bar number.
    const std::vector<Hits> cycle (oneBarHits);
    // Bar b uses list b modulo the number of lists. One list repeats in all four bars, two give A
    // B A B, three give A B C A, and four give each bar its own list. Steps are offset by bar ×
    // 16, so they must stay in 0..15 or they land in the next bar.
    for (int bar = 0; bar < 4; ++bar)
        for (const auto& [step, velocity] : cycle[static_cast<size_t> (bar) % cycle.size()])
            values[static_cast<size_t> (bar * stepsPerBar + step)] = velocity;
    return values;
}

// Three silent bars, then the given hits in bar 4 (steps counted from the start of bar 4).
Values lastBar (Hits stepsAndVelocities)
{
    // Each step is offset by 48, the first step of bar 4. Step 0 lands at index 48 and step 15 at
    // 63, the last index, so steps must stay in 0..15.
    Values values (fourBars, 0.0f);
    for (const auto& [step, velocity] : stepsAndVelocities)
        values[static_cast<size_t> (3 * stepsPerBar + step)] = velocity;
    return values;
}

// One bar at a base of 0.5, with 1.0 on step 0 and every nth step after it. n = 3 accents steps 0,
// 3, 6, 9, 12 and 15; n = 5 accents 0, 5, 10 and 15. The stride ignores beats, so odd n drifts
// across them. n must be at least 1, since 0 never advances the loop.
Values accentEvery (int n)
{
    Values values (stepsPerBar, 0.5f);
    for (int step = 0; step < stepsPerBar; step += n)
        values[static_cast<size_t> (step)] = 1.0f;
    return values;
}
} // namespace

// Registers patterns on p in a fixed sequence. The core ones go through createPattern with
// explicit ids 0 to 44 in order; the four-bar ones go through addExtendedPattern, which takes no
// id here. Each value list is fully built before its call.
void VelocityPatternCatalogue::build (VelocityPatterns& p)
{
    // Basic
    p.createPattern (0, "Straight", "Straight", Basic, Values (16, 0.8f), "Uniform velocity for all steps");
    // Eight values repeated twice: steps 0 and 8 get 1.0, steps 4 and 12 get 0.9, and the
    // off-steps between sit at 0.6 to 0.7.
    p.createPattern (1, "Basic_Accent", "Basic Accent", Basic, repeated ({ 1.0f, 0.6f, 0.7f, 0.6f, 0.9f, 0.6f, 0.7f, 0.6f }, 16), "Emphasizes downbeats");
    // With the eight-value cycle, the 1.0 falls on steps 4 and 12, the second and fourth quarter
    // of the bar.
    p.createPattern (2, "Basic_Backbeat", "Backbeat", Basic, repeated ({ 0.7f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f }, 16), "Emphasizes beats 2 and 4");
    // A four-value cycle gives 1.0 on steps 0, 4, 8 and 12 and true silence elsewhere.
    p.createPattern (3, "Basic_FourOnFloor", "Four on Floor", Basic, repeated ({ 1.0f, 0.0f, 0.0f, 0.0f }, 16), "Kick on every beat");

    // Kicks
    p.createPattern (4, "Kick_Downbeats", "Downbeats (1 & 3)", Kicks, hits (16, { { 0, 1.0f }, { 8, 0.929f } }), "Kick on beats 1 and 3 with subtle velocity variation");
    // Step 6 is two sixteenths past beat 2 (step 4), which makes it the 'and' of 2.
    p.createPattern (5, "Kick_RnB1", "R&B 1 (1 & 2+)", Kicks, hits (16, { { 0, 1.0f }, { 6, 0.945f } }), "Kick on 1 and the 'and' of 2");
    // Length 32, so steps 16 to 31 form the second bar. Hits at 16, 23 and 26 fall on beat 1, the
    // a of 2 and the and of 3 of that bar.
    p.createPattern (6, "Kick_RnB2", "R&B 2 (Complex)", Kicks, hits (32, { { 0, 1.0f }, { 7, 0.945f }, { 16, 0.984f }, { 23, 0.937f }, { 26, 0.961f } }), "2-bar R&B kick pattern with syncopation");

    // Snares
    p.createPattern (7, "Snare_Backbeat", "Backbeat (2 & 4)", Snares, hits (16, { { 4, 1.0f }, { 12, 1.0f } }), "Snare on beats 2 and 4");
    // Ghosts at 0.25 to 0.3 sit on steps 2, 6, 10 and 14, the offbeats around the full-force hits
    // on 4 and 12.
    p.createPattern (8, "Snare_Backbeat_Ghost", "Backbeat + Ghosts", Snares, hits (16, { { 2, 0.3f }, { 4, 1.0f }, { 6, 0.25f }, { 10, 0.3f }, { 12, 1.0f }, { 14, 0.25f } }), "Backbeat with ghost notes");
    // Each grace note sits one sixteenth before its backbeat (3 before 4, 11 before 12) at half
    // force.
    p.createPattern (9, "Snare_Backbeat_Flam", "Backbeat + Flams", Snares, hits (16, { { 3, 0.5f }, { 4, 1.0f }, { 11, 0.5f }, { 12, 1.0f } }), "Backbeat with flam grace notes");

    // Hats
    p.createPattern (10, "Hat_Offbeat", "Offbeats", Hats, hits (16, { { 2, 0.8f }, { 6, 0.8f }, { 10, 0.8f }, { 14, 0.8f } }), "Hi-hat on offbeats (ands)");
    // The two-value cycle gives 0.75 on even steps and silence on odd ones, eight hits in all.
    p.createPattern (11, "Hat_Eighths", "Eighth Notes", Hats, repeated ({ 0.75f, 0.0f }, 16), "Hi-hat on every eighth note");
    // Steps 0, 4, 8 and 12 get 0.7 and steps 2, 6, 10 and 14 get the louder 0.9. Odd steps are
    // silent.
    p.createPattern (12, "Hat_Eighths_Open", "Eighths (Open Offbeat)", Hats, repeated ({ 0.7f, 0.0f, 0.9f, 0.0f }, 16), "Eighth notes with open hats on offbeats");

    // Genre
    p.createPattern (13, "HipHop_Boom", "Boom Bap", Genre, { 1.0f, 0.0f, 0.5f, 0.0f, 0.9f, 0.0f, 0.0f, 0.6f, 0.8f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.4f, 0.0f }, "Classic boom bap pattern");
    // Written out in full because the second half differs from the first only in the last value
    // (0.6 instead of 0.7), so repeated() can't produce it.
    p.createPattern (14, "Trap Hi-Hats", "Trap Hi-Hats", Genre, { 0.9f, 0.5f, 0.7f, 0.5f, 0.8f, 0.6f, 0.7f, 0.7f, 0.9f, 0.5f, 0.7f, 0.5f, 0.8f, 0.6f, 0.7f, 0.6f }, "Modern trap hi-hat pattern");
    // The sixteen values follow a six-step cycle (0.8, 0, 0.6, 0.7, 0, 0.6) cut off after 16
    // steps, so the 0.8 lands on steps 0, 6 and 12 and drifts against the beat.
    p.createPattern (15, "Jazz_Swing", "Swing", Genre, { 0.8f, 0.0f, 0.6f, 0.7f, 0.0f, 0.6f, 0.8f, 0.0f, 0.6f, 0.7f, 0.0f, 0.6f, 0.8f, 0.0f, 0.6f, 0.7f }, "Swing rhythm with ghost notes");
    p.createPattern (16, "Jazz_Bebop", "Bebop", Genre, repeated ({ 1.0f, 0.4f, 0.9f, 0.5f, 0.8f, 0.4f, 0.9f, 0.5f }, 16), "Fast bebop comping");
    p.createPattern (17, "Electronic_House", "House", Genre, repeated ({ 1.0f, 0.0f, 0.7f, 0.0f, 0.9f, 0.0f, 0.7f, 0.0f }, 16), "Four-on-floor house");
    p.createPattern (18, "Electronic_Techno", "Techno", Genre, repeated ({ 1.0f, 0.5f, 0.8f, 0.5f }, 16), "Driving techno");
    // Hits on steps 0, 4, 10 and 12. The 10 pushes the third hit a beat and a half after the
    // second.
    p.createPattern (19, "Electronic_DnB", "Drum & Bass", Genre, { 1.0f, 0.0f, 0.0f, 0.0f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.9f, 0.0f, 0.0f, 0.0f }, "Two-step DnB");
    // Hits on 0, 8 and 14. The bar is otherwise empty, with a late pickup two sixteenths before
    // the next bar.
    p.createPattern (20, "Electronic_Dubstep", "Dubstep", Genre, hits (16, { { 0, 1.0f }, { 8, 0.9f }, { 14, 0.8f } }), "Half-time dubstep");

    // World
    p.createPattern (21, "African_Djembe", "Djembe", World, repeated ({ 1.0f, 0.6f, 0.7f, 0.9f, 0.6f, 0.8f, 0.7f, 0.6f }, 16), "West African djembe");
    p.createPattern (22, "African_Highlife", "Highlife", World, repeated ({ 0.9f, 0.6f, 0.8f, 0.6f, 1.0f, 0.7f, 0.6f, 0.8f }, 16), "Ghanaian highlife");
    p.createPattern (23, "Latin_Samba", "Samba", World, repeated ({ 1.0f, 0.7f, 0.6f, 0.8f, 0.9f, 0.7f, 0.6f, 0.8f }, 16), "Brazilian samba");
    p.createPattern (24, "Latin_Bossa", "Bossa Nova", World, repeated ({ 0.8f, 0.0f, 0.6f, 0.7f, 0.0f, 0.9f, 0.0f, 0.6f }, 16), "Smooth bossa nova");
    // The eight-step cycle puts hits on 0, 3 and 6 of each half bar, a 3 + 3 + 2 grouping, so
    // steps 0, 3, 6, 8, 11 and 14 sound.
    p.createPattern (25, "Latin_Reggaeton", "Reggaeton", World, repeated ({ 1.0f, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f, 0.9f, 0.0f }, 16), "Dembow rhythm");
    // Step 0 of each half bar is silent; hits fall on 2, 4 and 6, with the loudest on 6 and 14.
    p.createPattern (26, "Caribbean_Reggae", "Reggae", World, repeated ({ 0.0f, 0.0f, 0.9f, 0.0f, 0.7f, 0.0f, 1.0f, 0.0f }, 16), "One drop reggae");
    // Follows a six-step cycle like Swing, but the first value of each pass changes (1.0, 0.9,
    // 1.0), so it is spelled out.
    p.createPattern (27, "Caribbean_Dancehall", "Dancehall", World, { 1.0f, 0.0f, 0.6f, 0.8f, 0.0f, 0.6f, 0.9f, 0.0f, 0.6f, 0.8f, 0.0f, 0.6f, 1.0f, 0.0f, 0.6f, 0.8f }, "Dancehall riddim");
    p.createPattern (28, "MiddleEast_Dabke", "Dabke", World, repeated ({ 1.0f, 0.7f, 0.8f, 0.6f, 0.9f, 0.7f, 0.8f, 0.6f }, 16), "Levantine dabke");
    p.createPattern (29, "MiddleEast_Baladi", "Baladi", World, repeated ({ 1.0f, 0.0f, 0.8f, 0.0f, 0.9f, 0.6f, 0.0f, 0.7f }, 16), "Egyptian baladi");
    p.createPattern (30, "Asian_Taiko", "Taiko", World, repeated ({ 1.0f, 0.0f, 0.0f, 0.6f, 0.8f, 0.0f, 0.0f, 0.6f }, 16), "Japanese taiko");
    p.createPattern (31, "Bhangra", "Bhangra", World, repeated ({ 1.0f, 0.6f, 0.8f, 0.7f, 0.9f, 0.6f, 0.8f, 0.7f }, 16), "Punjabi bhangra rhythm");

    // Dynamic
    p.createPattern (32, "dynamic_crescendo", "Crescendo", Dynamic, { 0.5f, 0.55f, 0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, "Gradually increasing velocity.");
    p.createPattern (33, "dynamic_decrescendo", "Decrescendo", Dynamic, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f, 0.6f, 0.55f, 0.5f, 0.5f }, "Gradually decreasing velocity.");
    // Six values over 16 steps: steps 0 to 11 are two full passes, and steps 12 to 15 take 0.5,
    // 0.9, 0.6 and 0.8.
    p.createPattern (34, "dynamic_wave", "Wave", Dynamic, repeated ({ 0.5f, 0.9f, 0.6f, 0.8f, 0.7f, 1.0f }, 16), "Wave-like velocity pattern.");
    // Alternates 1.0 on even steps and 0.5 on odd ones.
    p.createPattern (35, "dynamic_pulse", "Pulse", Dynamic, repeated ({ 1.0f, 0.5f }, 16), "Pulsing velocity pattern.");

    // Accent
    p.createPattern (36, "Accent_Every2", "Every 2", Accent, accentEvery (2), "Accent every 2nd step");
    // Accents steps 0, 3, 6, 9, 12 and 15. The last accent sits just before the next bar's step 0,
    // so two accents meet when the bar loops.
    p.createPattern (37, "Accent_Every3", "Every 3", Accent, accentEvery (3), "Accent every 3rd step");
    // Accents steps 0, 5, 10 and 15.
    p.createPattern (38, "Accent_Every5", "Every 5", Accent, accentEvery (5), "Accent every 5th step");
    // Accents steps 0, 7 and 14. Only step 0 falls on a beat.
    p.createPattern (39, "Accent_Every7", "Every 7", Accent, accentEvery (7), "Accent every 7th step");
    // The louder values 0.9 and 0.8 fall on odd steps, between the beats.
    p.createPattern (40, "Accent_Syncopated", "Syncopated", Accent, repeated ({ 0.6f, 0.9f, 0.5f, 0.8f }, 16), "Off-beat accents");

    // Experimental
    p.createPattern (41, "Experimental_Random", "Random", Experimental, { 0.85f, 0.45f, 0.72f, 0.58f, 0.91f, 0.33f, 0.67f, 0.79f, 0.52f, 0.88f, 0.41f, 0.76f, 0.63f, 0.94f, 0.37f, 0.71f }, "Pseudo-random velocities (deterministic)");
    p.createPattern (42, "Experimental_Fibonacci", "Fibonacci", Experimental, { 0.8f, 0.8f, 0.6f, 0.7f, 0.7f, 0.9f, 0.6f, 0.8f, 0.8f, 0.6f, 0.8f, 0.8f, 0.6f, 0.7f, 0.7f, 0.9f }, "Fibonacci sequence");
    {
        // Five accents spread over 16 steps with gaps of 3, 3, 4, 3 and 3. The other steps keep
        // 0.4 instead of falling silent.
        Values euclidean (16, 0.4f);
        for (const int step : { 0, 3, 6, 10, 13 })
            euclidean[static_cast<size_t> (step)] = 1.0f;
        p.createPattern (43, "Experimental_Euclidean", "Euclidean", Experimental, euclidean, "Euclidean rhythm");
    }
    p.createPattern (44, "Experimental_Stutter", "Stutter", Experimental, repeated ({ 1.0f, 0.8f, 0.6f, 0.4f }, 16), "Stuttering effect");

    // Extended kicks, snares and hats: four bars each.
    p.addExtendedPattern ("Kick_FourOnFloor_Live", "Four on Floor (Live)", Kicks,
                          bars ({ { { 0, 1.0f }, { 4, 0.92f }, { 8, 0.96f }, { 12, 0.9f } },
                                  { { 0, 0.98f }, { 4, 0.9f }, { 8, 0.95f }, { 12, 0.88f } },
                                  { { 0, 1.0f }, { 4, 0.93f }, { 8, 0.97f }, { 12, 0.91f } },
                                  { { 0, 0.97f }, { 4, 0.9f }, { 8, 0.94f }, { 12, 0.95f } } }),
                          "Kick on every beat with a drummer's natural variation");
    // Two lists make the bars A B A B, so step 9 at 0.65 is added only in bars 2 and 4.
    p.addExtendedPattern ("Kick_BoomBap", "Boom Bap Kick", Kicks,
                          bars ({ { { 0, 1.0f }, { 7, 0.7f }, { 10, 0.9f } },
                                  { { 0, 1.0f }, { 7, 0.7f }, { 9, 0.65f }, { 10, 0.85f } } }),
                          "Kick on 1, the a of 2 and the and of 3, doubled every other bar");
    // Four lists, so each bar differs. Only beat 1 is common to all of them, and bars 2 to 4 add
    // late pickups on steps 10, 11 or 14.
    p.addExtendedPattern ("Kick_HalfTime", "Half-Time Kick", Kicks,
                          bars ({ { { 0, 1.0f } },
                                  { { 0, 1.0f }, { 14, 0.6f } },
                                  { { 0, 1.0f }, { 10, 0.75f } },
                                  { { 0, 1.0f }, { 11, 0.7f }, { 14, 0.65f } } }),
                          "Kick on beat 1 of a half-time feel, with pickups into the next bar");
    // Alternating bars share steps 0 and 3. Bars 1 and 3 then push on 6 and 11, while bars 2 and 4
    // push on 9 and 14.
    p.addExtendedPattern ("Kick_Syncopated", "Syncopated Kick", Kicks,
                          bars ({ { { 0, 1.0f }, { 3, 0.75f }, { 6, 0.85f }, { 11, 0.8f } },
                                  { { 0, 1.0f }, { 3, 0.75f }, { 9, 0.8f }, { 14, 0.85f } } }),
                          "Kick on 1 with off-beat sixteenth pushes around it");

    // Absolute positions over 64 steps: bar n has beat 2 at 16n + 4 and beat 4 at 16n + 12. Each
    // beat 2 is louder than the beat 4 in its bar.
    p.addExtendedPattern ("Snare_2Harder", "Backbeat (2 > 4)", Snares,
                          hits (64, { { 4, 1.0f }, { 12, 0.85f }, { 20, 0.97f }, { 28, 0.83f }, { 36, 1.0f }, { 44, 0.87f }, { 52, 0.98f }, { 60, 0.84f } }),
                          "Backbeat with beat 2 accented harder than 4");
    // The same positions as the pattern above with the accent swapped, so each bar's beat 4
    // outweighs its beat 2.
    p.addExtendedPattern ("Snare_4Harder", "Backbeat (4 > 2)", Snares,
                          hits (64, { { 4, 0.85f }, { 12, 1.0f }, { 20, 0.83f }, { 28, 0.97f }, { 36, 0.87f }, { 44, 1.0f }, { 52, 0.84f }, { 60, 0.98f } }),
                          "Backbeat with beat 4 accented harder than 2");
    // Two lists alternate. Both keep full-force 4 and 12, and their ghosts at 0.25 to 0.35 fall on
    // different steps.
    p.addExtendedPattern ("Snare_GhostGroove", "Ghost Groove", Snares,
                          bars ({ { { 4, 1.0f }, { 7, 0.3f }, { 9, 0.25f }, { 12, 1.0f }, { 15, 0.35f } },
                                  { { 3, 0.25f }, { 4, 1.0f }, { 7, 0.3f }, { 10, 0.28f }, { 12, 1.0f }, { 14, 0.3f } } }),
                          "Backbeat on 2 and 4 surrounded by quiet ghost notes");

    // One list, so the same bar plays four times. Steps 6 and 14 get 1.0 and steps 2 and 10 get
    // 0.7.
    p.addExtendedPattern ("Hat_Offbeat_24Acc", "Offbeats (2+ & 4+ Accent)", Hats,
                          bars ({ { { 2, 0.7f }, { 6, 1.0f }, { 10, 0.7f }, { 14, 1.0f } } }),
                          "Offbeat hats with the ands of 2 and 4 accented");
    p.addExtendedPattern ("Hat_Offbeat_12Acc", "Offbeats (1+ & 2+ Accent)", Hats,
                          bars ({ { { 2, 1.0f }, { 6, 1.0f }, { 10, 0.7f }, { 14, 0.7f } } }),
                          "Offbeat hats with the ands of 1 and 2 accented");
    // All 64 steps sound at 0.75.
    p.addExtendedPattern ("Hat_Sixteenths", "Sixteenths", Hats, Values (64, 0.75f), "Even sixteenth-note hats on every step");
    // Step modulo 4 picks the value: on-beat steps (0, 4, 8 …) get 1.0, the middle sixteenth of
    // each beat gets 0.75, and the others get 0.5.
    p.addExtendedPattern ("Hat_Sixteenths_Acc", "Sixteenths (Accented)", Hats, repeated ({ 1.0f, 0.5f, 0.75f, 0.5f }, 64),
                          "Sixteenth hats accented on the beats, lighter between");

    // World-style parts that fit together: kick, snare and hat of four styles.
    p.addExtendedPattern ("Samba_Kick", "Samba Kick", World,
                          bars ({ { { 0, 0.8f }, { 3, 0.6f }, { 4, 1.0f }, { 7, 0.6f }, { 8, 0.8f }, { 11, 0.6f }, { 12, 1.0f }, { 15, 0.6f } } }),
                          "Surdo-style kick on every beat led in by the a's, beats 2 and 4 strongest. Pair with Samba Snare/Hat.");
    // One list for all four bars. Accents alternate between 0.8 to 0.9 and 0.6 across ten of the
    // sixteen steps.
    p.addExtendedPattern ("Samba_Snare", "Samba Snare", World,
                          bars ({ { { 0, 0.9f }, { 2, 0.6f }, { 3, 0.8f }, { 5, 0.6f }, { 6, 0.9f }, { 8, 0.6f }, { 10, 0.9f }, { 11, 0.6f }, { 13, 0.8f }, { 14, 0.6f } } }),
                          "Caixa-style snare with syncopated accents across the bar. Pair with Samba Kick/Hat.");
    // Step modulo 4 = 3, the last sixteenth of each beat, gets the 0.85 accent, leading into the
    // next beat.
    p.addExtendedPattern ("Samba_Hat", "Samba Hat", World, repeated ({ 0.6f, 0.45f, 0.5f, 0.85f }, 64),
                          "Shaker-style sixteenths accented on the a of each beat. Pair with Samba Kick/Snare.");

    // Hits on 0, 6, 8 and 14 in every bar. 0 and 8 are louder than the and-of-beat hits at 0.7.
    p.addExtendedPattern ("BossaNova_Kick", "Bossa Nova Kick", World,
                          bars ({ { { 0, 1.0f }, { 6, 0.7f }, { 8, 0.95f }, { 14, 0.7f } } }),
                          "Dotted-quarter kick on 1, the and of 2, 3 and the and of 4. Pair with Bossa Nova Snare/Hat.");
    // Absolute positions: the first two bars get 0, 6, 12, 20 and 26, and bars 3 and 4 repeat the
    // same figure 32 steps later (32, 38, 44, 52, 58).
    p.addExtendedPattern ("BossaNova_Snare", "Bossa Nova Snare", World,
                          hits (64, { { 0, 0.85f }, { 6, 0.85f }, { 12, 0.85f }, { 20, 0.85f }, { 26, 0.85f },
                                      { 32, 0.85f }, { 38, 0.85f }, { 44, 0.85f }, { 52, 0.85f }, { 58, 0.85f } }),
                          "Cross-stick bossa clave over two bars. Pair with Bossa Nova Kick/Hat.");
    // Step modulo 4 = 0 gets 0.7 and step modulo 4 = 2 gets 0.55. Odd steps are silent.
    p.addExtendedPattern ("BossaNova_Hat", "Bossa Nova Hat", World, repeated ({ 0.7f, 0.0f, 0.55f, 0.0f }, 64),
                          "Soft straight eighths, lighter on the ands. Pair with Bossa Nova Kick/Snare.");

    // A single one-hit list puts the kick on step 8 of each bar, at indices 8, 24, 40 and 56.
    p.addExtendedPattern ("Reggae_Kick", "Reggae One-Drop Kick", World, bars ({ { { 8, 1.0f } } }),
                          "Kick only on beat 3, the one drop. Pair with Reggae One-Drop Snare and Reggae Hat.");
    // The ghost at step 15 is in the second list only, so it lands at indices 31 and 63, the ends
    // of bars 2 and 4.
    p.addExtendedPattern ("Reggae_Snare", "Reggae One-Drop Snare", World,
                          bars ({ { { 8, 0.9f } }, { { 8, 0.9f }, { 15, 0.3f } } }),
                          "Rim shot on beat 3 with the kick, a ghost leading into every other bar. Pair with Reggae One-Drop Kick and Reggae Hat.");
    // Step modulo 4 = 2 gets 0.8 and step modulo 4 = 0 gets 0.5, so the offbeat eighths are
    // louder.
    p.addExtendedPattern ("Reggae_Hat", "Reggae Hat", World, repeated ({ 0.5f, 0.0f, 0.8f, 0.0f }, 64),
                          "Eighth-note hats leaning on the offbeats. Pair with Reggae One-Drop Kick/Snare.");

    // Bars 1 and 3 answer beat 1 on steps 7 and 10; bars 2 and 4 answer on 6, 10 and 13.
    p.addExtendedPattern ("Afrobeat_Kick", "Afrobeat Kick", World,
                          bars ({ { { 0, 1.0f }, { 7, 0.7f }, { 10, 0.85f } },
                                  { { 0, 1.0f }, { 6, 0.7f }, { 10, 0.8f }, { 13, 0.6f } } }),
                          "Kick on 1 with off-beat answers that change every other bar. Pair with Afrobeat Snare/Hat.");
    // One list repeated: 0.9 on 4 and 12, with ghosts at 0.3 on 2, 9 and 14.
    p.addExtendedPattern ("Afrobeat_Snare", "Afrobeat Snare", World,
                          bars ({ { { 2, 0.3f }, { 4, 0.9f }, { 9, 0.3f }, { 12, 0.9f }, { 14, 0.3f } } }),
                          "Backbeat on 2 and 4 with ghost notes between. Pair with Afrobeat Kick/Hat.");
    // Step modulo 4 = 2 gets 0.9, beats get 0.7, and both odd sixteenths get 0.45.
    p.addExtendedPattern ("Afrobeat_Hat", "Afrobeat Hat", World, repeated ({ 0.7f, 0.45f, 0.9f, 0.45f }, 64),
                          "Busy sixteenth hats with open-sounding offbeats. Pair with Afrobeat Kick/Snare.");

    // Fills: silent until the fill bar(s), so they lead into the next pattern.
    p.addExtendedPattern ("Fill_Kick_1Bar", "Kick Fill (1 Bar)", Fills,
                          lastBar ({ { 0, 1.0f }, { 4, 0.9f }, { 7, 0.85f }, { 8, 0.95f }, { 11, 0.88f }, { 12, 1.0f }, { 14, 0.92f }, { 15, 0.95f } }),
                          "3 empty bars + 1-bar kick fill for transitions");
    // Velocity climbs by roughly 0.033 per step, from 0.5 at index 48 to 1.0 at index 63.
    p.addExtendedPattern ("Fill_Snare_1Bar", "Snare Roll Fill (1 Bar)", Fills,
                          lastBar ({ { 0, 0.5f }, { 1, 0.53f }, { 2, 0.57f }, { 3, 0.6f }, { 4, 0.63f }, { 5, 0.67f }, { 6, 0.7f }, { 7, 0.73f },
                                     { 8, 0.77f }, { 9, 0.8f }, { 10, 0.83f }, { 11, 0.87f }, { 12, 0.9f }, { 13, 0.93f }, { 14, 0.97f }, { 15, 1.0f } }),
                          "3 empty bars + 1-bar sixteenth snare roll rising to full force");
    // Written with absolute positions because it spans two bars. Quarters on 32 to 44, eighths on
    // 48 to 54, then sixteenths from 56 to 63, with velocity rising from 0.5 to 1.0.
    p.addExtendedPattern ("Fill_Snare_2Bar", "Snare Build Fill (2 Bar)", Fills,
                          hits (64, { { 32, 0.5f }, { 36, 0.55f }, { 40, 0.6f }, { 44, 0.65f },
                                      { 48, 0.7f }, { 50, 0.72f }, { 52, 0.75f }, { 54, 0.78f },
                                      { 56, 0.8f }, { 57, 0.83f }, { 58, 0.86f }, { 59, 0.89f }, { 60, 0.92f }, { 61, 0.95f }, { 62, 0.98f }, { 63, 1.0f } }),
                          "2 empty bars + 2-bar snare build from quarters through eighths to sixteenths");
    // The four hits land at indices 60 to 63, the last beat of the pattern.
    p.addExtendedPattern ("Fill_Pickup", "Pickup Fill", Fills, lastBar ({ { 12, 0.7f }, { 13, 0.8f }, { 14, 0.9f }, { 15, 1.0f } }),
                          "Silent until the last beat, then four sixteenths leading into the next bar");
    p.addExtendedPattern ("Fill_Minimal", "Minimal Fill", Fills, lastBar ({ { 8, 0.8f }, { 12, 0.9f }, { 14, 1.0f } }),
                          "3 empty bars + a few sparse hits at the end of bar 4");
    // Velocity rises slowly at first (0.3 to 0.34 over steps 0 to 4) and then faster (0.67, 0.76,
    // 0.87, 1.0 over steps 12 to 15).
    p.addExtendedPattern ("Fill_ExpoRamp", "Expo Ramp Fill", Fills,
                          lastBar ({ { 0, 0.3f }, { 1, 0.31f }, { 2, 0.32f }, { 3, 0.33f }, { 4, 0.34f }, { 5, 0.36f }, { 6, 0.39f }, { 7, 0.41f },
                                     { 8, 0.44f }, { 9, 0.49f }, { 10, 0.53f }, { 11, 0.59f }, { 12, 0.67f }, { 13, 0.76f }, { 14, 0.87f }, { 15, 1.0f } }),
                          "3 empty bars + bar-4 sixteenths rising exponentially to full force");

    // Six fill families of three coordinated parts, all in bar 4.
    p.addExtendedPattern ("Fill_Accent_Kick", "Accent - Kick", Fills, lastBar ({ { 0, 1.0f }, { 6, 0.95f }, { 12, 1.0f } }),
                          "Kick on 1, the and of 2 and beat 4, in unison with the others. Pair with Accent Snare/Hat.");
    // Shares the kick's steps 0, 6 and 12 and adds ghosts at 0.35 and 0.4 on steps 9 and 10.
    p.addExtendedPattern ("Fill_Accent_Snare", "Accent - Snare", Fills, lastBar ({ { 0, 0.9f }, { 6, 1.0f }, { 9, 0.35f }, { 10, 0.4f }, { 12, 1.0f } }),
                          "Snare accents on 1, the and of 2 and beat 4, two ghosts before the last. Pair with Accent Kick/Hat.");
    // Uses the same steps and velocities as the Accent kick, so both parts land together.
    p.addExtendedPattern ("Fill_Accent_Hat", "Accent - Hat", Fills, lastBar ({ { 0, 1.0f }, { 6, 0.95f }, { 12, 1.0f } }),
                          "Crash-style hat hits on the three accents. Pair with Accent Kick/Snare.");

    // Kick on steps 10 and 12 of bar 4, set against the snare's 14 and 15 in the matching part.
    p.addExtendedPattern ("Fill_Push_Kick", "Push - Kick", Fills, lastBar ({ { 0, 1.0f }, { 10, 0.85f }, { 12, 0.95f } }),
                          "Kick on 1, and-of-3, and 4. Pair with Push Snare/Hat.");
    // After step 4, the snare waits until steps 14 and 15, the last two sixteenths of the pattern.
    p.addExtendedPattern ("Fill_Push_Snare", "Push - Snare", Fills, lastBar ({ { 4, 0.9f }, { 14, 0.85f }, { 15, 1.0f } }),
                          "Snare on 2, then the and and a of 4 pushing into the next bar. Pair with Push Kick/Hat.");
    // Eighth hats on steps 0 to 8 of bar 4. Steps 9 to 15 are left empty for the kick and snare
    // pushes.
    p.addExtendedPattern ("Fill_Push_Hat", "Push - Hat", Fills, lastBar ({ { 0, 0.7f }, { 2, 0.6f }, { 4, 0.7f }, { 6, 0.6f }, { 8, 0.7f } }),
                          "Eighth hats through beat 3, then out so the push lands. Pair with Push Kick/Snare.");

    // Kick on steps 0 and 3 of bar 4. Nothing sounds from step 4 to the end.
    p.addExtendedPattern ("Fill_Dropout_Kick", "Dropout - Kick", Fills, lastBar ({ { 0, 1.0f }, { 3, 0.7f } }),
                          "Kick on 1 and its a, then silence for beats 3 and 4. Pair with Dropout Snare/Hat.");
    // A single snare on step 4 of bar 4, at index 52.
    p.addExtendedPattern ("Fill_Dropout_Snare", "Dropout - Snare", Fills, lastBar ({ { 4, 1.0f } }),
                          "Snare on 2, then silence for beats 3 and 4. Pair with Dropout Kick/Hat.");
    // Eighth hats on steps 0, 2, 4 and 6 of bar 4. Steps 8 to 15 stay silent.
    p.addExtendedPattern ("Fill_Dropout_Hat", "Dropout - Hat", Fills, lastBar ({ { 0, 0.75f }, { 2, 0.6f }, { 4, 0.75f }, { 6, 0.6f } }),
                          "Eighth hats for two beats, then silence for beats 3 and 4. Pair with Dropout Kick/Snare.");

    // Only steps 12 and 15 of bar 4 sound, at 0.6 and 0.7.
    p.addExtendedPattern ("Fill_Tap_Kick", "Tap - Kick", Fills, lastBar ({ { 12, 0.6f }, { 15, 0.7f } }),
                          "Soft kick taps on 4 and its a. Pair with Tap Snare/Hat.");
    // Sixteenth taps from step 8 to 15 of bar 4, rising by about 0.03 each, from 0.3 to 0.5.
    p.addExtendedPattern ("Fill_Tap_Snare", "Tap - Snare", Fills,
                          lastBar ({ { 8, 0.3f }, { 9, 0.33f }, { 10, 0.36f }, { 11, 0.39f }, { 12, 0.42f }, { 13, 0.45f }, { 14, 0.48f }, { 15, 0.5f } }),
                          "Quiet sixteenth snare taps through beats 3 and 4. Pair with Tap Kick/Hat.");
    // Quarter hats at a flat 0.5 on steps 0, 4, 8 and 12 of bar 4.
    p.addExtendedPattern ("Fill_Tap_Hat", "Tap - Hat", Fills, lastBar ({ { 0, 0.5f }, { 4, 0.5f }, { 8, 0.5f }, { 12, 0.5f } }),
                          "Light quarter-note hat taps. Pair with Tap Kick/Snare.");

    // Kick on steps 12 and 15, inside the last beat of bar 4.
    p.addExtendedPattern ("Fill_OneBeat_Kick", "One Beat - Kick", Fills, lastBar ({ { 12, 0.9f }, { 15, 1.0f } }),
                          "Kick on beat 4 and its a: the fill takes one beat. Pair with One Beat Snare/Hat.");
    // Snare on steps 13 to 15, filling the gap after the kick on 12.
    p.addExtendedPattern ("Fill_OneBeat_Snare", "One Beat - Snare", Fills, lastBar ({ { 13, 0.8f }, { 14, 0.9f }, { 15, 1.0f } }),
                          "Snare on the e, and and a of beat 4. Pair with One Beat Kick/Hat.");
    // Eighth hats on steps 0 to 10 of bar 4. They stop before step 12, where the kick and snare
    // take over.
    p.addExtendedPattern ("Fill_OneBeat_Hat", "One Beat - Hat", Fills,
                          lastBar ({ { 0, 0.7f }, { 2, 0.6f }, { 4, 0.7f }, { 6, 0.6f }, { 8, 0.7f }, { 10, 0.6f } }),
                          "Eighth hats for three beats, out on beat 4. Pair with One Beat Kick/Snare.");

    // Kick on steps 0 and 8 of bar 4, between the snare's flams.
    p.addExtendedPattern ("Fill_Flam_Kick", "Flam - Kick", Fills, lastBar ({ { 0, 1.0f }, { 8, 0.9f } }),
                          "Kick on 1 and 3 under the flams. Pair with Flam Snare/Hat.");
    // Each full-force hit on 4, 12 and 15 has a soft grace note one step earlier (3, 11, 14) at
    // 0.45 to 0.5.
    p.addExtendedPattern ("Fill_Flam_Snare", "Flam - Snare", Fills,
                          lastBar ({ { 3, 0.45f }, { 4, 1.0f }, { 11, 0.45f }, { 12, 1.0f }, { 14, 0.5f }, { 15, 1.0f } }),
                          "Flammed snare on 2, 4 and the a of 4, each with a soft grace note. Pair with Flam Kick/Hat.");
    // Quarter hats on steps 0, 4 and 8 of bar 4. Nothing sounds after step 8, leaving the flams on
    // 11 to 15 alone.
    p.addExtendedPattern ("Fill_Flam_Hat", "Flam - Hat", Fills, lastBar ({ { 0, 0.8f }, { 4, 0.7f }, { 8, 0.8f } }),
                          "Quarter hats on 1, 2 and 3, out under the last flams. Pair with Flam Kick/Snare.");
}
