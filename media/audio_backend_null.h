// The silent sound device: capture gives paced silence, playback is paced and discarded.
#pragma once

#include "media/audio_backend.h"

#include <memory>

std::unique_ptr<AudioBackend> audioBackendNullNew();
