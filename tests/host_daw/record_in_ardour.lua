-- Runs in Ardour's headless luasession: loads Pulsekin on a MIDI track, records that track's MIDI
-- output on a second track while the transport plays, and prints every recorded note.
-- Arguments come through the environment: PULSEKIN_ARDOUR_FORMAT ("VST3" or "LV2"),
-- PULSEKIN_ARDOUR_BUFFER (samples), PULSEKIN_ARDOUR_SESSION (a folder that does not exist yet),
-- PULSEKIN_ARDOUR_SECONDS (how long to play), PULSEKIN_ARDOUR_HELPERS (ardour_recording.lua).

local format = os.getenv ("PULSEKIN_ARDOUR_FORMAT")
local bufferSize = tonumber (os.getenv ("PULSEKIN_ARDOUR_BUFFER"))
local sessionFolder = os.getenv ("PULSEKIN_ARDOUR_SESSION")
local seconds = tonumber (os.getenv ("PULSEKIN_ARDOUR_SECONDS") or "6")

local recording = dofile (os.getenv ("PULSEKIN_ARDOUR_HELPERS"))

recording.startEngine (bufferSize)
assert (create_session (sessionFolder, "pulsekin", 48000), "no session")

-- 120 BPM, 4/4 from the start.
local map = Temporal.TempoMap.fetch_writable ()
map:set_tempo (Temporal.Tempo (120, 120, 4), Temporal.timepos_t (0))
Temporal.TempoMap.update (map)

local generator = recording.newMidiTrack ("Pulsekin")
local recorder = recording.newMidiTrack ("Recorded")
recording.addPulsekin (generator, format)

recording.recordFor (generator, recorder, seconds)
recording.printNotes (recorder)
Session:save_state ("", false, false, false, false, false)
close_session ()
