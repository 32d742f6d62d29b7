-- Shared by the Ardour session scripts: record one track's MIDI output on another while the
-- transport plays, and print what was recorded. Loaded with dofile from PULSEKIN_ARDOUR_HELPERS.
local recording = {}

-- Connects `source`'s MIDI output to `recorder`'s input alone, records for `seconds` from the
-- start of the session and stops.
function recording.recordFor (source, recorder, seconds)
	recorder:input ():disconnect_all (nil)
	source:output ():disconnect_all (nil)
	assert (source:output ():midi (0):connect (recorder:input ():midi (0):name ()) == 0, "ports not connected")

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
end

-- Prints "NOTE <pitch> <start beats> <length beats> <velocity>" for every recorded note, then
-- "NOTES <count>".
function recording.printNotes (recorder)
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
end

return recording
