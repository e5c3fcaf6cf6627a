// The two places to draw: an SDL2 window, and an OSMesa buffer for pictures without a display.
// OSMesa is opened at run time, so a machine without it still builds and runs headless.
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>

#include "platform/render/internal.h"
#include "platform/ui.h"

namespace dm::render {

namespace {

// From Mesa's osmesa.h (not included: it drags in the old GL header).
using OSMesaContext = struct osmesa_context*;
// OSMESA_RGBA is GL's own value under another name. The others are keys for the attribute list in
// OsMesaContext::Open, and they must match the loaded library's numbers, since no header is there
// to check them at build time.
constexpr int OSMESA_RGBA = GL_RGBA;
constexpr int OSMESA_FORMAT = 0x22;
constexpr int OSMESA_DEPTH_BITS = 0x30;
constexpr int OSMESA_PROFILE = 0x33;
constexpr int OSMESA_CORE_PROFILE = 0x34;
constexpr int OSMESA_CONTEXT_MAJOR_VERSION = 0x36;
constexpr int OSMESA_CONTEXT_MINOR_VERSION = 0x37;

// Draws into memory that the object itself owns. Open looks up the library's functions, makes the
// context and binds it to buffer_. GetProc and DrawableSize mean something only after Open has
// returned true, which is why MakeOffscreenContext drops the object when it fails.
class OsMesaContext final : public Context {
 public:
  using CreateFn = OSMesaContext (*)(const int*, OSMesaContext);
  using MakeCurrentFn = GLboolean (*)(OSMesaContext, void*, GLenum, GLsizei, GLsizei);
  using DestroyFn = void (*)(OSMesaContext);
  using ProcFn = void* (*)(const char*);

  // Open can stop before either pointer is set, so both are tested. buffer_ is a member and is
  // freed after this body, so the context never outlives the memory it draws into.
  ~OsMesaContext() override {
    if (ctx_ && destroy_) destroy_(ctx_);
    // The library stays loaded: its threads and JIT code may outlive the context.
  }

  bool Open(int w, int h, std::string* error) {
    // The versioned name is tried first and the plain one is the fallback. RTLD_LOCAL keeps the
    // library's exported gl* symbols from resolving references in libraries loaded later.
    lib_ = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
    if (!lib_) lib_ = dlopen("libOSMesa.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib_) {
      *error = "offscreen drawing needs Mesa's OSMesa (Debian: libosmesa6)";
      return false;
    }
    auto create = reinterpret_cast<CreateFn>(dlsym(lib_, "OSMesaCreateContextAttribs"));
    makeCurrent_ = reinterpret_cast<MakeCurrentFn>(dlsym(lib_, "OSMesaMakeCurrent"));
    destroy_ = reinterpret_cast<DestroyFn>(dlsym(lib_, "OSMesaDestroyContext"));
    proc_ = reinterpret_cast<ProcFn>(dlsym(lib_, "OSMesaGetProcAddress"));
    // All four functions are checked together, before any is called, so the later code can use the
    // pointers without tests of its own.
    if (!create || !makeCurrent_ || !destroy_ || !proc_) {
      *error = "the OSMesa library lacks its context functions";
      return false;
    }
    // Key and value pairs ended by a single 0. Without that last entry the library would read past
    // the array. The version, profile and depth bits are those WindowContext asks SDL for, so both
    // contexts offer the renderer the same features.
    const int attribs[] = {OSMESA_FORMAT,
                           OSMESA_RGBA,
                           OSMESA_DEPTH_BITS,
                           24,
                           OSMESA_PROFILE,
                           OSMESA_CORE_PROFILE,
                           OSMESA_CONTEXT_MAJOR_VERSION,
                           3,
                           OSMESA_CONTEXT_MINOR_VERSION,
                           3,
                           0};
    // The null second argument means that no objects are shared with another context.
    ctx_ = create(attribs, nullptr);
    if (!ctx_) {
      *error = "OSMesa could not make an OpenGL 3.3 core context";
      return false;
    }
    w_ = w;
    h_ = h;
    // Four bytes a pixel, so 640 by 480 takes 1,228,800 bytes. The cast comes first so that the
    // product is worked out in size_t and not in int. OSMesa keeps the pointer passed below and
    // draws straight into it, so buffer_ must not be resized while the context is in use.
    buffer_.assign(static_cast<size_t>(w) * h * 4, 0);
    if (!makeCurrent_(ctx_, buffer_.data(), GL_UNSIGNED_BYTE, w, h)) {
      *error = "OSMesa could not make its context current";
      return false;
    }
    return true;
  }

