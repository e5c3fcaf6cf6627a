// The UI pass: every active screen tree and every plate over a world object, as rectangles and
// text in one atlas (DejaVu Sans through FreeType; its corner holds the white texels rectangles
// use), in the toolkit's order.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "platform/render/internal.h"
#include "platform/ui.h"

namespace dm {

namespace render {

// Draws the 2D layer in two stages: visible widgets of the screen trees and of plates that follow
// world objects are gathered into one sorted list, then each becomes textured rectangles. Fonts
// renders glyphs on first use into one atlas that also holds white texels, so text and plain
// rectangles share a batch. Vertices pile up until the clip changes or the list ends, and only
// then go to GL. Runs and Decode cut a label into styled characters. TextImage stands apart: it
// draws text into an image on the CPU, with its own FreeType instance.
class Fonts {
 public:
  static constexpr int kAtlas = 1024;

  Fonts(const gl::Api& g) : gl_(g) {
    if (FT_Init_FreeType(&lib_) != 0) {
      Log::Alert("render: FreeType does not start; labels are not drawn");
      return;
    }
    std::string dir = Settings::GetString("render.font_dir", "/usr/share/fonts/truetype/dejavu");
    // The index is a pair of bits, 1 for bold and 2 for italic, and Runs builds the same number;
    // keep the order.
    const char* files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                            "DejaVuSans-BoldOblique.ttf"};
    for (int i = 0; i < 4; ++i) {
      std::string path = dir + "/" + files[i];
      if (FT_New_Face(lib_, path.c_str(), 0, &faces_[i]) != 0) faces_[i] = nullptr;
    }
    if (!faces_[0]) {
      Log::Alert("render: no font at " + dir +
                 "/DejaVuSans.ttf (Debian: fonts-dejavu-core); labels are not drawn");
    }
    for (int i = 1; i < 4; ++i)
      if (!faces_[i]) faces_[i] = faces_[0];
    gl_.GenTextures(1, &tex_);
    gl_.BindTexture(GL_TEXTURE_2D, tex_);
    Clear();
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  ~Fonts() {
    // Styles that fell back to the regular face share faces_[0], which must be freed once only;
    // faces go before the library that owns them.
    for (int i = 0; i < 4; ++i)
      if (faces_[i] && (i == 0 || faces_[i] != faces_[0])) FT_Done_Face(faces_[i]);
    if (lib_) FT_Done_FreeType(lib_);
    if (tex_) gl_.DeleteTextures(1, &tex_);
  }

  bool ok() const { return faces_[0] != nullptr; }
  GLuint texture() const { return tex_; }
  // Texture coordinates of a white texel, for plain rectangles.
  float whiteU() const { return 2.0f / kAtlas; }
  float whiteV() const { return 2.0f / kAtlas; }

