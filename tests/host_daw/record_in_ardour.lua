-- Runs in Ardour's headless luasession: loads Pulsekin on a MIDI track, records that track's MIDI
-- output on a second track while the transport plays, and prints every recorded note.
-- Arguments come through the environment: PULSEKIN_ARDOUR_FORMAT ("VST3" or "LV2"),
-- PULSEKIN_ARDOUR_BUFFER (samples), PULSEKIN_ARDOUR_SESSION (a folder that does not exist yet),
-- PULSEKIN_ARDOUR_SECONDS (how long to play).

local format = os.getenv ("PULSEKIN_ARDOUR_FORMAT")
local bufferSize = tonumber (os.getenv ("PULSEKIN_ARDOUR_BUFFER"))
local sessionFolder = os.getenv ("PULSEKIN_ARDOUR_SESSION")
local seconds = tonumber (os.getenv ("PULSEKIN_ARDOUR_SECONDS") or "6")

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

recorder:input ():disconnect_all (nil)
generator:output ():disconnect_all (nil)
assert (generator:output ():midi (0):connect (recorder:input ():midi (0):name ()) == 0, "ports not connected")

recorder:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
Session:goto_start (false)
Session:maybe_enable_record (false)
ARDOUR.LuaAPI.usleep (300000)

Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
local waited = 0
while not Session:transport_rolling () and waited < 5000000 do
	ARDOUR.LuaAPI.usleep (10000)
	waited = waited + 10000
end
assert (Session:transport_rolling (), "the transport did not roll")
ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
waited = 0
while Session:transport_rolling () and waited < 5000000 do
	ARDOUR.LuaAPI.usleep (10000)
	waited = waited + 10000
end
ARDOUR.LuaAPI.usleep (500000)

local ticksPerBeat = Temporal.ticks_per_beat
-- Ardour's Lua API shows a Beats value only as text: "beats:ticks".
local function ticksOf (beats)
	local whole, ticks = string.match (beats:str (), "^(-?%d+):(-?%d+)$")
	assert (whole, "unexpected beat text " .. beats:str ())
	return tonumber (whole) * ticksPerBeat + tonumber (ticks)
end

local count = 0
for region in recorder:playlist ():region_list ():iter () do
	local model = region:to_midiregion ():model ()
	-- Note times are in the source's beats, counted from the region's start within it.
	local origin = region:position ():ticks () - region:start ():ticks ()
	for note in ARDOUR.LuaAPI.note_list (model):iter () do
		local start = (origin + ticksOf (note:time ())) / ticksPerBeat
		local length = ticksOf (note:length ()) / ticksPerBeat
		print (string.format ("NOTE %d %.6f %.6f %d", note:note (), start, length, note:velocity ()))
		count = count + 1
	end
end
print ("NOTES " .. count)
Session:save_state ("", false, false, false, false, false)
close_session ()
