#pragma once
// The names under which the game keeps what it stores between runs, and the volumes the two
// switches stand for. Every reader and writer of these settings uses these names.

// Set once the first-run defaults have been written.
inline constexpr const char* kFirst_Time_Key = "First_Time";
// The settings popup's two switches.
inline constexpr const char* kSound_On_Key = "SoundOn";
inline constexpr const char* kMusic_On_Key = "MusicOn";
// Set when the minigame menu hands the child back through the loading screen.
inline constexpr const char* kReplace_Time_Key = "Replace_Time";
// Address the title screen's privacy button opens (http or https). No address is built in:
// while it is unset the privacy button only bounces.
inline constexpr const char* kPrivacy_URL_Key = "Privacy_URL";

// The music's volume while its switch is on (a quiet bed under the voices), and while it is off
// (the music keeps playing, silently).
inline constexpr float kMusic_Volume_On = 0.05f;
// Effects with their switch off are practically silent, not stopped.
inline constexpr float kEffects_Volume_Off = 0.001f;

// Sets the music volume from the stored music switch: on screens that start the music bed
// afresh (the title, the level map, the minigame menus) and at launch.
void Apply_Music_Switch();