  const Glyph* Get(int face, int px, uint32_t cp) {
    px = std::clamp(px, 4, 256);
    // Face from bit 48, size from bit 32, code point below: face 1, 20 px and 'A' give
    // 0x0001001400000041.
    uint64_t key = (static_cast<uint64_t>(face) << 48) | (static_cast<uint64_t>(px) << 32) | cp;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return &it->second;
    FT_Face f = faces_[face & 3];
    if (!f) return nullptr;
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px));
    if (FT_Load_Char(f, cp, FT_LOAD_RENDER) != 0) return nullptr;
    const FT_Bitmap& bm = f->glyph->bitmap;
    Glyph g;
    g.w = static_cast<int>(bm.width);
    g.h = static_cast<int>(bm.rows);
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    // FreeType counts in 1/64 pixel: 832 is 13 pixels.
    g.advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
    // A space has no bitmap; it is still cached for its advance and takes no room in the atlas.
    if (g.w > 0 && g.h > 0) {
      if (g.w + 2 > kAtlas || g.h + 2 > kAtlas) return nullptr;
      // Glyphs fill rows from left to right, with a free texel after each so that linear filtering
      // doesn't pick up a neighbour. With penX_ at 1010 a glyph 14 wide needs 1025 and starts a
      // new row; a row at 1 whose tallest glyph is 18 puts the next at 20.
      if (penX_ + g.w + 1 > kAtlas) {
        penX_ = 1;
        penY_ += rowH_ + 1;
        rowH_ = 0;
      }
      if (penY_ + g.h + 1 > kAtlas) {
        // Full: start again; the glyphs still needed come back as they are drawn.
        glyphs_.clear();
        Clear();
      }
      // FreeType's rows can be padded to pitch bytes, while the upload below expects none
      // (alignment 1), so the rows are packed tight first.
      std::vector<uint8_t> rows(static_cast<size_t>(g.w) * g.h);
      for (int y = 0; y < g.h; ++y)
        std::copy_n(bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, g.w, &rows[y * g.w]);
      gl_.BindTexture(GL_TEXTURE_2D, tex_);
      gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl_.TexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, g.w, g.h, GL_RED, GL_UNSIGNED_BYTE,
                        rows.data());
      g.u0 = static_cast<float>(penX_) / kAtlas;
      g.v0 = static_cast<float>(penY_) / kAtlas;
      g.u1 = static_cast<float>(penX_ + g.w) / kAtlas;
      g.v1 = static_cast<float>(penY_ + g.h) / kAtlas;
      penX_ += g.w + 1;
      rowH_ = std::max(rowH_, g.h);
    }
    // The pointer lasts until a later Get empties glyphs_, so callers use it before asking for the
    // next glyph.
    return &glyphs_.emplace(key, g).first->second;
  }

  // Line height and the ascender, in pixels.
  void Metrics(int face, int px, float& line, float& ascender) {
    FT_Face f = faces_[face & 3];
    line = static_cast<float>(px) * 1.2f;
    ascender = static_cast<float>(px) * 0.95f;
    if (!f) return;
    FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::clamp(px, 4, 256)));
    line = static_cast<float>(f->size->metrics.height) / 64.0f;
    ascender = static_cast<float>(f->size->metrics.ascender) / 64.0f;
  }

 private:
  void Clear() {
    std::vector<uint8_t> zero(static_cast<size_t>(kAtlas) * kAtlas, 0);
    // A 4 by 4 white block. whiteU and whiteV point at 2 / 1024, its middle, where linear
    // filtering mixes four white texels.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) zero[static_cast<size_t>(y) * kAtlas + x] = 255;
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlas, kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE,
                   zero.data());
    // The first row starts right of the white block, and rowH_ = 4 makes the next begin at 1 + 4 +
    // 1 = 6, past it.
    penX_ = 6;
    penY_ = 1;
    rowH_ = 4;
  }
  const gl::Api& gl_;
  FT_Library lib_ = nullptr;
  std::array<FT_Face, 4> faces_{};
  GLuint tex_ = 0;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  int penX_ = 6, penY_ = 1, rowH_ = 4;
};

void FontsDeleter::operator()(Fonts* f) const {
  delete f;
}

}  // namespace render

