# The VST3 wrapper of JUCE 7.0.5 with one change, compiled in place of the module's own.
#
# The wrapper's edit controller keeps a copy of every parameter value and hands a value the host sets on
# it to the processor only when it differs from that copy. Values the host sends through process() reach
# the processor without updating the copy, so a later set of the value the copy happens to hold was
# dropped: the processor kept the value from process() and saved it in its state, while the host read
# back the one it had set. The changed wrapper hands such a value on as well (while not playing, as for
# any other set), which does nothing when the processor already holds it.

function(zezi_use_patched_vst3_wrapper)
    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    set(originals "${sources}")
    list(FILTER originals INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
    list(LENGTH originals count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "JUCE's VST3 wrapper source not found: update ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    get_filename_component(client "${originals}" DIRECTORY)
    file(READ "${client}/VST3/juce_VST3_Wrapper.cpp" text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${client}/VST3/juce_VST3_Wrapper.cpp")

    # Param::setNormalized, the only place with this comment.
    set(anchor "// Only update the AudioProcessor here if we're not playing,")
    string(FIND "${text}" "${anchor}" first)
    string(FIND "${text}" "${anchor}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's VST3 wrapper has no single Param::setNormalized: update ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    string(SUBSTRING "${text}" 0 ${first} head)
    string(SUBSTRING "${text}" ${first} -1 tail)
    string(FIND "${tail}" "return false;" at)
    string(SUBSTRING "${tail}" 0 ${at} body)
    string(FIND "${head}" "if (v != valueNormalized)" compare REVERSE)
    string(LENGTH "${head}" headLength)
    math(EXPR compareDistance "${headLength} - ${compare}")
    string(FIND "${body}" "setValueAndNotifyIfChanged (param, (float) v);" apply)
    if(at EQUAL -1 OR compare EQUAL -1 OR compareDistance GREATER 200 OR apply EQUAL -1 OR at GREATER 600)
        message(FATAL_ERROR "JUCE's VST3 wrapper changed in Param::setNormalized: update ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    string(SUBSTRING "${tail}" ${at} -1 rest)
    set(handOn "// The processor may hold another value than this copy: values from process() skip it.\n            if (! owner.vst3IsPlaying)\n                setValueAndNotifyIfChanged (param, (float) v);\n\n            ")

    set(dir "${CMAKE_BINARY_DIR}/juce-vst3-wrapper")
    # Written through configure_file so that an unchanged wrapper is not compiled again.
    file(WRITE "${dir}/VST3/juce_VST3_Wrapper.cpp.in" "${head}${body}${handOn}${rest}")
    configure_file("${dir}/VST3/juce_VST3_Wrapper.cpp.in" "${dir}/VST3/juce_VST3_Wrapper.cpp" COPYONLY)
    file(WRITE "${dir}/juce_audio_plugin_client_VST3.cpp.in" "#include \"VST3/juce_VST3_Wrapper.cpp\"\n")
    configure_file("${dir}/juce_audio_plugin_client_VST3.cpp.in" "${dir}/juce_audio_plugin_client_VST3.cpp"
                   COPYONLY)

    list(TRANSFORM sources REPLACE "^.*/juce_audio_plugin_client_VST3\\.cpp$"
         "${dir}/juce_audio_plugin_client_VST3.cpp")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")
    # The wrapper's own includes ("../utility/...") resolve from the module's VST3 folder.
    target_include_directories(juce_audio_plugin_client_VST3 INTERFACE "${client}/VST3")
endfunction()
