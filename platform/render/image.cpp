// Pictures and PNG files (zlib does the deflate; the chunks, filters and CRCs are ours).
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/render.h"

namespace dm {

namespace {
// Written as !(v > 0) so that NaN also gives 0 and never reaches lround. Values are rounded, not
// cut: 0.5 gives 127.5 and so 128.
uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}
}  // namespace

// Negative sizes become 0 and give an empty picture. The buffer is sized from the clamped members,
// not from the arguments.
Image::Image(int w, int h, Color fill) : width(std::max(0, w)), height(std::max(0, h)) {
  pixels.resize(static_cast<size_t>(width) * height * 4);
  const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], px, 4);
}

// Reading outside the picture is allowed and gives Color::Clear(), which lets GetPixels take
// blocks that overhang an edge.
Color Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  const uint8_t* p = At(x, y);
  return Color::Bytes(p[0], p[1], p[2], p[3]);
}

void Image::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // Rows lie one after another with the bottom row first, four bytes a pixel: in a picture 10
  // wide, x 3 and y 2 start at byte (2 * 10 + 3) * 4 = 92.
  uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

// Row by row from y upwards, w * h colors in all, including those outside the picture. A zero or
// negative size gives an empty list.
std::vector<Color> Image::GetPixels(int x, int y, int w, int h) const {
  std::vector<Color> out;
  out.reserve(static_cast<size_t>(std::max(0, w)) * std::max(0, h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(GetPixel(x + i, y + j));
  return out;
}

void Image::SetPixels(int x, int y, int w, int h, const std::vector<Color>& block) {
  // A block that is too short changes nothing at all. One that overhangs the picture is clipped,
  // because SetPixel ignores outside positions.
  if (w <= 0 || h <= 0 || block.size() < static_cast<size_t>(w) * h) return;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) SetPixel(x + i, y + j, block[static_cast<size_t>(j) * w + i]);
}

namespace Png {

namespace {
// PNG stores numbers with the high byte first, whatever the machine's own order; Get32 is the
// reverse.
void Put32(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v >> 24));
  s.push_back(static_cast<char>(v >> 16));
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v));
}
uint32_t Get32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
// The length counts only the data, while the check sum covers the type and the data, so those two
// are joined first. An empty chunk such as IEND takes 12 bytes.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  out += body;
  Put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                         static_cast<uInt>(body.size()))));
}
// Eight bytes plus the literal's closing zero, so users pass the length 8 themselves.
const char kSignature[] = "\x89PNG\r\n\x1a\n";

// Picks the neighbor closest to a + b - c, with ties going to a, then b. For 10, 20 and 12 the
// estimate is 18, the distances are 8, 2 and 6, and 20 is returned. The tie order is part of the
// PNG format, so changing it would garble pictures.
uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}
}  // namespace

std::string Encode(const Image& img) {
  std::string out(kSignature, 8);
  std::string ihdr;
  Put32(ihdr, static_cast<uint32_t>(img.width));
  Put32(ihdr, static_cast<uint32_t>(img.height));
  // The length is given because the string holds zero bytes, which would otherwise end it early.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, flat
  Chunk(out, "IHDR", ihdr);
  // Each row filtered by "up" (it compresses pictures of sky and road well), top row first.
  const size_t stride = static_cast<size_t>(img.width) * 4;
  std::string raw;
  raw.reserve((stride + 1) * img.height);
  for (int y = img.height - 1; y >= 0; --y) {
    const uint8_t* row = img.pixels.data() + stride * y;
    // Rows are stored bottom first, so the row above in the picture is the next one in memory. The
    // top row has none and is written with filter 0.
    const uint8_t* above = y + 1 < img.height ? row + stride : nullptr;
    raw.push_back(above ? 2 : 0);
    // The difference wraps at 256: 10 under 250 is stored as 16, and Decode gets 250 + 16 = 266
    // back as 10.
    for (size_t i = 0; i < stride; ++i)
      raw.push_back(static_cast<char>(above ? static_cast<uint8_t>(row[i] - above[i]) : row[i]));
  }
  // The worst-case size goes in and compress2 replaces it with the real one, to which z is then
  // trimmed.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string z(size, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 6);
  z.resize(size);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", "");
  return out;
}

