// Reason phrases the stack writes into the responses it builds.
#pragma once

// The phrase of a status code; "Error Status Code" for a code without one.
const char* sipStatusPhrase(int code);
