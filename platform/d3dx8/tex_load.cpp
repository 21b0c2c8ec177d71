// Loading image files into surfaces: clipping or point stretching between the rectangles,
// colour keying, and packing into the surface's format with optional ordered dithering.
#include <cstring>

#include "platform/d3d8/format.h"
#include "platform/d3dx8/image_decode.h"

namespace {

// Thresholds 0 to 15, indexed by the low two bits of y and x, so the pattern repeats every four
// pixels.
const uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// An 8-bit channel narrowed to `bits`, dithered by the 4 x 4 ordered matrix when asked.
inline uint32_t Narrow(uint32_t v, uint32_t bits, bool dither, int x, int y) {
  if (dither) {
    // The offset stays below one step of the narrowed channel. For 5 bits a step is 8, so
    // threshold 8 adds 4: 100 becomes 104 and narrows to 13, where undithered it gives 12. The
    // clamp keeps bright values from spilling into the neighbouring bit field.
    v += (kBayer[y & 3][x & 3] * (256u >> bits)) / 16;
    if (v > 255) v = 255;
  }
  return v >> (8 - bits);
}

// Image files load into every colour format the platform lays out, but not into depth.
inline int BytesOf(D3DFORMAT format) {
  // A result of 0 marks a format that cannot be loaded, and LoadSurface turns it into
  // D3DERR_INVALIDCALL before it reads the picture or locks the surface.
  return format == D3DFMT_D16 ? 0 : static_cast<int>(d3d8dev::PixelBytes(format));
}

// Writes one pixel at out. Formats of three bytes or one byte are stored directly and return; the
// others are assembled in v and copied at the end. x and y select the dither threshold and do not
// move out.
void Pack(uint8_t* out, D3DFORMAT format, uint32_t argb, bool dither, int x, int y) {
  const uint32_t a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  uint32_t v = 0;
  switch (format) {
    case D3DFMT_A8R8G8B8: v = argb; break;
    // The unused top byte is filled with ones, so the pixel reads as opaque if it is taken for
    // ARGB. The other X formats below do the same with their spare bits.
    case D3DFMT_X8R8G8B8: v = argb | 0xFF000000u; break;
    case D3DFMT_R8G8B8:
      out[0] = static_cast<uint8_t>(b);
      out[1] = static_cast<uint8_t>(g);
      out[2] = static_cast<uint8_t>(r);
      return;
    case D3DFMT_R5G6B5:
      v = Narrow(r, 5, dither, x, y) << 11 | Narrow(g, 6, dither, x, y) << 5 |
          Narrow(b, 5, dither, x, y);
      break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      // One bit of alpha is a plain threshold at 128 and is not dithered, so the edges of cut-out
      // shapes stay firm.
      v = (format == D3DFMT_X1R5G5B5 || a >= 128 ? 0x8000u : 0u) |
          Narrow(r, 5, dither, x, y) << 10 | Narrow(g, 5, dither, x, y) << 5 |
          Narrow(b, 5, dither, x, y);
      break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
      v = (format == D3DFMT_X4R4G4B4 ? 15u : Narrow(a, 4, dither, x, y)) << 12 |
          Narrow(r, 4, dither, x, y) << 8 | Narrow(g, 4, dither, x, y) << 4 |
          Narrow(b, 4, dither, x, y);
      break;
    case D3DFMT_A8: out[0] = static_cast<uint8_t>(a); return;
    default:  // L8
      // Weighted brightness. The weights add up to 256, so the shift by 8 maps white to exactly
      // 255.
      out[0] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
      return;
  }
  // Copies the low bytes of v, which relies on a little-endian machine for the two-byte formats.
  std::memcpy(out, &v, BytesOf(format));
}

// Empty and inverted rectangles fail too, so LoadSurface never divides by a zero width or height.
bool Inside(const RECT& r, LONG width, LONG height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
         r.bottom <= height;
}

}  // namespace

