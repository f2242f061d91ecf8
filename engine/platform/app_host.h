#pragma once
// The application's host: the window with its GL context, or nothing at all when headless.
//
// Windowed: an SDL2 window (portrait 540 × 960 by default, resizable, high pixel density aware,
// vsync), OpenGL 3.3 core, the GL drawing backend, real frame times. Headless (asked for, or no
// display can be opened): the null drawing backend and a simulated clock of a fixed frame time.
// Everything else (input service, screen, frame order) is the same in both.
#include <memory>
#include <string>

namespace engine {

class Engine;
class InputState;
class RenderPipeline;
class Screen;
class Texture2D;

// A layer drawn over the presented frame of a window, such as a developer panel. The host owns it
// and destroys it while the window's GL context still lives.
class WindowOverlay {
 public:
  virtual ~WindowOverlay() = default;
  // Called once with the window (an SDL_Window*) and its current GL context; false drops it.
  virtual bool Open(void* sdlWindow, void* glContext) = 0;
  // Sees each window event (an SDL_Event*) before the game does.
  virtual void OnEvent(const void* sdlEvent) = 0;
  // Draws over the presented frame, with the window's context current, before it is shown.
  virtual void Draw() = 0;
};

struct AppHostOptions {
  bool headless = false;
  int width = 540;   // window size in points
  int height = 960;
  std::string title = "Tidefire";
  bool vsync = true;
  bool resizable = true;
  bool fullscreen = false;  // the desktop's full screen (a window of the desktop's size)
  float headlessDeltaTime = 1.0f / 60.0f;  // the simulated clock's frame time
};

class AppHost {
 public:
  // Installs input, screen and the render pipeline into the engine and opens the window (or, when
  // headless or when no window can be opened, the null backends, with a log line saying why).
  static std::unique_ptr<AppHost> Create(Engine& engine, const AppHostOptions& options = {});
  virtual ~AppHost();
  AppHost(const AppHost&) = delete;
  AppHost& operator=(const AppHost&) = delete;

  // Pumps window events, runs one engine frame and presents it. False once the window was closed
  // or the engine asked to quit.
  virtual bool RunFrame() = 0;
  virtual bool headless() const = 0;

  // Full screen at the desktop's size, or back to the window it came from. Headless only keeps the
  // flag. False when the window system refused (the log says why).
  virtual bool SetFullscreen(bool on) = 0;
  virtual bool fullscreen() const = 0;

  // The window's drawable size in pixels (the simulated size when headless).
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  // The resolution frames are drawn at (dynamic resolution); the frame is scaled to the window.
  int renderWidth() const;
  int renderHeight() const;
  void SetRenderResolution(int width, int height);

  // Reads the last drawn frame into `into` (resized to the drawing resolution). False when no
  // frame has been drawn yet.
  bool ReadScreen(Texture2D& into);
  // Saves the last drawn frame as PNG or JPEG (by extension).
  bool SaveScreenshot(const std::string& path);

  // Hands a window an overlay drawn over every frame; false (and the overlay dropped) when headless
  // or when it cannot open.
  virtual bool SetOverlay(std::unique_ptr<WindowOverlay> overlay);
  // Keeps the next frame as the window shows it, overlay included, for SaveWindowShot. Headless
  // hosts have no window: their next frame is not kept.
  virtual void KeepNextWindowFrame() {}
  // Saves the frame kept by KeepNextWindowFrame as PNG or JPEG; false when none was kept.
  bool SaveWindowShot(const std::string& path);

  Engine& engine() const { return engine_; }
  InputState& input() const { return *input_; }
  RenderPipeline& renderer() const { return *pipeline_; }
  Screen& screen() const { return *screen_; }

 protected:
  explicit AppHost(Engine& engine) : engine_(engine) {}
  Engine& engine_;
  InputState* input_ = nullptr;
  RenderPipeline* pipeline_ = nullptr;
  Screen* screen_ = nullptr;
  std::shared_ptr<Texture2D> windowShot_;  // the kept window frame, once one was kept
};

}  // namespace engine
