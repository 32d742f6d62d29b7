-- Runs in Ardour's headless luasession, in two phases (PULSEKIN_ARDOUR_PHASE), for one case of how
-- users play (PULSEKIN_ARDOUR_CASE):
--   "create": a session at 120 BPM (90 BPM from beat 8 for "tempo") with Pulsekin on a track and a
--             second track to record on; for "input" a MIDI region of straight sixteenths whose
--             pitches go 60, 61, 62, 63 in turn;
--   "play":   the saved session (whose Pulsekin state the caller may have changed) opened and
--             played as the case says, the first track's MIDI output recorded on the second track,
--             every recorded note printed.
-- Cases: "start" (from beat 1.1), "locate" (from 0, to beat 17.1 while rolling), "tempo", "swing" (from 0), "input" (Groove the input through the
-- host parameters, from 0), "loop" (looping beats 0 to 7.9: the create phase saves the range, the
-- caller makes it the loop, since Ardour's Lua API cannot), "presets" (each factory groove named in
-- PULSEKIN_PRESET_NAMES, "|" between names, looked up among the plug-in's presets and printed as
-- "PRESET <label> <uri>"; then PULSEKIN_PRESET_TO_LOAD loaded through Ardour and played from 0),
-- "automation" (Swing set through the host's parameter while playing from 0: to 50 % after 1.5 s).
-- Other arguments: PULSEKIN_ARDOUR_FORMAT ("VST3" or "LV2"), PULSEKIN_ARDOUR_BUFFER (samples),
-- PULSEKIN_ARDOUR_SESSION (the session folder), PULSEKIN_ARDOUR_HELPERS (ardour_recording.lua).

local phase = os.getenv ("PULSEKIN_ARDOUR_PHASE")
local case = os.getenv ("PULSEKIN_ARDOUR_CASE")
local format = os.getenv ("PULSEKIN_ARDOUR_FORMAT")
local bufferSize = tonumber (os.getenv ("PULSEKIN_ARDOUR_BUFFER"))
local sessionFolder = os.getenv ("PULSEKIN_ARDOUR_SESSION")

local recording = dofile (os.getenv ("PULSEKIN_ARDOUR_HELPERS"))
local samplesPerBeat = 24000

recording.startEngine (bufferSize)

local function trackNamed (name)
	local route = Session:route_by_name (name)
	assert (not route:isnil (), "no track " .. name)
	return route:to_track ():to_midi_track ()
end

if phase == "create" then
	assert (create_session (sessionFolder, "pulsekin", 48000), "no session")
	local map = Temporal.TempoMap.fetch_writable ()
	map:set_tempo (Temporal.Tempo (120, 120, 4), Temporal.timepos_t (0))
	if case == "tempo" then
		map:set_tempo (Temporal.Tempo (90, 90, 4), Temporal.timepos_t.from_ticks (8 * Temporal.ticks_per_beat))
	end
	Temporal.TempoMap.update (map)

	local source = recording.newMidiTrack ("Source")
	recording.newMidiTrack ("Recorded")

	if case == "input" then
		-- Ardour 7's Lua API cannot make a MIDI region from nothing: bouncing the empty track makes one.
		local region = source:bounce_range (0, 48000 * 6, ARDOUR.InterThreadInfo (), source:main_outs (), false, "straight")
		assert (not region:isnil (), "no region from the bounce")
		source:playlist ():add_region (region, Temporal.timepos_t (0), 1, false)
		local model = region:to_midiregion ():midi_source (0):model ()
		local command = model:new_note_diff_command ("straight sixteenths")
		local tm = Temporal.TempoMap.read ()
		local origin = tm:quarters_at (Temporal.timepos_t (0))
		for step = 0, 31 do
			local on = tm:quarters_at (Temporal.timepos_t (step * 6000)) - origin
			local off = tm:quarters_at (Temporal.timepos_t (step * 6000 + 3000)) - origin
			command:add (ARDOUR.LuaAPI.new_noteptr (1, on, off - on, 60 + step % 4, 100))
		end
		model:apply_command (Session, command)
	end

	if case == "loop" then
		Session:locations ():add_range (Temporal.timepos_t (0), Temporal.timepos_t (math.floor (7.9 * samplesPerBeat)))
	end

	recording.addPulsekin (source, format)
	ARDOUR.LuaAPI.usleep (1500000) -- the plug-in is ready to save its state a second after preparing
	Session:save_state ("", false, false, false, false, false)
	print ("CREATED")
	close_session ()
	return
end

assert (load_session (sessionFolder, "pulsekin"), "the session did not open")
local source = trackNamed ("Source")
local recorder = trackNamed ("Recorded")
local pulsekin = source:nth_plugin (0)
assert (not pulsekin:isnil (), "no plug-in on the source track")

if case == "input" and format ~= "LV2" then
	-- The mode and its amounts, as a user sets them in the host's generic editor or automation.
	local insert = pulsekin:to_insert ()
	local values = { Mode = 1, Quantize = 100, Timing = 100, Velocity = 0 }
	local set = 0
	for i = 0, insert:plugin (0):parameter_count () - 1 do
		local name = insert:plugin (0):parameter_label (i)
		if values[name] ~= nil then
			ARDOUR.LuaAPI.set_processor_param (pulsekin, i, values[name])
			set = set + 1
		end
	end
	assert (set == 4, "found " .. set .. " of the four parameters")
end
if case == "input" then
	ARDOUR.LuaAPI.usleep (1000000) -- the look-ahead reaches the host as latency
end

if case == "presets" then
	local plugin = pulsekin:to_insert ():plugin (0)
	for name in string.gmatch (os.getenv ("PULSEKIN_PRESET_NAMES"), "[^|]+") do
		local preset = plugin:preset_by_label (name)
		print (string.format ("PRESET %s %s", name, preset and preset.uri or "-"))
	end
	local absent = plugin:preset_by_label ("Straight")
	print ("PRESET Straight " .. (absent and absent.uri or "-"))
	local chosen = plugin:preset_by_label (os.getenv ("PULSEKIN_PRESET_TO_LOAD"))
	assert (chosen and plugin:load_preset (chosen), "the preset did not load")
	ARDOUR.LuaAPI.usleep (500000)
end

-- Swing, found by the name the host shows, set as a control surface or the generic editor sets it
-- (a VST3 parameter is normalised: 0.75 of -100 % ... 100 % is 50 %).
local function setSwingToHalf ()
	local insert = pulsekin:to_insert ()
	for i = 0, insert:plugin (0):parameter_count () - 1 do
		if insert:plugin (0):parameter_label (i) == "Swing" then
			assert (ARDOUR.LuaAPI.set_processor_param (pulsekin, i, 0.75), "Swing not set")
			print ("SWING SET")
			return
		end
	end
	error ("no Swing parameter")
end

if case == "start" then
	recording.recordFor (source, recorder, 2.0, math.floor (1.1 * samplesPerBeat))
elseif case == "locate" then
	recording.recordFor (source, recorder, 3.0, 0, { after = 1.0, to = math.floor (17.1 * samplesPerBeat) })
elseif case == "loop" then
	assert (Session:locations ():auto_loop_location (), "no loop range")
	Session:request_play_loop (true, false)
	recording.recordFor (source, recorder, 6.0)
elseif case == "automation" then
	recording.recordFor (source, recorder, 4.5, 0, nil, { after = 1.5, run = setSwingToHalf })
elseif case == "tempo" then
	recording.recordFor (source, recorder, 6.5)
else
	recording.recordFor (source, recorder, 4.5)
end
recording.printNotes (recorder)
close_session ()
