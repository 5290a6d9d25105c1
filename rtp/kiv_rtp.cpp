/*
 * Implements the slot interface over one global table. kivRTPInit publishes g_table only after
 * every slot lock and the wake eventfd exist, and kivRTPEnd clears it before tearing the slots
 * down. Each slot function finds its slot through slotAt and works under that slot's lock. Opening
 * and closing bump the generation and wake the read thread. Lifecycle and callback changes
 * serialise on g_lifeLock and refuse to run on the read thread, which they would stop.
 */
#include "rtp/kiv_rtp.h"

#include "cx/cx_log.h"
#include "rtp/kiv_slot_table.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

std::mutex g_lifeLock; // kivRTPInit, kivRTPEnd and kivRTPSetReadCB
std::atomic<KivTable*> g_table{nullptr};

KivSlot* slotAt(int slot) {
    KivTable* table = g_table.load();
    if (!table || slot < 0 || slot >= static_cast<int>(table->slots.size())) return nullptr;
    return &table->slots[static_cast<size_t>(slot)];
}

bool onReader(const KivTable* table) {
    // True only when a reader exists and the caller is that reader's own thread.
    return table->reader && table->reader->thread.get_id() == std::this_thread::get_id();
}

void stopReader(KivTable* table) {
    if (!table->reader) return;
    // The flag is cleared before the wake, so the woken loop sees it at its next check and leaves.
    table->running = false;
    kivWakeReader(table);
    cxThreadFree(table->reader);
    table->reader = nullptr;
}

std::string cnameFor(int slot) {
    char host[256] = "";
    // One byte less than the buffer is passed, so the zero-filled last byte still ends a truncated
    // name.
    if (gethostname(host, sizeof host - 1) != 0) {
        cxLogPrintf(1, "<kivRTPOpen>:gethostname() error!");
        return "RTP_localhost_" + std::to_string(slot);
    }
    return "RTP_" + std::string(host) + "_" + std::to_string(slot);
}

// Takes the session out of the slot, under its lock.
RtpSession* takeSession(KivSlot* s) {
    cxMutexLock(s->lock);
    RtpSession* session = s->session;
    s->session = nullptr;
    // The generation bump makes the read thread skip a read it planned against the old session.
    ++s->generation;
    cxMutexUnlock(s->lock);
    return session;
}

} // namespace

int kivRTPInit(int count) {
    std::lock_guard<std::mutex> hold(g_lifeLock);
    // The table must be absent and the socket layer must start before anything is built.
    if (g_table.load() || count < 1 || rtpLibInit() != 0) return -1;
    auto* table = new KivTable;
    table->slots.resize(static_cast<size_t>(count));
    table->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    bool whole = table->wakeFd >= 0;
    for (KivSlot& s : table->slots)
        whole = whole && (s.lock = cxMutexNew(CX_MUTEX_LOCAL, 0)) != nullptr;
    if (!whole) {
        for (KivSlot& s : table->slots)
            if (s.lock) cxMutexFree(s.lock);
        if (table->wakeFd >= 0) close(table->wakeFd);
        delete table;
        rtpLibEnd();
        return -1;
    }
    // Published only when complete, so slotAt never sees a half-built table.
    g_table = table;
    return 0;
}

void kivRTPEnd() {
    std::lock_guard<std::mutex> hold(g_lifeLock);
    KivTable* table = g_table.load();
    if (!table || onReader(table)) return;
    stopReader(table);
    // Cleared after the reader has stopped and before the slots are freed, so slot calls made from
    // here on find no table.
    g_table = nullptr;
    for (KivSlot& s : table->slots) {
        rtpClose(takeSession(&s));
        cxMutexFree(s.lock);
    }
    close(table->wakeFd);
    delete table;
    rtpLibEnd();
}

