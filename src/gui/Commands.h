// The command identifiers every menu item sends to the main window. The command table
// (gui/CommandTable.h) gives each its texts, keys and the window that carries it out.
#pragma once

namespace ww::cmd {

inline constexpr int kNew = 1;
inline constexpr int kOpen = 2;
inline constexpr int kInsertFile = 3;
inline constexpr int kSave = 4;
inline constexpr int kSaveAs = 5;
inline constexpr int kExit = 6;
inline constexpr int kCut = 7;
inline constexpr int kCopy = 8;
inline constexpr int kPaste = 9;
inline constexpr int kClone = 10;
inline constexpr int kDelete = 11;
inline constexpr int kSelectAll = 12;
inline constexpr int kCableColor0 = 14;  // 14..18: cable colours 0..4
inline constexpr int kCableColor4 = 18;
inline constexpr int kStop = 19;
inline constexpr int kPause = 20;
inline constexpr int kRecord = 21;
inline constexpr int kPlay = 22;
inline constexpr int kShowScope = 23;
inline constexpr int kShowTransport = 24;
inline constexpr int kShowMixer = 25;
inline constexpr int kCableMode0 = 27;  // 27..29: cable display modes 0..2
inline constexpr int kCableMode2 = 29;
inline constexpr int kToggleToolbar = 31;
inline constexpr int kToggleMenuBar = 32;
inline constexpr int kBufferSize256 = 33;  // 33..39: buffer sizes 256..16384
inline constexpr int kBufferSize16384 = 39;
inline constexpr int kContextHelp = 40;
inline constexpr int kHelpContents = 41;
inline constexpr int kAbout = 42;
// Undo and redo: the editor's, added after the other Edit items.
inline constexpr int kUndo = 50;
inline constexpr int kRedo = 51;
// Config > "Sound device": Auto, JACK, PulseAudio, ALSA, None, in that order.
inline constexpr int kSoundDeviceFirst = 60;
inline constexpr int kSoundDeviceLast = 64;
// Config > "Record at the device's rate": recordings written at the sound device's own
// rate rather than at 44100 (checked), kept across runs.
inline constexpr int kRecordAtDeviceRate = 65;
// File > "Recent patches": the submenu (filled at run time) and its entries, newest first.
inline constexpr int kRecentPatchesMenu = 139;
inline constexpr int kRecentPatchFirst = 140;
inline constexpr int kRecentPatchLast = 147;
// Config > "Zoom": the patch editor's zoom in, out and back to 100 %.
inline constexpr int kZoomIn = 80;
inline constexpr int kZoomOut = 81;
inline constexpr int kZoomReset = 82;
// Config > "MIDI input": the ports the submenu lists when it opens, in its order.
inline constexpr int kMidiInputFirst = 300;
inline constexpr int kMidiInputLast = 363;
// Module items: kModuleBase + type number (1027 = OSC, ..., 1107 = MIDI, the last type).
inline constexpr int kModuleBase = 1024;
inline constexpr int kModuleFirst = kModuleBase + 1;

}  // namespace ww::cmd
