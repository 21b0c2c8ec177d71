/* A small image plug-in for the tests. It reads files that start with "TSPI", u32 width,
 * u32 height (little-endian) and draws blue = 10 x, green = 10 y, red = 77 into a bottom-up
 * 24-bit DIB. Built as three variants: VARIANT 0 decodes, 1 accepts but fails to decode,
 * 2 hands back a compressed header. The local-memory functions come from the host program. */
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifndef VARIANT
#define VARIANT 0
#endif

void* LocalAlloc(unsigned flags, size_t bytes) __attribute__((weak));

static uint32_t U32(const unsigned char* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

int IsSupported(const char* path, void* head) {
  (void)path;
  return head != NULL && memcmp(head, "TSPI", 4) == 0;
}

int GetPicture(const char* buffer, intptr_t length, unsigned flag, void** info, void** bits,
               void* progress, intptr_t data) {
  (void)progress;
  (void)data;
  if (VARIANT == 1 || flag != 1 || length < 12 || LocalAlloc == NULL) return 1;
  const unsigned char* in = (const unsigned char*)buffer;
  uint32_t width = U32(in + 4), height = U32(in + 8);
  uint32_t stride = (width * 24 + 31) / 32 * 4;
  unsigned char* header = (unsigned char*)LocalAlloc(0x40, 40);
  unsigned char* rows = (unsigned char*)LocalAlloc(0x40, (size_t)stride * height);
  if (header == NULL || rows == NULL) return 2;
  uint32_t fields[] = {40, width, height};
  memcpy(header, fields, 12);
  header[12] = 1;                   /* planes */
  header[14] = 24;                  /* bits */
  if (VARIANT == 2) header[16] = 1; /* compression */
  for (uint32_t y = 0; y < height; ++y) {
    unsigned char* row = rows + (size_t)(height - 1 - y) * stride;
    for (uint32_t x = 0; x < width; ++x) {
      row[3 * x] = (unsigned char)(10 * x);
      row[3 * x + 1] = (unsigned char)(10 * y);
      row[3 * x + 2] = 77;
    }
  }
  *info = header;
  *bits = rows;
  return 0;
}
