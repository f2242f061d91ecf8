/*
 * Turns a platform into a frame loop for the engine, either through an SDL window with OpenGL or
 * with a fixed time step and a null backend. Create tries the window first and falls back to the
 * headless host. Both hosts fill the base class's input, screen and pipeline pointers, which the
 * shared methods dereference unchecked, so a host is usable only once that setup has succeeded. In
 * a window, each RunFrame drains the events into the input service, runs the engine, presents,
 * draws the overlay and swaps. Everything that owns GL objects is torn down before the context.
 */
#include "engine/platform/app_host.h"

#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/gl_driver_pin.h"
#include "engine/platform/input_state.h"
#include "engine/render/gl_backend.h"
#include "engine/render/null_backend.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"

namespace engine {

int AppHost::renderWidth() const { return screen_->width(); }
int AppHost::renderHeight() const { return screen_->height(); }
void AppHost::SetRenderResolution(int width, int height) { screen_->SetResolution(width, height); }

bool AppHost::ReadScreen(Texture2D& into) { return pipeline_->ReadScreen(into); }

bool AppHost::SaveScreenshot(const std::string& path) {
  // The 1 by 1 size is only a starting value, since ReadScreen resizes the texture to the drawing
  // resolution.
  Texture2D shot(1, 1);
  if (!ReadScreen(shot)) {
    Log::Error("AppHost.SaveScreenshot: no frame drawn yet for " + path);
    return false;
  }
  return shot.SaveToFile(path);
}

AppHost::~AppHost() = default;

// The overlay is taken by value, so it is destroyed on return without its Open ever being called.
bool AppHost::SetOverlay(std::unique_ptr<WindowOverlay> /*overlay*/) { return false; }

bool AppHost::SaveWindowShot(const std::string& path) {
  if (!windowShot_) {
    Log::Error("AppHost.SaveWindowShot: no window frame kept for " + path);
    return false;
  }
  // The kept frame stays after saving, so it can be saved again until a later kept frame
  // overwrites it.
  return windowShot_->SaveToFile(path);
}

namespace {

// No window: the null backend and a simulated clock.
class HeadlessHost final : public AppHost {
 public:
  HeadlessHost(Engine& engine, const AppHostOptions& options) : AppHost(engine), dt_(options.headlessDeltaTime) {
    input_ = &InputState::Install(engine);
    screen_ = &Screen::Of(engine);
    // Sizes below 1 are raised to 1, so the simulated screen is never empty.
    screen_->SetWindowSize(std::max(1, options.width), std::max(1, options.height));
    pipeline_ = &RenderPipeline::Install(engine, std::make_unique<NullBackend>());
  }
  bool RunFrame() override {
    if (engine_.quitRequested()) return false;
    // The step ignores real time: at the default 1/60, sixty calls advance the game by one second
    // however fast they run.
    engine_.Frame(dt_);
    // Asked again after the frame, so the frame in which the engine quits already returns false.
    return !engine_.quitRequested();
  }
  bool headless() const override { return true; }
  bool SetFullscreen(bool on) override {
    fullscreen_ = on;
    return true;
  }
  bool fullscreen() const override { return fullscreen_; }
  int screenWidth() const override { return screen_->windowWidth(); }
  int screenHeight() const override { return screen_->windowHeight(); }