namespace {

struct Run {
  std::u32string text;
  int face = 0;
  Color color;
};

// UTF-8 to code points; a broken sequence reads as U+FFFD.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // n is the number of bytes that follow the first one, read from its leading bits; -1 marks a
    // byte that can't start a character.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    bool bad = n < 0 || i + static_cast<size_t>(n) >= s.size();
    // The mask keeps the first byte's payload: 0x1F, 0x0F or 0x07 for n = 1, 2 or 3. The bytes C3
    // A9 give 3, then 3 << 6 | 0x29 = 0xE9, an e with an acute accent.
    char32_t cp = bad ? 0 : (n == 0 ? c : c & (0x3F >> n));
    for (int k = 1; !bad && k <= n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (bad) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a good character right after a broken one is still read.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(n) + 1;
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The label's text cut into runs by its markup: bold, italic and colours (a stack "[-]" pops).
std::vector<Run> Runs(const ui::Label& l) {
  std::vector<Run> runs;
  // Counts, not flags: in [b][b]x[/b]y the y is still bold. A stray closing tag stops at 0.
  int bold = 0, italic = 0;
  std::vector<Color> colors{l.color};
  std::string cur;
  // Must run before the style changes, so that the text gathered so far takes the old one.
  auto flush = [&] {
    if (cur.empty()) return;
    runs.push_back({Decode(cur), (bold > 0 ? 1 : 0) | (italic > 0 ? 2 : 0), colors.back()});
    cur.clear();
  };
  const std::string& s = l.text;
  for (size_t i = 0; i < s.size();) {
    if (l.supportMarkup && s[i] == '[') {
      auto tag = [&](std::string_view t) { return s.compare(i, t.size(), t) == 0; };
      size_t n = 0;
      if (tag("[[")) {
        cur += '[';
        i += 2;
        continue;
      }
      if (tag("[b]"))
        flush(), ++bold, n = 3;
      else if (tag("[/b]"))
        flush(), bold = std::max(0, bold - 1), n = 4;
      else if (tag("[i]"))
        flush(), ++italic, n = 3;
      else if (tag("[/i]"))
        flush(), italic = std::max(0, italic - 1), n = 4;
      else if (tag("[u]") || tag("[s]") || tag("[c]"))
        n = 3;
      else if (tag("[/u]") || tag("[/s]") || tag("[/c]"))
        n = 4;
      else if (tag("[-]")) {
        flush();
        // The label's own colour at the bottom of the stack is never popped.
        if (colors.size() > 1) colors.pop_back();
        n = 3;
      } else {
        // Six digits make a colour, eight a colour with alpha. In [ff8000] the closing bracket is
        // found at i + 7 and n is 8; with eight digits the first try meets a digit there and goes
        // on. Other text in brackets leaves n at 0 and is drawn as typed.
        for (size_t len : {6u, 8u}) {
          if (i + len + 1 >= s.size() || s[i + len + 1] != ']') continue;
          bool hex = true;
          for (size_t k = 1; k <= len; ++k) hex = hex && HexValue(s[i + k]) >= 0;
          if (!hex) continue;
          auto byte = [&](size_t at) { return HexValue(s[at]) * 16 + HexValue(s[at + 1]); };
          flush();
          Color c =
              Color::Bytes(byte(i + 1), byte(i + 3), byte(i + 5), len == 8 ? byte(i + 7) : 255);
          c.a *= l.color.a;
          colors.push_back(c);
          n = len + 2;
          break;
        }
      }
      if (n) {
        i += n;
        continue;
      }
    }
    cur += s[i++];
  }
  flush();
  return runs;
}

struct Rect {
  float x0, y0, x1, y1;
};

}  // namespace

Image TextImage(std::string_view utf8, int px, Color color, bool bold) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return Image();
  std::string dir = Settings::GetString("render.font_dir", "/usr/share/fonts/truetype/dejavu");
  FT_Face face = nullptr;
  std::string path = dir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
  Image img;
  if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::clamp(px, 4, 512)));
    std::u32string text = Decode(utf8);
    float asc = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    float desc = -static_cast<float>(face->size->metrics.descender) / 64.0f;
    // Width first, then the letters.
    float width = 0;
    for (char32_t cp : text)
      if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) == 0)
        width += static_cast<float>(face->glyph->advance.x) / 64.0f;
    int w = std::max(1, static_cast<int>(std::ceil(width))) + 2;
    int h = static_cast<int>(std::ceil(asc + desc)) + 2;
    img = Image(w, h);
    float pen = 1;
    for (char32_t cp : text) {
      if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
      const FT_Bitmap& bm = face->glyph->bitmap;
      int left = static_cast<int>(pen) + face->glyph->bitmap_left;
      // Image rows count from the bottom, so the baseline sits at desc + 1. With desc 5 and
      // bitmap_top 12, top is 18 and the glyph's first row goes to row 17.
      int top =
          static_cast<int>(std::lround(desc)) + 1 + face->glyph->bitmap_top;  // from the bottom
      for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x) {
          float cover = bm.buffer[y * bm.pitch + x] / 255.0f;
          if (cover <= 0) continue;
          Color c = color;
          c.a *= cover;
          img.SetPixel(left + static_cast<int>(x), top - 1 - static_cast<int>(y), c);
        }
      pen += static_cast<float>(face->glyph->advance.x) / 64.0f;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return img;
}

