// The slot table behind kiv_rtp.h, shared by the slot functions and the read thread.
#pragma once

#include "cx/cx_mutex.h"
#include "cx/cx_thread.h"
#include "rtp/kiv_rtp.h"
#include "rtp/rtp_session.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct KivSlot {
    CxMutex* lock = nullptr;
    // Guarded by lock:
    RtpSession* session = nullptr; // none when closed
    int payloadSize = KIV_DEFAULT_PAYLOAD_SIZE;
    int intervalMs = KIV_DEFAULT_INTERVAL_MS;
    uint32_t lastSendTime = 0; // clock of kivRTPNextTimestamp, 0 = not started
    int payloadType = KIV_DEFAULT_PAYLOAD_TYPE;
    uint64_t generation = 0; // sessions this slot has had; tells the read thread its wait is stale
};

struct KivTable {
    std::vector<KivSlot> slots; // fixed between kivRTPInit and kivRTPEnd
    std::atomic<KivReadCB> callback{nullptr};
    std::atomic<bool> running{false};
    CxThread* reader = nullptr;
    int wakeFd = -1; // eventfd that ends the read thread's wait
};

// Ends the read thread's current wait, so it waits again on the slots as they now are.
void kivWakeReader(KivTable* table);
// The read thread's body; the argument is the table.
unsigned kivReadLoop(void* table);
