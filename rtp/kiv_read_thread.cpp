/*
 * Runs the RTP read thread. Each pass rebuilds a poll set from the wake eventfd and every slot
 * holding a session, noting each slot's generation. It waits up to a second, then reads one
 * datagram from each ready socket and hands the payload to the current callback. kivWakeReader
 * writes the eventfd so that slot changes are picked up before the wait times out. One receive
 * buffer is reused and grows when a slot's payload size exceeds half its capacity.
 */
#include "rtp/kiv_slot_table.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kFirstCapacity = 512; // payload bytes of the first receive buffer
constexpr int kWaitMs = 1000;

struct Watched {
    int slot;
    uint64_t generation;
};

int capacityOf(const RtpPacket& packet) {
    return packet.bufferSize - RTP_PACKET_OVERHEAD;
}

// Reads one waiting datagram of slot (a slot that changed session since the wait is left alone). The
// slot lock is held for the read only.
int readSlot(KivSlot& slot, uint64_t generation, RtpPacket* packet) {
    int n = -1;
    cxMutexLock(slot.lock);
    if (slot.session && slot.generation == generation) {
        // With the first 512-byte buffer, a 300-byte slot payload exceeds 256, so a 600-byte
        // buffer replaces it; if that allocation fails, the old buffer is kept.
        if (slot.payloadSize > capacityOf(*packet) / 2) {
            RtpPacket bigger;
            if (rtpPacketAlloc(&bigger, 2 * slot.payloadSize) == 0) {
                rtpPacketFree(packet);
                *packet = bigger;
            }
        }
        n = rtpReadNoWait(slot.session, packet);
    }
    cxMutexUnlock(slot.lock);
    return n;
}

} // namespace

void kivWakeReader(KivTable* table) {
    if (table && table->wakeFd >= 0) eventfd_write(table->wakeFd, 1);
}

unsigned kivReadLoop(void* argument) {
    auto* table = static_cast<KivTable*>(argument);
    RtpPacket packet;
    rtpPacketAlloc(&packet, kFirstCapacity);
    std::vector<pollfd> fds;
    std::vector<Watched> watched;
    while (table->running.load()) {
        // Entry 0 is always the wake descriptor, so watched[k] pairs with fds[k + 1].
        fds.assign(1, pollfd{table->wakeFd, POLLIN, 0});
        watched.clear();
        for (int i = 0; i < static_cast<int>(table->slots.size()); ++i) {
            KivSlot& slot = table->slots[static_cast<size_t>(i)];
            if (static_cast<int>(watched.size()) == KIV_MAX_WAIT_SLOTS) break;
            cxMutexLock(slot.lock);
            if (slot.session) {
                fds.push_back(pollfd{slot.session->sock->fd, POLLIN, 0});
                watched.push_back(Watched{i, slot.generation});
            }
            cxMutexUnlock(slot.lock);
        }
        const int ready = poll(fds.data(), fds.size(), kWaitMs);
        // A failing poll other than an interrupt pauses briefly so the loop does not spin.
        if (ready < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ready <= 0) continue;
        // Reading the counter clears the wake; if it stayed set, the eventfd would keep poll
        // returning at once.
        if (fds[0].revents) {
            eventfd_t count;
            eventfd_read(table->wakeFd, &count);
        }
        for (size_t k = 0; k < watched.size(); ++k) {
            if (!(fds[k + 1].revents & (POLLIN | POLLERR))) continue;
            const int slot = watched[k].slot;
            // Read even without a callback, so a waiting datagram does not keep the wait spinning.
            const int n = readSlot(table->slots[static_cast<size_t>(slot)], watched[k].generation, &packet);
            const KivReadCB callback = table->callback.load();
            if (n > 0 && callback) callback(slot, packet.payload, packet.payloadLength);
        }
    }
    std::printf("End RTP Read thread\n");
    std::fflush(stdout);
    rtpPacketFree(&packet);
    return 0;
}