void RenderServer::Impl::DrawUi(int w, int h) {
  if (!fonts) fonts.reset(new render::Fonts(gl));
  render::Fonts& f = *fonts;
  std::vector<render::UiVertex> verts;
  std::optional<Rect> clip;

  gl.Viewport(0, 0, w, h);
  gl.Disable(GL_DEPTH_TEST);
  gl.Enable(GL_BLEND);
  // Alpha has factors of its own so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
  // 0.5 = 1, where the colour factors would give 0.75.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.UseProgram(uiProgram);
  render::Mat4 proj = render::Mat4::Ortho(static_cast<float>(w), static_cast<float>(h));
  gl.UniformMatrix4fv(gl.GetUniformLocation(uiProgram, "uProj"), 1, GL_FALSE, proj.m);
  gl.Uniform1i(gl.GetUniformLocation(uiProgram, "uTex"), 0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, f.texture());
  gl.BindVertexArray(uiVao);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo);

  auto flush = [&] {
    if (verts.empty()) return;
    if (clip) {
      gl.Enable(GL_SCISSOR_TEST);
      // Rounded outward so that no partly covered pixel is lost: 10.4 to 20.2 becomes 10 to 21, a
      // width of 11. GL refuses a negative size, hence the max.
      int x0 = static_cast<int>(std::floor(clip->x0)), y0 = static_cast<int>(std::floor(clip->y0));
      int x1 = static_cast<int>(std::ceil(clip->x1)), y1 = static_cast<int>(std::ceil(clip->y1));
      gl.Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      gl.Disable(GL_SCISSOR_TEST);
    }
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(render::UiVertex)),
                  verts.data(), GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    verts.clear();
  };
  auto setClip = [&](std::optional<Rect> c) {
    bool same = (!c && !clip) || (c && clip && c->x0 == clip->x0 && c->y0 == clip->y0 &&
                                  c->x1 == clip->x1 && c->y1 == clip->y1);
    if (same) return;
    // Vertices gathered so far belong to the old clip and must be drawn under it; an equal clip
    // keeps the batch going.
    flush();
    clip = c;
  };
  auto quad = [&](Rect r, float u0, float v0, float u1, float v1, Color bottom, Color top) {
    // The lower edge takes v1: FreeType's top row was uploaded first, so v grows downward in a
    // glyph while y grows upward on screen.
    render::UiVertex a{r.x0, r.y0, u0, v1, bottom.r, bottom.g, bottom.b, bottom.a};
    render::UiVertex b{r.x1, r.y0, u1, v1, bottom.r, bottom.g, bottom.b, bottom.a};
    render::UiVertex c{r.x1, r.y1, u1, v0, top.r, top.g, top.b, top.a};
    render::UiVertex d{r.x0, r.y1, u0, v0, top.r, top.g, top.b, top.a};
    for (const auto& v : {a, b, c, a, c, d}) verts.push_back(v);
  };
  auto solid = [&](Rect r, Color bottom, Color top) {
    quad(r, f.whiteU(), f.whiteV(), f.whiteU(), f.whiteV(), bottom, top);
  };
  auto text = [&](const ui::Label& l, Vec2 centre, float k, float alpha) {
    if (!f.ok() || l.text.empty()) return;
    std::vector<Run> runs = Runs(l);
    int px = std::max(4, static_cast<int>(std::lround(l.fontSize * k)));
    float lineH = 0, asc = 0;
    f.Metrics(0, px, lineH, asc);
    // Lines and their widths.
    std::vector<float> widths{0};
    for (const Run& r : runs)
      for (char32_t cp : r.text) {
        if (cp == U'\n') {
          widths.push_back(0);
          continue;
        }
        if (const render::Glyph* g = f.Get(r.face, px, cp)) widths.back() += g->advance;
      }
    float total = lineH * static_cast<float>(widths.size());
    float shadow = std::max(1.0f, px / 16.0f);
    // The shadow of the whole label goes first, so none falls on a letter already drawn. It is
    // offset px / 16 pixels right and down, at least 1: 32 px gives 2.
    for (int pass = 0; pass < 2; ++pass) {
      size_t line = 0;
      float penX = centre.x - widths[0] / 2;
      // The block of lines is centred on centre.y: two lines of 24 around 100 start at 124, and
      // with an ascender of 19 the baselines are 105 and 81.
      float base = centre.y + total / 2 - asc;
      for (const Run& r : runs) {
        Color c = r.color;
        c.a *= alpha;
        if (pass == 0) c = Color{0, 0, 0, c.a * 0.55f};
        float off = pass == 0 ? shadow : 0;
        for (char32_t cp : r.text) {
          if (cp == U'\n') {
            ++line;
            penX = centre.x - widths[std::min(line, widths.size() - 1)] / 2;
            base -= lineH;
            continue;
          }
          const render::Glyph* g = f.Get(r.face, px, cp);
          if (!g) continue;
          if (g->w > 0) {
            // Whole pixels make each texel meet one pixel; otherwise linear filtering would blur
            // the letters.
            float x0 = std::round(penX + g->left + off), y1 = std::round(base + g->top - off);
            quad({x0, y1 - g->h, x0 + g->w, y1}, g->u0, g->v0, g->u1, g->v1, c, c);
          }
          penX += g->advance;
        }
      }
    }
  };

  struct Item {
    const ui::Widget* w;
    int panelDepth, depth;
    size_t order;
    Vec2 centre;  // pixels
    float k;      // pixels per virtual unit
    std::optional<Rect> clip;
  };
  std::vector<Item> items;
  auto clipOf = [&](const ui::Widget* wd, const ui::Root* root, float k) -> std::optional<Rect> {
    // The nearest clipping panel at or above the widget decides alone; rectangles of outer panels
    // are not combined with it. At k = 1.5 a clipSize of 200 by 100 gives half sizes of 150 and
    // 75.
    for (const Transform* t = wd->transform(); t; t = t->parent())
      if (const auto* p = t->gameObject()->GetComponent<ui::Panel>();
          p && p->clipping == ui::Panel::Clipping::SoftClip && root) {
        Vec2 c = root->VirtualToScreen(p->regionCenter());
        Vec2 half = p->clipSize * (k * 0.5f);
        return Rect{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y};
      }
    return std::nullopt;
  };
  size_t order = 0;
  float kScreen = 0;
  for (ui::Root* root : ui::Root::All()) {
    float k =
        root->manualHeight > 0 ? static_cast<float>(Screen::height()) / root->manualHeight : 1;
    // The last root's scale is kept for the plates: a screen height of 1080 over a manualHeight of
    // 720 gives 1.5.
    kScreen = k;
    for (ui::Widget* wd : root->GetComponentsInChildren<ui::Widget>()) {
      if (!wd->isVisible()) continue;
      const ui::Panel* p = wd->panel();
      items.push_back({wd, p ? p->depth : 0, wd->depth, order++,
                       root->VirtualToScreen(wd->center()), k, clipOf(wd, root, k)});
    }
  }
  // Plates over world objects: at the followed point, laid out in their own virtual units.
  if (kScreen == 0) kScreen = static_cast<float>(Screen::height()) / 700.0f;
  for (ui::WorldFollow* wf : Engine::Get().FindObjectsOfType<ui::WorldFollow>()) {
    // A plate inside a screen tree was already gathered above and would be drawn twice.
    if (ui::Root::Of(wf->gameObject()) || !wf->onScreen()) continue;
    Vec3 origin = wf->transform()->position();
    for (ui::Widget* wd : wf->GetComponentsInChildren<ui::Widget>()) {
      if (!wd->isVisible()) continue;
      Vec3 d = wd->transform()->position() - origin;
      const ui::Panel* p = wd->panel();
      items.push_back({wd, p ? p->depth : 0, wd->depth, order++,
                       wf->screenPoint() + Vec2{d.x, d.y} * kScreen, kScreen, std::nullopt});
    }
  }
  // Later items cover earlier ones. Plates and screen widgets are sorted together; order goes on
  // counting through both loops, so at equal depths a plate lands on top.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.panelDepth != b.panelDepth) return a.panelDepth < b.panelDepth;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.order < b.order;
  });

  for (const Item& it : items) {
    const ui::Widget& wd = *it.w;
    float alpha = wd.finalAlpha();
    // Tested before setClip, so a widget that can't be seen doesn't break a batch.
    if (alpha <= 0.001f) continue;
    setClip(it.clip);
    Vec3 ls = wd.transform()->lossyScale();
    Vec3 rootScale = Vec3::One();
    if (const ui::Root* r = ui::Root::Of(wd.gameObject())) rootScale = r->transform()->lossyScale();
    // The root's own scale is divided out, since it.k already turns virtual units into pixels:
    // width 100 and scale 0.01 under a root of 0.005 with k = 1.5 give 300.
    Vec2 size{wd.width * ls.x / (rootScale.x != 0 ? rootScale.x : 1) * it.k,
              wd.height * ls.y / (rootScale.y != 0 ? rootScale.y : 1) * it.k};
    Rect r{it.centre.x - size.x / 2, it.centre.y - size.y / 2, it.centre.x + size.x / 2,
           it.centre.y + size.y / 2};
    Color c = wd.color;
    c.a = alpha;
    if (const auto* label = dynamic_cast<const ui::Label*>(&wd)) {
      float k = it.k * (ls.y / (rootScale.y != 0 ? rootScale.y : 1));
      text(*label, it.centre, k, alpha);
    } else if (const auto* sprite = dynamic_cast<const ui::Sprite*>(&wd)) {
      Color top = c, bottom = c;
      if (sprite->applyGradient) {
        top = Color{c.r * sprite->gradientTop.r, c.g * sprite->gradientTop.g,
                    c.b * sprite->gradientTop.b, c.a * sprite->gradientTop.a};
        bottom = Color{c.r * sprite->gradientBottom.r, c.g * sprite->gradientBottom.g,
                       c.b * sprite->gradientBottom.b, c.a * sprite->gradientBottom.a};
      }
      // Filled from the left: only the right edge moves, and at 0 the test below drops the empty
      // rectangle.
      if (sprite->type == ui::Sprite::Type::Filled)
        r.x1 = r.x0 + (r.x1 - r.x0) * sprite->fillAmount();
      if (r.x1 > r.x0) solid(r, bottom, top);
    } else if (const auto* bar = dynamic_cast<const ui::ProgressBar*>(&wd)) {
      Color track{c.r * 0.3f, c.g * 0.3f, c.b * 0.3f, c.a * 0.8f};
      solid(r, track, track);
      if (!bar->foreground) {
        Rect fill = r;
        fill.x1 = r.x0 + (r.x1 - r.x0) * std::clamp(bar->value(), 0.0f, 1.0f);
        solid(fill, c, c);
        if (dynamic_cast<const ui::Slider*>(&wd)) {
          // For a bar 20 pixels high half is 12, so the thumb is 12 wide around the fill's end and
          // stands 3.6 out above and below.
          float kx = fill.x1, half = (r.y1 - r.y0) * 0.6f;
          solid({kx - half * 0.5f, r.y0 - half * 0.3f, kx + half * 0.5f, r.y1 + half * 0.3f},
                Color{1, 1, 1, alpha}, Color{1, 1, 1, alpha});
        }
      }
    } else {
      solid(r, c, c);
    }
  }
  flush();
  // The scissor test also cuts glClear and glBlitFramebuffer, so leaving it on would crop Render's
  // copy to the window.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_BLEND);
}

}  // namespace dm
