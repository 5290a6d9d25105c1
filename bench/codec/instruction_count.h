// Instructions per step of a codec case, counted by callgrind: the binary runs itself under valgrind
// twice, with few and with many steps, and the difference is divided by the extra steps, so start-up
// and set-up cancel out. Counts repeat exactly from run to run.
#pragma once

#include <optional>

// The child side: runs steps of the named case and returns the exit status.
int instructionCountChild(const char* caseName, const char* steps);
// Instructions per step of the named case, or none when valgrind is missing or fails.
std::optional<double> instructionCountPerStep(const char* caseName);
