-- Shared by the Ardour session scripts: start the Dummy engine, make the tracks and Pulsekin on
-- them, record one track's MIDI output on another while the transport plays, and print what was
-- recorded. Loaded with dofile from PULSEKIN_ARDOUR_HELPERS.
local recording = {}

-- Ardour's Dummy backend at 48 kHz with `bufferSize`-sample cycles.
function recording.startEngine (bufferSize)
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (backend, "no Dummy backend")
	backend:set_device_name ("Silence")
	backend:set_sample_rate (48000)
	backend:set_buffer_size (bufferSize)
	assert (AudioEngine:start (false) == 0, "the audio engine did not start")
end

function recording.newMidiTrack (name)
	local midi = ARDOUR.DataType ("midi")
	local list = Session:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (midi, 1), false,
	                                     ARDOUR.PluginInfo (), nil, nil, 1, name,
	                                     ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
	assert (list:size () == 1, "no track " .. name)
	return list:front ()
end

-- Pulsekin in its `format` ("VST3" or "LV2") as the track's first processor.
function recording.addPulsekin (track, format)
	local pluginType = format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
	local pluginId = format == "LV2" and "https://marrowfield.example/plugins/pulsekin" or "Pulsekin"
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, pluginId, pluginType, "")
	assert (not plugin:isnil (), "Ardour did not load the " .. format .. " plug-in")
	assert (track:add_processor_by_index (plugin, 0, nil, true) == 0, "the plug-in was not added")
end

local function waitUntil (condition)
	local waited = 0
	while not condition () and waited < 5000000 do
		ARDOUR.LuaAPI.usleep (10000)
		waited = waited + 10000
	end
end

-- Connects `source`'s MIDI output to `recorder`'s input alone, records for `seconds` from the
-- start of the session (or from `startSample`) and stops. With `locate` ({ after = seconds, to =
-- sample }) the transport rolls from there, moves to `to` while rolling, and what plays after
-- that is recorded (Ardour ends a recording at a locate). With `midway` ({ after = seconds, run =
-- function }) the function runs that long into the roll, as a user's change while it plays.
function recording.recordFor (source, recorder, seconds, startSample, locate, midway)
	recorder:input ():disconnect_all (nil)
	source:output ():disconnect_all (nil)
	assert (source:output ():midi (0):connect (recorder:input ():midi (0):name ()) == 0, "ports not connected")

	recorder:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
	if startSample and startSample > 0 then
		Session:request_locate (startSample, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
		waitUntil (function () return Session:transport_sample () == startSample end)
	else
		Session:goto_start (false)
	end
	if not locate then
		Session:maybe_enable_record (false)
	end
	ARDOUR.LuaAPI.usleep (300000)

	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	waitUntil (function () return Session:transport_rolling () end)
	assert (Session:transport_rolling (), "the transport did not roll")
	if locate then
		ARDOUR.LuaAPI.usleep (math.floor (locate.after * 1000000))
		Session:request_locate (locate.to, false, ARDOUR.LocateTransportDisposition.MustRoll, ARDOUR.TransportRequestSource.TRS_UI)
		waitUntil (function () return Session:transport_rolling () and Session:transport_sample () >= locate.to end)
		Session:maybe_enable_record (false)
		seconds = seconds - locate.after
	end
	if midway then
		ARDOUR.LuaAPI.usleep (math.floor (midway.after * 1000000))
		midway.run ()
		seconds = seconds - midway.after
	end
	ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	waitUntil (function () return not Session:transport_rolling () end)
	ARDOUR.LuaAPI.usleep (500000)
end

-- Prints "NOTE <pitch> <start beats> <length beats> <velocity>" for every recorded note (after a
-- "TAKE <n>" line for each recorded region), then "NOTES <count>".
function recording.printNotes (recorder)
	local ticksPerBeat = Temporal.ticks_per_beat
	-- Ardour's Lua API shows a Beats value only as text: "beats:ticks".
	local function ticksOf (beats)
		local whole, ticks = string.match (beats:str (), "^(-?%d+):(-?%d+)$")
		assert (whole, "unexpected beat text " .. beats:str ())
		return tonumber (whole) * ticksPerBeat + tonumber (ticks)
	end

	local count = 0
	local take = 0
	for region in recorder:playlist ():region_list ():iter () do
		local model = region:to_midiregion ():model ()
		-- Note times are in the source's beats; a region shows the part of its source from its
		-- start for its length (a loop recording is one source, a region per pass).
		local first = region:start ():ticks ()
		local last = first + region:length ():ticks ()
		local origin = region:position ():ticks () - first
		take = take + 1
		print (string.format ("TAKE %d", take))
		for note in ARDOUR.LuaAPI.note_list (model):iter () do
			local at = ticksOf (note:time ())
			if at >= first and at < last then
				local start = (origin + at) / ticksPerBeat
				local length = math.min (ticksOf (note:length ()), last - at) / ticksPerBeat
				print (string.format ("NOTE %d %.6f %.6f %d", note:note (), start, length, note:velocity ()))
				count = count + 1
			end
		end
	end
	print ("NOTES " .. count)
end

return recording
