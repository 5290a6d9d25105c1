// What the call manager asks of the media side: the call-progress sounds, the call's RTP slot and
// audio, and the flag that tells whether a call's media runs. MediaCallMedia puts the media manager
// behind it; tests put a recorder in front of that.
#pragma once

class MediaManager;

class CallMedia {
  public:
    virtual ~CallMedia() = default;

    // Ring, ring-back and busy loop until replaced or stopped.
    virtual void PlayRing() = 0;
    virtual void PlayRingBack() = 0;
    virtual void PlayBusy() = 0;
    virtual void StopSound() = 0;

    // The call's RTP slot opened ahead of an offer or answer: the local port really bound, or -1.
    virtual int OpenLocalRtp() = 0;
    // Media codec numbers: 0 u-law, 8 a-law, 24 G.729.
    virtual void SetCodec(int codec) = 0;
    virtual void OpenRtp(const char* address, int port, int codec) = 0;
    virtual int StartAudio(int codec) = 0;
    virtual void StopMedia() = 0;

    // 1 while a call's media runs; only the call manager sets it.
    virtual bool Active() const = 0;
    virtual void SetActive(bool active) = 0;
};

// The media manager as the call manager's media side (manager is borrowed).
class MediaCallMedia final : public CallMedia {
  public:
    explicit MediaCallMedia(MediaManager& manager) : manager_(manager) {}

    void PlayRing() override;
    void PlayRingBack() override;
    void PlayBusy() override;
    void StopSound() override;
    int OpenLocalRtp() override;
    void SetCodec(int codec) override;
    void OpenRtp(const char* address, int port, int codec) override;
    int StartAudio(int codec) override;
    void StopMedia() override;
    bool Active() const override;
    void SetActive(bool active) override;

  private:
    MediaManager& manager_;
};