int kivRTPOpen(int slot, int payloadSize, int intervalMs, int payloadType) {
    KivSlot* s = slotAt(slot);
    if (!s) return -1;
    int result = 1;
    cxMutexLock(s->lock);
    s->payloadSize = payloadSize;
    s->intervalMs = intervalMs;
    s->payloadType = payloadType;
    s->lastSendTime = 0;
    if (!s->session) {
        s->session = rtpOpen(0, 0, cnameFor(slot).c_str());
        // A new generation marks any wait the read thread built earlier as stale.
        ++s->generation;
        result = s->session ? 0 : -1;
    }
    cxMutexUnlock(s->lock);
    // The read thread starts waiting on the new socket now rather than after its current wait.
    if (result == 0) kivWakeReader(g_table.load());
    return result;
}

int kivRTPClose(int slot) {
    KivSlot* s = slotAt(slot);
    if (!s) return -1;
    // The read thread reads a slot only under its lock and only the session it found there, so once
    // the session is out of the slot nobody else touches it.
    RtpSession* session = takeSession(s);
    kivWakeReader(g_table.load());
    return rtpClose(session);
}

int kivRTPGetPort(int slot) {
    KivSlot* s = slotAt(slot);
    if (!s) return -1;
    cxMutexLock(s->lock);
    const int port = s->session ? s->session->localAddr.port : 0;
    cxMutexUnlock(s->lock);
    return port;
}

int kivRTPAddDest(int slot, const char* host, int port) {
    KivSlot* s = slotAt(slot);
    if (!s || !host || port < 0 || port > 65535) return -1;
    // Name resolution may take a while: it runs before the slot lock is taken.
    CxSockAddr* address = cxSockAddrNew(host, static_cast<uint16_t>(port));
    if (!address) return -1;
    cxMutexLock(s->lock);
    const int result = s->session ? rtpAddDest(s->session, address) : -1;
    cxMutexUnlock(s->lock);
    cxSockAddrFree(address);
    return result;
}

int kivRTPNextTimestamp(int slot) {
    KivSlot* s = slotAt(slot);
    if (!s) return 0;
    cxMutexLock(s->lock);
    // The first call after an open starts from the tick count, and later calls step by the
    // interval: with 20 ms, t, t+20, t+40.
    if (s->lastSendTime == 0)
        s->lastSendTime = rtpTickMs();
    else
        s->lastSendTime += static_cast<uint32_t>(s->intervalMs);
    const auto value = static_cast<int>(s->lastSendTime);
    cxMutexUnlock(s->lock);
    return value;
}

int kivRTPWrite(int slot, const RtpHeader* header, const void* data, int length) {
    KivSlot* s = slotAt(slot);
    // The bound keeps 2 * length well inside an int.
    if (!s || length < 0 || length > (1 << 28) || (length > 0 && !data)) return -1;
    int result = -1;
    cxMutexLock(s->lock);
    RtpPacket packet;
    if (s->session && rtpPacketAlloc(&packet, 2 * length) == 0) {
        RtpHeader values;
        if (header) {
            values = *header;
        } else {
            // The millisecond clock is multiplied by RTP_CLOCK_RATE / 1000; at the 8 x stated for
            // the interface, a 20 ms step becomes 160 ticks.
            values.timestamp = static_cast<uint32_t>(kivRTPNextTimestamp(slot)) * (RTP_CLOCK_RATE / 1000);
            values.payloadType = static_cast<uint8_t>(s->payloadType);
        }
        if (rtpSetHeader(&packet, &values) == 0) {
            std::copy_n(static_cast<const uint8_t*>(data), length, packet.payload);
            packet.payloadLength = length;
            const int sent = rtpWrite(s->session, &packet);
            // A count above length is reported as length.
            result = sent < 0 ? -1 : std::min(length, sent);
        }
        rtpPacketFree(&packet);
    }
    cxMutexUnlock(s->lock);
    return result;
}

CxThread* kivRTPSetReadCB(KivReadCB callback) {
    std::lock_guard<std::mutex> hold(g_lifeLock);
    KivTable* table = g_table.load();
    if (!table || onReader(table)) return nullptr;
    // The callback is stored before the old reader stops, so the new reader starts with it.
    table->callback = callback;
    stopReader(table);
    table->running = true;
    table->reader = cxThreadNew(kivReadLoop, table);
    return table->reader;
}
