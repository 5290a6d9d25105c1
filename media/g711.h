// ITU-T G.711 u-law and a-law, bit-exact with the ITU-T G.191 reference coder. Linear samples are
// signed 16-bit; a negative sample is quantised from its one's complement (~x), as the reference does.
// Pure functions: no state, no heap; a buffer call codes count samples from in to out.
#pragma once

#include <cstddef>
#include <cstdint>

uint8_t g711UlawFromLinear(int16_t sample);
int16_t g711LinearFromUlaw(uint8_t code);
uint8_t g711AlawFromLinear(int16_t sample);
int16_t g711LinearFromAlaw(uint8_t code);

void g711UlawEncode(const int16_t* in, uint8_t* out, size_t count);
void g711UlawDecode(const uint8_t* in, int16_t* out, size_t count);
void g711AlawEncode(const int16_t* in, uint8_t* out, size_t count);
void g711AlawDecode(const uint8_t* in, int16_t* out, size_t count);