 private:
  float dt_;
  bool fullscreen_ = false;
};

// Shows the program's icon, drawn at build time, on `window`: the installed copy beside an
// installed program (<prefix>/share/tidefire/assets), else the build tree's.
void SetProgramIcon(SDL_Window* window) {
  namespace fs = std::filesystem;
  const char* const kIcon = "Icons/tidefire-64.png";
  std::vector<fs::path> places;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Two parents up from the executable is the install prefix: /usr/bin/game gives /usr. If the
  // link cannot be read, this place is skipped.
  if (!ec) places.push_back(exe.parent_path().parent_path() / "share" / "tidefire" / "assets" / kIcon);
#ifdef TIDEFIRE_BUILD_ASSETS
  places.push_back(fs::path(TIDEFIRE_BUILD_ASSETS) / kIcon);
#endif
  for (const fs::path& file : places) {
    if (!fs::is_regular_file(file, ec)) continue;
    const std::shared_ptr<Texture2D> icon = Texture2D::LoadFromFile(file.string());
    // The first file that exists decides: if it does not load, the window keeps its default icon
    // and later places are not tried.
    if (!icon) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon->width(), icon->height(), 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    const size_t row = static_cast<size_t>(icon->width()) * 4;
    // With 64 rows, surface row 0 takes texture row 63. Rows are copied one by one because the
    // surface's pitch may be wider than the pixels in a row.
    for (int y = 0; y < icon->height(); ++y)  // the texture's rows run bottom first, the surface's top first
      std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                  icon->data().data() + static_cast<size_t>(icon->height() - 1 - y) * row, row);
    SDL_SetWindowIcon(window, surface);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(surface);
    return;
  }
}

// Gives the key names the input service receives, such as "left shift" for SDL's "Left Shift". The
// cast to unsigned char matters because tolower is undefined for negative values.
std::string LowerKeyName(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

class WindowHost final : public AppHost {
 public:
  explicit WindowHost(Engine& engine) : AppHost(engine) {}

  // Also runs after an Open that failed halfway, so each step checks that its part was made. The
  // order is overlay, GL backend, context, window, then SDL.
  ~WindowHost() override {
    if (overlay_) {
      SDL_GL_MakeCurrent(window_, context_);
      overlay_.reset();  // its GL objects go while the context lives
    }
    if (pipeline_ && gl_) {
      SDL_GL_MakeCurrent(window_, context_);
    PinGlDriverForLeakReports();
      // The host does not own the pipeline, so the pipeline is left with a working null backend in
      // place of one whose context is gone. From here gl_ no longer points to a live object.
      pipeline_->ReplaceBackend(std::make_unique<NullBackend>());  // the GL backend goes while its context lives
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // False (with the reason logged) when no window with a GL 3.3 context can be made.
  bool Open(const AppHostOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::Warning(std::string("AppHost: no display (") + SDL_GetError() + "), running headless");
      return false;
    }
    sdlStarted_ = true;
    // SDL reads these attributes when the window and context are created, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               std::max(1, options.width), std::max(1, options.height), flags);
    if (!window_) {
      Log::Warning(std::string("AppHost: cannot open a window (") + SDL_GetError() + "), running headless");
      return false;
    }
    SetProgramIcon(window_);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      Log::Warning(std::string("AppHost: no OpenGL 3.3 context (") + SDL_GetError() + "), running headless");
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0) Log::Warning("AppHost: vsync unavailable");
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    // The backend needs the current context made above. If it is not ok, the local pointer
    // destroys it on return, while that context still exists.
    auto gl = std::make_unique<GlBackend>();
    if (!gl->ok()) {
      Log::Warning("AppHost: the OpenGL backend cannot start, running headless");
      return false;
    }
    gl_ = gl.get();
    // Nothing is installed into the engine until every step that can fail has passed, so a
    // fallback to the headless host starts from an untouched engine.
    input_ = &InputState::Install(engine_);
    screen_ = &Screen::Of(engine_);
    UpdateWindowSize();
    pipeline_ = &RenderPipeline::Install(engine_, std::move(gl));
    // Started last, so the first frame's time does not include the time spent opening the window.
    last_ = SDL_GetPerformanceCounter();
    Log::Info(std::string("AppHost: window ") + std::to_string(screenWidth()) + "x" + std::to_string(screenHeight()) +
              " pixels, " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
  }

  bool RunFrame() override {
    if (engine_.quitRequested() || closed_) return false;
    PumpEvents();
    // Checked again because the pump may just have seen the window close, and no frame should run
    // after that.
    if (closed_) return false;
    const Uint64 now = SDL_GetPerformanceCounter();
    const float dt = static_cast<float>(static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency()));
    last_ = now;
    SDL_GL_MakeCurrent(window_, context_);
    // The step is at least 0.1 ms, so the engine never gets a zero frame time. There is no upper
    // limit here: a long stall is passed on in full.
    engine_.Frame(std::max(dt, 1e-4f));
    gl_->Present(screen_->windowWidth(), screen_->windowHeight());
    if (overlay_) overlay_->Draw();
    // Must come after the overlay has drawn and before the swap, since the back buffer's contents
    // are undefined once swapped.
    if (keepNext_) KeepWindowFrame();
    SDL_GL_SwapWindow(window_);
    return !engine_.quitRequested();
  }

  bool headless() const override { return false; }

  bool SetFullscreen(bool on) override {
    if (on == fullscreen()) return true;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      Log::Warning(std::string("AppHost: cannot ") + (on ? "enter" : "leave") + " full screen (" + SDL_GetError() + ")");
      return false;
    }
    // Updated at once, so the sizes are right before the resize event arrives.
    UpdateWindowSize();
    return true;
  }
  bool fullscreen() const override {
    // The desktop flag includes SDL's plain full-screen bit, so the whole mask is compared;
    // testing for any set bit would also match exclusive full screen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  }

  int screenWidth() const override { return screen_->windowWidth(); }
  int screenHeight() const override { return screen_->windowHeight(); }

  bool SetOverlay(std::unique_ptr<WindowOverlay> overlay) override {
    // The old overlay frees its GL objects in its destructor, which needs this context current.
    SDL_GL_MakeCurrent(window_, context_);
    overlay_.reset();
    // The old overlay is already gone here, so passing null removes it, and a new one that fails
    // to open leaves none.
    if (!overlay || !overlay->Open(window_, context_)) return false;
    overlay_ = std::move(overlay);
    return true;
  }
  void KeepNextWindowFrame() override { keepNext_ = true; }

 private:
  // Reads the window's back buffer (the presented frame and the overlay) into the kept frame.
  void KeepWindowFrame() {
    // One request keeps one frame.
    keepNext_ = false;
    const int w = screen_->windowWidth(), h = screen_->windowHeight();
    if (!windowShot_) windowShot_ = std::make_shared<Texture2D>(w, h);
    if (windowShot_->width() != w || windowShot_->height() != h) windowShot_->Reinitialize(w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // RGBA rows are always a multiple of 4 bytes, so this alignment adds no padding and the pixels
    // fill the texture's data exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, windowShot_->mutableData().data());
    windowShot_->Apply();
  }

  void UpdateWindowSize() {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    SDL_GetWindowSize(window_, &winW_, &winH_);
    float ddpi = 96.0f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) != 0) ddpi = 96.0f;
    // The DPI is scaled from points to pixels: a window 540 points wide with 1080 drawable pixels
    // at 96 DPI reports 192.
    screen_->SetWindowSize(dw, dh, ddpi * (winW_ > 0 ? static_cast<float>(dw) / static_cast<float>(winW_) : 1.0f));
  }

  // Window points (y down) to drawing-resolution pixels (y up).
  Vector2 FromWindow(int x, int y) const {
    const float sx = static_cast<float>(screen_->width()) / static_cast<float>(std::max(1, winW_));
    const float sy = static_cast<float>(screen_->height()) / static_cast<float>(std::max(1, winH_));
    // The half moves to the pixel's centre. With a 540 by 960 window drawn at 1080 by 1920, the
    // top left point (0, 0) becomes (1, 1919), and y 959 becomes 1.
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(winH_ - y) - 0.5f) * sy};
  }

  // Gives a finger a small index that stays the same while it is down. Only a press may claim a
  // slot, and it takes the lowest free one: if fingers hold 0 and 1 and the first lifts, the next
  // press gets 0. With all ten in use the result is -1, and that finger is ignored until it is
  // pressed again with a slot free.
  int FingerSlot(SDL_FingerID finger, bool create) {
    for (size_t i = 0; i < fingers_.size(); ++i)
      if (fingerUsed_[i] && fingers_[i] == finger) return static_cast<int>(i);
    if (!create) return -1;
    for (size_t i = 0; i < fingers_.size(); ++i)
      if (!fingerUsed_[i]) {
        fingerUsed_[i] = true;
        fingers_[i] = finger;
        return static_cast<int>(i);
      }
    return -1;
  }

  void PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // The overlay only watches: the event still goes on to the game below.
      if (overlay_) overlay_->OnEvent(&e);
      switch (e.type) {
        case SDL_QUIT:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) UpdateWindowSize();
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_->InjectFocus(false);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input_->InjectFocus(true);
          break;
        case SDL_MOUSEMOTION:
          // SDL also reports touches as mouse events under this id. They are skipped here and for
          // buttons, because the finger events already deliver them.
          if (e.motion.which != SDL_TOUCH_MOUSEID) input_->InjectMouseMove(FromWindow(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (e.button.which == SDL_TOUCH_MOUSEID) break;
          // SDL counts middle before right, while the input service is given 0 for left, 1 for
          // right and 2 for middle. Other buttons are dropped.
          const int b = e.button.button == SDL_BUTTON_LEFT ? 0 : (e.button.button == SDL_BUTTON_RIGHT ? 1 : (e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1));
          if (b >= 0) input_->InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, FromWindow(e.button.x, e.button.y));
          break;
        }
        case SDL_MOUSEWHEEL:
          input_->InjectScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
          if (slot < 0) break;
          // Finger positions run from 0 to 1 with y down, so they scale straight to the drawing
          // resolution and need no window size.
          const Vector2 pos{e.tfinger.x * static_cast<float>(screen_->width()), (1.0f - e.tfinger.y) * static_cast<float>(screen_->height())};
          const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : (e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved);
          input_->InjectTouch(slot, pos, phase);
          // Freed only after the end of the touch was sent under this slot.
          if (e.type == SDL_FINGERUP) fingerUsed_[static_cast<size_t>(slot)] = false;
          break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          // A held key repeats its down event; only the first one counts as a press.
          if (!e.key.repeat) input_->InjectKey(LowerKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
          break;
        case SDL_TEXTINPUT:
          input_->InjectText(e.text.text);
          break;
        default:
          break;
      }
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<WindowOverlay> overlay_;
  bool keepNext_ = false;
  // Not owned: the pipeline holds the backend, and this pointer is kept for Present.
  GlBackend* gl_ = nullptr;
  bool sdlStarted_ = false;
  bool closed_ = false;
  // Window size in points, as mouse events use, whereas the screen's window size is in pixels.
  int winW_ = 1, winH_ = 1;
  Uint64 last_ = 0;
  std::array<SDL_FingerID, 10> fingers_{};
  std::array<bool, 10> fingerUsed_{};
};

}  // namespace

std::unique_ptr<AppHost> AppHost::Create(Engine& engine, const AppHostOptions& options) {
  if (!options.headless) {
    auto window = std::make_unique<WindowHost>(engine);
    // A window that fails to open is destroyed at the end of this block, releasing its SDL parts
    // before the headless host is made.
    if (window->Open(options)) return window;
  }
  return std::make_unique<HeadlessHost>(engine, options);
}

}  // namespace engine
