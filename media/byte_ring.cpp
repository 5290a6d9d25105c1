/*
 * Every operation but New and Free holds the ring's mutex, so the count and both positions always
 * change together. Reads and writes copy in at most two runs split at the end of the storage, and
 * positions advance modulo capacity. A failed lock makes Reset do nothing, Read and Write return
 * -1, and Count and Space return 0.
 */
#include "media/byte_ring.h"

#include <algorithm>
#include <new>

ByteRing* byteRingNew(int capacity) {
    if (capacity < 1) return nullptr;
    auto* ring = new (std::nothrow) ByteRing;
    if (!ring) return nullptr;
    ring->storage = new (std::nothrow) uint8_t[static_cast<size_t>(capacity) + 1];
    ring->lock = cxMutexNew(CX_MUTEX_LOCAL, 0);
    // Either allocation failing frees what was made; byteRingFree copes with a null lock or
    // storage.
    if (!ring->storage || !ring->lock) {
        byteRingFree(ring);
        return nullptr;
    }
    ring->capacity = capacity;
    return ring;
}

void byteRingFree(ByteRing* ring) {
    if (!ring) return;
    if (ring->lock) cxMutexFree(ring->lock);
    delete[] ring->storage;
    delete ring;
}

void byteRingReset(ByteRing* ring) {
    if (!ring || cxMutexLock(ring->lock) != 0) return;
    ring->stored = ring->readPos = ring->writePos = 0;
    cxMutexUnlock(ring->lock);
}

int byteRingRead(ByteRing* ring, uint8_t* dst, int length) {
    if (!ring || !dst || length < 0 || cxMutexLock(ring->lock) != 0) return -1;
    // Capacity 8, readPos 6, stored 5, length 4: count 4, first 2 from bytes 6 and 7, then 2 from
    // 0 and 1, and readPos becomes 2.
    const int count = std::min(length, ring->stored);
    // At most two runs: up to the end of the storage, then from its start.
    const int first = std::min(count, ring->capacity - ring->readPos);
    std::copy_n(ring->storage + ring->readPos, first, dst);
    std::copy_n(ring->storage, count - first, dst + first);
    ring->readPos = (ring->readPos + count) % ring->capacity;
    ring->stored -= count;
    // Emptying the ring rewinds both positions so the next write starts in one run.
    if (ring->stored == 0) ring->readPos = ring->writePos = 0;
    cxMutexUnlock(ring->lock);
    return count;
}

int byteRingWrite(ByteRing* ring, const uint8_t* src, int length) {
    if (!ring || !src || length < 0 || cxMutexLock(ring->lock) != 0) return -1;
    int result = -1;
    // A full ring answers -1, not 0; otherwise the write may store fewer bytes than asked, and the
    // caller sees how many.
    if (ring->stored < ring->capacity) {
        const int count = std::min(length, ring->capacity - ring->stored);
        // The same two-run split as a read, starting at writePos.
        const int first = std::min(count, ring->capacity - ring->writePos);
        std::copy_n(src, first, ring->storage + ring->writePos);
        std::copy_n(src + first, count - first, ring->storage);
        ring->writePos = (ring->writePos + count) % ring->capacity;
        ring->stored += count;
        result = count;
    }
    cxMutexUnlock(ring->lock);
    return result;
}

int byteRingCount(ByteRing* ring) {
    if (!ring || cxMutexLock(ring->lock) != 0) return 0;
    const int stored = ring->stored;
    cxMutexUnlock(ring->lock);
    return stored;
}

int byteRingSpace(ByteRing* ring) {
    if (!ring || cxMutexLock(ring->lock) != 0) return 0;
    const int space = ring->capacity - ring->stored;
    cxMutexUnlock(ring->lock);
    return space;
}