  void* GetProc(const char* name) override { return proc_(name); }
  // The size is fixed by Open, as there is no window whose size could change.
  void DrawableSize(int& w, int& h) override {
    w = w_;
    h = h_;
  }

 private:
  void* lib_ = nullptr;
  OSMesaContext ctx_ = nullptr;
  MakeCurrentFn makeCurrent_ = nullptr;
  DestroyFn destroy_ = nullptr;
  ProcFn proc_ = nullptr;
  std::vector<uint8_t> buffer_;
  int w_ = 0, h_ = 0;
};

// Callback for dl_iterate_phdr. The main program is listed with an empty name and is skipped.
// Returning 0 asks for the next entry; another value would end the walk.
int PinOne(struct dl_phdr_info* info, size_t, void* out) {
  if (info->dlpi_name && *info->dlpi_name)
    static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
  return 0;
}
// RTLD_NOLOAD loads nothing new: it only finds a library already in memory, and RTLD_NODELETE then
// marks it to stay there. The names are gathered first so that dlopen is not called from inside
// the loader's own walk.
void PinLoadedLibraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(&PinOne, &names);
  for (const std::string& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// SDL's key names, lower-cased, are the engine's ("w", "space", "left shift", "escape"), but
// for the few the game calls otherwise.
std::string KeyName(SDL_Keycode k) {
  // SDL calls these two "Return" and "Keypad Enter"; both become "enter" here, so the game can't
  // tell them apart.
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "enter";
    default:
      break;
  }
  std::string n = SDL_GetKeyName(k);
  // The cast to unsigned char is needed because names can hold UTF-8 bytes above 127, and
  // std::tolower is undefined for negative values other than EOF.
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n;
}

// Owns SDL's video subsystem, one window and its GL context. Open acquires them in that order and
// may stop at any step; the destructor then releases what was reached. PumpEvents turns SDL's
// events into calls on Screen, Engine and the ui keyboard and pointer.
class WindowContext final : public Context {
 public:
  // Releases in the reverse of Open's order: the GL context needs its window, and the window needs
  // the video subsystem.
  ~WindowContext() override {
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (inited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last part of SDL we use: let it free what it keeps (its event queue, its hints).
    if (inited_ && SDL_WasInit(0) == 0) SDL_Quit();
  }

  bool Open(const RenderOptions& opt, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("no window: ") + SDL_GetError();
      return false;
    }
    // Set only after success, so a failed start is not matched by a call to SDL_QuitSubSystem,
    // which counts its users.
    inited_ = true;
    // These must be set before SDL_CreateWindow, since the window's pixel format is chosen from
    // them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               opt.width, opt.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_) {
      *error = std::string("no window: ") + SDL_GetError();
      return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
      *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
      return false;
    }
    // Acts on the current context, which SDL_GL_CreateContext has just made this one. The result
    // is ignored: a driver that refuses the setting still gives a usable window.
    SDL_GL_SetSwapInterval(opt.vsync ? 1 : 0);
    SDL_StartTextInput();
    // The X, GL and driver libraries loaded for the window stay for the whole process: SDL and
    // the GL would unload them with the last window (and load and set them up anew for the
    // next), leaving what they keep for the process without an owner.
    PinLoadedLibraries();
    return true;
  }

  void* GetProc(const char* name) override { return SDL_GL_GetProcAddress(name); }
  void DrawableSize(int& w, int& h) override { SDL_GL_GetDrawableSize(window_, &w, &h); }
  void Present() override { SDL_GL_SwapWindow(window_); }
  bool isWindow() const override { return true; }

