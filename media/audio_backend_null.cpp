/*
 * Makes the silent device: a file backend with no capture or playback path.
 */
#include "media/audio_backend_null.h"

#include "media/audio_backend_file.h"

std::unique_ptr<AudioBackend> audioBackendNullNew() {
    return audioBackendFileNew("", "");
}
