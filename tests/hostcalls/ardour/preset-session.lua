-- preset-session.lua SESSION_DIR BUNDLE: run by preset-check.sh through Ardour's session tool. Makes the session
-- "presets" with one track that holds the plug-in (BUNDLE, a VST3 bundle or a VST 2 .so, or with LV2_URI set that
-- LV2 on an audio track), and an Ardour preset "Mine" of it that holds PRESET_SET while the session holds
-- SESSION_SET (NAME=VALUE,...). With LOAD set it then loads "Mine" on this thread, as Ardour's context menu
-- does, prints the values Ardour reads after it and saves the session again.
local session_dir, bundle = arg[1], arg[2]
local function die (message)
	print ("ERROR: " .. message)
	os.exit (1)
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if not create_session (session_dir, "presets", 48000) then die ("cannot create a session in " .. session_dir) end

local insert
local lv2 = os.getenv ("LV2_URI")
if lv2 then
	local tracks = Session:new_audio_track (2, 2, nil, 1, "Synth", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true)
	insert = ARDOUR.LuaAPI.new_plugin (Session, lv2, ARDOUR.PluginType.LV2, "")
	if insert:isnil () then die ("no LV2 plug-in " .. lv2) end
	for t in tracks:iter () do t:add_processor_by_index (insert, 0, nil, true) end
else
	local kind = bundle:match ("%.so$") and ARDOUR.PluginType.LXVST or ARDOUR.PluginType.VST3
	local info
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == kind and p.path:sub (1, #bundle) == bundle then info = p end
	end
	if not info then die ("no scanned plug-in at " .. bundle) end
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1, "Synth",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	for t in tracks:iter () do insert = t:nth_plugin (0) end
end
local plugin = insert:to_insert ():plugin (0)

-- Ardour's control index of the input parameter NAME.
local function control (name)
	for i = 0, plugin:parameter_count () - 1 do
		local id, refs = plugin:nth_parameter (i, true)
		if refs[2] and plugin:parameter_is_input (id) and plugin:parameter_label (id) == name then return i end
	end
	die ("no parameter " .. name)
end
local function each (list, f)
	for name, value in list:gmatch ("([^,=]+)=([^,]+)") do f (name, tonumber (value)) end
end
local function value (name) return ARDOUR.LuaAPI.get_processor_param (insert, control (name), true) end

local presetSet = os.getenv ("PRESET_SET") or "Cutoff=0.3,Resonance=0.5"
local sessionSet = os.getenv ("SESSION_SET") or "Cutoff=1,Resonance=0"
each (presetSet, function (name, v) ARDOUR.LuaAPI.set_processor_param (insert, control (name), v) end)
sleep (1) -- the values reach the plug-in with the next blocks
plugin:save_preset ("Mine")
each (sessionSet, function (name, v) ARDOUR.LuaAPI.set_processor_param (insert, control (name), v) end)
sleep (1)
each (sessionSet, function (name) print (string.format ("session %s = %s", name, tostring (value (name)))) end)
Session:save_state ("", false, false, false, false, false)

if os.getenv ("LOAD") then
	io.stdout:flush () -- what was printed stays when the load hangs
	print ("loaded", plugin:load_preset (plugin:preset_by_label ("Mine")))
	sleep (1)
	each (presetSet, function (name, v)
		print (string.format ("after the load %s = %s (the preset's %s)", name, tostring (value (name)), v))
		if math.abs (value (name) - v) > 1e-4 * math.max (1, math.abs (v)) then die ("Ardour kept another " .. name) end
	end)
	Session:save_state ("", false, false, false, false, false)
end
print ("OK")