namespace {

// The picture comes from a file or from a resource of the program.
struct Source {
  // A non-null file takes precedence in Read; otherwise module and resource name the picture. The
  // strings are borrowed and must outlive the Source.
  LPCSTR file = nullptr;
  HMODULE module = nullptr;
  LPCSTR resource = nullptr;
  bool Read(d3dx8image::Picture* picture) const {
    return file ? d3dx8image::ReadImageFile(file, picture, true)
                : d3dx8image::ReadImageResource(module, resource, picture, true);
  }
};

// Shared by the file and resource entry points, which check their pointers first. The format, the
// picture and both rectangles are checked before the lock, so those failures leave the surface
// untouched and need no unlock.
HRESULT LoadSurface(IDirect3DSurface8* destSurface, const RECT* destRect, const Source& source,
                    const RECT* srcRect, DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
  D3DSURFACE_DESC desc;
  HRESULT hr = destSurface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  const int bytes = BytesOf(desc.Format);
  if (bytes == 0) return D3DERR_INVALIDCALL;

  d3dx8image::Picture picture;
  if (!source.Read(&picture)) return D3DXERR_INVALIDDATA;
  const LONG pw = static_cast<LONG>(picture.width), ph = static_cast<LONG>(picture.height);
  const RECT dst = destRect
                       ? *destRect
                       : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  const RECT src = srcRect ? *srcRect : RECT{0, 0, pw, ph};
  if (!Inside(dst, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)) ||
      !Inside(src, pw, ph))
    return D3DERR_INVALIDCALL;

  D3DLOCKED_RECT locked;
  hr = destSurface->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) return hr;
  // D3DX_DEFAULT has all bits set, so it is tested on its own and means stretching with dithering.
  // The low 16 bits hold the filter kind, and any kind but NONE gives the same nearest-point
  // sampling.
  const bool stretch = filter == D3DX_DEFAULT || (filter & 0xFFFF) != D3DX_FILTER_NONE;
  const bool dither = filter == D3DX_DEFAULT || (filter & D3DX_FILTER_DITHER) != 0;
  const int64_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  const int64_t sw = src.right - src.left, sh = src.bottom - src.top;
  for (LONG y = dst.top; y < dst.bottom; ++y) {
    // The whole surface is locked, so rows and columns count from its origin and not from the
    // corner of dst.
    uint8_t* row = static_cast<uint8_t*>(locked.pBits) + static_cast<int64_t>(locked.Pitch) * y;
    for (LONG x = dst.left; x < dst.right; ++x) {
      int64_t sx = x - dst.left, sy = y - dst.top;
      if (stretch) {
        // Scaling rounds down: with 4 source columns over 8 destination columns, column 5 reads
        // source column 2. The last column, 7, reads 3, so a stretched index stays inside the
        // source.
        sx = sx * sw / dw;
        sy = sy * sh / dh;
      }
      uint32_t argb = 0;  // outside the picture: transparent black
      // Can fail only without stretching, when the destination rectangle is larger than the source
      // one.
      if (sx < sw && sy < sh) {
        argb = picture.argb[static_cast<size_t>(src.top + sy) * picture.width +
                            static_cast<size_t>(src.left + sx)];
        // The key is compared with the full decoded colour, alpha included, before packing loses
        // any bits: 0xFF000000 matches opaque black only. A key of 0 turns keying off.
        if (colorKey != 0 && argb == colorKey) argb = 0;
      }
      // Surface coordinates drive the dither, so the pattern stays continuous across separately
      // loaded rectangles.
      Pack(row + static_cast<int64_t>(x) * bytes, desc.Format, argb, dither, x, y);
    }
  }
  destSurface->UnlockRect();
  if (srcInfo) {
    srcInfo->Width = picture.width;
    srcInfo->Height = picture.height;
    srcInfo->Depth = 1;
    srcInfo->MipLevels = 1;
    srcInfo->Format = picture.format;
    srcInfo->ResourceType = D3DRTYPE_TEXTURE;
    srcInfo->ImageFileFormat = picture.fileFormat;
  }
  return D3D_OK;
}

}  // namespace

// The palette argument is ignored.
HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface8* destSurface, const PALETTEENTRY*,
                                 const RECT* destRect, LPCSTR srcFile, const RECT* srcRect,
                                 DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
  if (destSurface == nullptr || srcFile == nullptr) return D3DERR_INVALIDCALL;
  Source source;
  source.file = srcFile;
  return LoadSurface(destSurface, destRect, source, srcRect, filter, colorKey, srcInfo);
}

HRESULT D3DXLoadSurfaceFromResourceA(IDirect3DSurface8* destSurface, const PALETTEENTRY*,
                                     const RECT* destRect, HMODULE srcModule, LPCSTR srcResource,
                                     const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* srcInfo) {
  if (destSurface == nullptr || srcResource == nullptr) return D3DERR_INVALIDCALL;
  // Checked before loading, because LoadSurface reports any failed read as invalid data.
  if (!d3dx8image::FindImageResource(srcModule, srcResource)) return D3DERR_NOTFOUND;
  Source source;
  source.module = srcModule;
  source.resource = srcResource;
  return LoadSurface(destSurface, destRect, source, srcRect, filter, colorKey, srcInfo);
}
