// One phone of the benchmark call, run in a process of its own: a media manager on file sound devices
// whose capture and playback are watched for the bursts of the marked microphone signal.
//
// Protocol on standard input and output, one line each:
//   phone -> "port <local RTP port>"
//   bench -> "peer <far RTP port>"        the call starts
//   phone -> "cpu <microseconds of CPU spent during the call>"
//   phone -> "capture <t> <t> ..."         steady-clock microseconds of each burst captured
//   phone -> "playback <t> <t> ..."        ... and of each burst handed to the sound device
#pragma once

// Runs the phone: codec 0, 8 or 24, the microphone WAV, the call's length. The exit status.
int callPhoneMain(int codec, const char* micPath, double seconds);
