/*
 * Forwards each CallMedia operation unchanged to the borrowed MediaManager. The active flag is
 * kept as the manager's integer field active, 1 or 0.
 */
#include "app/call_media.h"

#include "media/media_manager.h"

void MediaCallMedia::PlayRing() {
    manager_.PlayRing();
}
void MediaCallMedia::PlayRingBack() {
    manager_.PlayRingBack();
}
void MediaCallMedia::PlayBusy() {
    manager_.PlayBusy();
}
void MediaCallMedia::StopSound() {
    manager_.StopSound();
}
int MediaCallMedia::OpenLocalRtp() {
    return manager_.OpenLocalRtp();
}
void MediaCallMedia::SetCodec(int codec) {
    manager_.SetCodec(codec);
}
void MediaCallMedia::OpenRtp(const char* address, int port, int codec) {
    manager_.OpenRtp(address, port, codec);
}
int MediaCallMedia::StartAudio(int codec) {
    return manager_.StartAudio(codec);
}
void MediaCallMedia::StopMedia() {
    manager_.StopMedia();
}
// Any nonzero value of the field counts as active.
bool MediaCallMedia::Active() const {
    return manager_.active != 0;
}
void MediaCallMedia::SetActive(bool active) {
    manager_.active = active ? 1 : 0;
}
