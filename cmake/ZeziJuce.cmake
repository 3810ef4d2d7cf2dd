# JUCE configurations. Each one is compiled once into a position-independent static library;
# every target that needs JUCE links one of them instead of compiling the modules again.

include("${CMAKE_CURRENT_LIST_DIR}/ZeziPatchedJuce.cmake")
zezi_use_mended_juce()
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZEZI_SYSTEM_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg zlib libpng libjpeg)

# fst provides the VST 2 interface under its own folder; JUCE expects pluginterfaces/vst2.x.
set(ZEZI_VST2_SHIM "${CMAKE_BINARY_DIR}/vst2-shim")
# fst declares the speaker list of a speaker arrangement as a flexible array, while JUCE's VST 2 code
# allocates and fills arrangements of eight speakers: the shim gives the struct room for eight.
# fst also leaves the host opcodes ioChanged (13) and updateDisplay (42) without their numbers and marks
# them with numbers of its own (from 100000 on), which no host understands: a plug-in built on them
# announces no latency change and no new parameter texts. The shim gives them the numbers hosts answer.
# The same holds for the plug-in opcodes setBypass (44), getTailSize (52), idle (53), keysRequired (57) and
# the MIDI channel counts (78, 79): hosts send those numbers, and a plug-in built on fst's would not answer.
# fst gives the pin property flags (active 1, stereo 2, use speaker 4) the value 0: a plug-in's pins then
# read as inactive mono channels, and a host built on the shim could not tell its stereo pair either.
set(zezi_vst2_aeffect "#pragma once\n#include <pluginterfaces/fst/aeffect.h>\n")
set(zezi_vst2_aeffectx "#pragma once\n#include <pluginterfaces/fst/aeffectx.h>\n\
struct ZeziVstSpeakerArrangement\n{\n    int type;\n    int numChannels;\n    VstSpeakerProperties speakers[8];\n};\n\
#define VstSpeakerArrangement ZeziVstSpeakerArrangement\n\
static constexpr AudioMasterOpcodesX zeziAudioMasterIOChanged = (AudioMasterOpcodesX)13;\n\
static constexpr AudioMasterOpcodesX zeziAudioMasterUpdateDisplay = (AudioMasterOpcodesX)42;\n\
#define audioMasterIOChanged zeziAudioMasterIOChanged\n\
#define audioMasterUpdateDisplay zeziAudioMasterUpdateDisplay\n\
static constexpr t_fstPluginOpcode zeziEffSetBypass = (t_fstPluginOpcode)44;\n\
static constexpr t_fstPluginOpcode zeziEffGetTailSize = (t_fstPluginOpcode)52;\n\
static constexpr t_fstPluginOpcode zeziEffIdle = (t_fstPluginOpcode)53;\n\
static constexpr t_fstPluginOpcode zeziEffKeysRequired = (t_fstPluginOpcode)57;\n\
static constexpr t_fstPluginOpcode zeziEffGetNumMidiInputChannels = (t_fstPluginOpcode)78;\n\
static constexpr t_fstPluginOpcode zeziEffGetNumMidiOutputChannels = (t_fstPluginOpcode)79;\n\
#define effSetBypass zeziEffSetBypass\n\
#define effGetTailSize zeziEffGetTailSize\n\
#define effIdle zeziEffIdle\n\
#define effKeysRequired zeziEffKeysRequired\n\
#define effGetNumMidiInputChannels zeziEffGetNumMidiInputChannels\n\
#define effGetNumMidiOutputChannels zeziEffGetNumMidiOutputChannels\n\
static constexpr int zeziVstPinIsActive = 1;\n\
static constexpr int zeziVstPinIsStereo = 2;\n\
static constexpr int zeziVstPinUseSpeaker = 4;\n\
#define kVstPinIsActive zeziVstPinIsActive\n\
#define kVstPinIsStereo zeziVstPinIsStereo\n\
#define kVstPinUseSpeaker zeziVstPinUseSpeaker\n")
foreach(header aeffect aeffectx)
    file(WRITE "${ZEZI_VST2_SHIM}/pluginterfaces/vst2.x/${header}.h.in" "${zezi_vst2_${header}}")
    configure_file("${ZEZI_VST2_SHIM}/pluginterfaces/vst2.x/${header}.h.in"
                   "${ZEZI_VST2_SHIM}/pluginterfaces/vst2.x/${header}.h" COPYONLY)
endforeach()
juce_set_vst2_sdk_path("${ZEZI_VST2_SHIM}")

set(ZEZI_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_JACK=0)

# zezi_add_juce_library(NAME MODULES m1 m2 ... PUBLIC_DEFINITIONS d1 ... PRIVATE_DEFINITIONS d1 ...)
function(zezi_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;PUBLIC_DEFINITIONS;PRIVATE_DEFINITIONS;LINK" ${ARGN})
    add_library(${name} STATIC)
    set(module_targets)
    set(module_defs)
    foreach(module IN LISTS ARG_MODULES)
        list(APPEND module_targets juce::${module})
        list(APPEND module_defs JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
    target_link_libraries(${name}
        PRIVATE ${module_targets} ${ARG_LINK}
        PUBLIC juce::juce_recommended_config_flags PkgConfig::ZEZI_SYSTEM_CODECS)
    target_compile_definitions(${name}
        PUBLIC ${ZEZI_JUCE_DEFINITIONS} ${ARG_PUBLIC_DEFINITIONS} ${module_defs}
               JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
               $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
        PRIVATE ${ARG_PRIVATE_DEFINITIONS})
    # Consumers see the module headers without compiling the module sources again.
    target_include_directories(${name} INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_options(${name} PRIVATE -w)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        INTERFACE_POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

set(ZEZI_PLUGIN_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_processors juce_audio_devices juce_audio_utils
    juce_dsp juce_cryptography)

# The plug-in side: what the modules see when the wrappers and the standalone app are built.
zezi_add_juce_library(zezi_juce_plugin
    MODULES ${ZEZI_PLUGIN_JUCE_MODULES}
    PUBLIC_DEFINITIONS JUCE_PLUGINHOST_VST3=0 JUCE_PLUGINHOST_VST=0
    PRIVATE_DEFINITIONS JucePlugin_Build_Standalone=1 JucePlugin_Build_VST3=1 JucePlugin_Build_VST=1
                        JUCE_STANDALONE_APPLICATION=1 "JucePlugin_Name=\"Rerazozed ZEZI\"")

# The host side: the headless host and the end-to-end tests load built modules with JUCE's hosting.
zezi_add_juce_library(zezi_juce_host
    MODULES juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
            juce_audio_basics juce_audio_formats juce_audio_processors
    PUBLIC_DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=1 JUCE_STANDALONE_APPLICATION=1
    LINK juce_vst2_sdk)