  // Empties the whole queue even after a close request, then returns false. closed_ is never
  // reset, so later calls return false too.
  bool PumpEvents() override {
    SDL_Event e;
    int h = Screen::height();
    // SDL measures y from the top and the UI from the bottom: with h at 720, a y of 100 becomes
    // 620. h is captured by reference, so a resize handled in the loop also applies to the events
    // after it.
    auto toScreen = [&](float x, float y) { return Vec2{x, static_cast<float>(h) - y}; };
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int w = 0, hh = 0;
            DrawableSize(w, hh);
            // A size of zero is not passed on, so Screen keeps its last usable one.
            if (w > 0 && hh > 0) Screen::SetSize(w, hh);
            h = Screen::height();
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                     e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            if (Engine::Exists())
              Engine::Get().SetFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
          } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            closed_ = true;
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          // Held keys send repeated key-downs. Only backspace is acted on, so that holding it goes
          // on deleting; other repeats are dropped, and repeated letters arrive as SDL_TEXTINPUT.
          if (e.key.repeat) {
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE)
              ui::keyboard::Key("backspace");
            break;
          }
          ui::keyboard::KeyEvent(KeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
          break;
        }
        case SDL_TEXTINPUT:
          ui::keyboard::Type(e.text.text);
          break;
        case SDL_MOUSEBUTTONDOWN:
          // SDL also makes mouse events out of touches. Those carry SDL_TOUCH_MOUSEID and are
          // skipped here and in the two cases below, or one touch would be reported twice.
          if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            ui::pointer::Press(toScreen(Scale(e.button.x), Scale(e.button.y)));
          break;
        case SDL_MOUSEMOTION:
          if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID)
            ui::pointer::Move(toScreen(Scale(e.motion.x), Scale(e.motion.y)));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            ui::pointer::Release(toScreen(Scale(e.button.x), Scale(e.button.y)));
          break;
        // Touches act as a finger on the UI does; their coordinates are 0..1 of the window.
        case SDL_FINGERDOWN:
          // Touch positions are fractions, so they are multiplied by the screen size and need no
          // Scale: 0.5 across a width of 1280 is 640.
          ui::pointer::Press(toScreen(e.tfinger.x * Screen::width(), e.tfinger.y * h));
          break;
        case SDL_FINGERMOTION:
          ui::pointer::Move(toScreen(e.tfinger.x * Screen::width(), e.tfinger.y * h));
          break;
        case SDL_FINGERUP:
          ui::pointer::Release(toScreen(e.tfinger.x * Screen::width(), e.tfinger.y * h));
          break;
        default:
          break;
      }
    }
    return !closed_;
  }

 private:
  // Window coordinates to drawable pixels (they differ on high-density screens).
  float Scale(int v) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // In a window 800 units wide with 1600 pixels to draw on, 100 becomes 200. A zero width would
    // divide by zero, so the value is then returned as it came.
    return ww > 0 ? static_cast<float>(v) * dw / ww : static_cast<float>(v);
  }
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  bool inited_ = false;
  bool closed_ = false;
};

}  // namespace

// Returns null with *error filled when any step fails; the half-opened object cleans up as it goes
// out of scope. error must not be null.
std::unique_ptr<Context> MakeOffscreenContext(int w, int h, std::string* error) {
  auto c = std::make_unique<OsMesaContext>();
  if (!c->Open(w, h, error)) return nullptr;
  return c;
}

std::unique_ptr<Context> MakeWindowContext(const RenderOptions& opt, std::string* error) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Either variable is enough, and an empty one counts as unset. The test comes before any SDL
  // call, so a machine without a display leaves here with nothing started.
  if ((!display || !*display) && (!wayland || !*wayland)) {
    *error = "no display (DISPLAY is not set)";
    return nullptr;
  }
  auto c = std::make_unique<WindowContext>();
  if (!c->Open(opt, error)) return nullptr;
  return c;
}

}  // namespace dm::render
