// Instruction counts of one measured call: the benchmark binary runs itself again under callgrind with
// arguments that make it do the call once to warm up and once between CALLGRIND_START_INSTRUMENTATION
// and CALLGRIND_STOP_INSTRUMENTATION.
#pragma once

#include <string>

// The instructions callgrind counted for this binary run with args; -1 when valgrind is not there or
// the run failed.
long long callgrindInstructions(const std::string& args);
