// A circular byte buffer with its own lock: the media manager's receive buffer, written by the RTP
// read thread and read by the playback thread. Stored bytes run from the read position to the write
// position, wrapping at the capacity.
#pragma once

#include "cx/cx_mutex.h"

#include <cstdint>

struct ByteRing {
    uint8_t* storage = nullptr; // capacity + 1 bytes
    int capacity = 0;
    int stored = 0;
    int readPos = 0;
    int writePos = 0;
    CxMutex* lock = nullptr;
};

// An empty ring of capacity bytes, or null for a capacity below 1 or when memory or the lock cannot
// be had.
ByteRing* byteRingNew(int capacity);
void byteRingFree(ByteRing* ring);
// Empties the ring and puts both positions at the start.
void byteRingReset(ByteRing* ring);
// Copies the smaller of length and the bytes stored into dst: the bytes read, 0 when empty, -1 for bad
// arguments or a lock failure. A read that takes everything puts both positions back at the start.
int byteRingRead(ByteRing* ring, uint8_t* dst, int length);
// Stores the smaller of length and the free space: the bytes written, -1 when full, for bad arguments
// or a lock failure.
int byteRingWrite(ByteRing* ring, const uint8_t* src, int length);
// Bytes stored, and free space; 0 for a null ring.
int byteRingCount(ByteRing* ring);
int byteRingSpace(ByteRing* ring);