// Checks the signature, walks the chunks while gathering the compressed data, unpacks it, undoes
// the row filters and converts the result to RGBA. error may be null.
std::optional<Image> Decode(std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Image> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
    return fail("not a PNG file");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t at = 8;
  uint32_t w = 0, h = 0;
  int depth = 0, type = -1;
  std::string idat;
  bool end = false;
  while (!end) {
    if (at + 12 > bytes.size()) return fail("the PNG file is cut short");
    uint32_t len = Get32(p + at);
    std::string_view ctype(bytes.data() + at + 4, 4);
    // at + 12 is known to fit by now, so the subtraction can't go below zero, and a huge len can't
    // overflow a sum.
    if (len > bytes.size() - at - 12) return fail("the PNG file is cut short");
    const unsigned char* data = p + at + 8;
    if (Get32(data + len) != crc32(0, p + at + 4, len + 4))
      return fail("a PNG chunk fails its check sum");
    if (ctype == "IHDR") {
      if (len != 13) return fail("bad PNG header");
      w = Get32(data);
      h = Get32(data + 4);
      depth = data[8];
      type = data[9];
      if (data[12] != 0) return fail("interlaced PNG files are not read");
    } else if (ctype == "IDAT") {
      // The pixel data may be split over several IDAT chunks, which together form one zlib stream,
      // so it is unpacked only after the loop.
      idat.append(reinterpret_cast<const char*>(data), len);
    } else if (ctype == "IEND") {
      end = true;
    }
    at += 12 + len;
  }
  // Palette pictures (type 3) and files without a header (type still -1) both end up with 0
  // channels and are refused.
  int channels = type == 0 ? 1 : type == 4 ? 2 : type == 2 ? 3 : type == 6 ? 4 : 0;
  if (depth != 8 || channels == 0) return fail("only 8-bit grey, RGB and RGBA PNG files are read");
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return fail("bad PNG size");
  const size_t stride = static_cast<size_t>(w) * channels;
  // Each row has one filter byte in front: a 2 by 2 RGB picture unpacks to (6 + 1) * 2 = 14 bytes,
  // and any other total is refused.
  std::string raw((stride + 1) * h, '\0');
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                 reinterpret_cast<const Bytef*>(idat.data()),
                 static_cast<uLong>(idat.size())) != Z_OK ||
      rawSize != raw.size())
    return fail("the PNG pixel data is damaged");
  std::vector<uint8_t> rows(stride * h);
  for (uint32_t y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const uint8_t*>(raw.data()) + (stride + 1) * y;
    uint8_t filter = src[0];
    ++src;
    uint8_t* dst = rows.data() + stride * y;
    const uint8_t* up = y > 0 ? dst - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      // The left, upper and upper-left bytes, already restored, with 0 beyond the edges. This is
      // why rows and bytes must be handled in order.
      int a = i >= static_cast<size_t>(channels) ? dst[i - channels] : 0;
      int b = up ? up[i] : 0;
      int c = (up && i >= static_cast<size_t>(channels)) ? up[i - channels] : 0;
      int v = src[i];
      switch (filter) {
        case 0:
          break;
        case 1:
          v += a;
          break;
        case 2:
          v += b;
          break;
        case 3:
          v += (a + b) / 2;
          break;
        case 4:
          v += Paeth(a, b, c);
          break;
        default:
          return fail("bad PNG row filter");
      }
      dst[i] = static_cast<uint8_t>(v);
    }
  }
  Image img(static_cast<int>(w), static_cast<int>(h));
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* s = rows.data() + stride * y + static_cast<size_t>(x) * channels;
      // PNG's first row is the top one and goes last in memory.
      uint8_t* d = &img.pixels[((static_cast<size_t>(h - 1 - y)) * w + x) * 4];
      if (channels <= 2) {
        d[0] = d[1] = d[2] = s[0];
        d[3] = channels == 2 ? s[1] : 255;
      } else {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = channels == 4 ? s[3] : 255;
      }
    }
  return img;
}

// Writes a .part file beside the target and renames it only when complete, so a failed write
// leaves an existing picture as it was.
bool Write(const std::string& path, const Image& img, std::string* error) {
  namespace fs = std::filesystem;
  std::string bytes = Encode(img);
  std::error_code ec;
  fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  fs::path tmp = target;
  tmp += ".part";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out errors, such as a full disk, that buffered output would hide from
    // the test below.
    f.flush();
    if (!f) {
      if (error) *error = "can't write " + path;
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, target, ec);
  if (ec) {
    // The message is taken before the remove below, which overwrites ec.
    if (error) *error = "can't write " + path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

// Decode's reason goes into a local string first, so that the path can be put in front and a null
// error is accepted.
std::optional<Image> Read(const std::string& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    if (error) *error = "can't read " + path;
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::string why;
  auto img = Decode(bytes, &why);
  if (!img && error) *error = path + ": " + why;
  return img;
}

}  // namespace Png

}  // namespace dm
