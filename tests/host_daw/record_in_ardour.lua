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

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend, "no Dummy backend")
backend:set_device_name ("Silence")
backend:set_sample_rate (48000)
backend:set_buffer_size (bufferSize)
assert (AudioEngine:start (false) == 0, "the audio engine did not start")
assert (create_session (sessionFolder, "pulsekin", 48000), "no session")

-- 120 BPM, 4/4 from the start.
local map = Temporal.TempoMap.fetch_writable ()
map:set_tempo (Temporal.Tempo (120, 120, 4), Temporal.timepos_t (0))
Temporal.TempoMap.update (map)

local pluginType = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local pluginId = format == "LV2" and "https://marrowfield.example/plugins/pulsekin" or "Pulsekin"

local midi = ARDOUR.DataType ("midi")
local function newMidiTrack (name)
	local list = Session:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (midi, 1), false,
	                                     ARDOUR.PluginInfo (), nil, nil, 1, name,
	                                     ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
	assert (list:size () == 1, "no track " .. name)
	return list:front ()
end

local generator = newMidiTrack ("Pulsekin")
local recorder = newMidiTrack ("Recorded")

local plugin = ARDOUR.LuaAPI.new_plugin (Session, pluginId, pluginType, "")
assert (not plugin:isnil (), "Ardour did not load the " .. format .. " plug-in")
assert (generator:add_processor_by_index (plugin, 0, nil, true) == 0, "the plug-in was not added")

recording.recordFor (generator, recorder, seconds)
recording.printNotes (recorder)
Session:save_state ("", false, false, false, false, false)
close_session ()
