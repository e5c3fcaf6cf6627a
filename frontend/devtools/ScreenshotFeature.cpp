#include "frontend/devtools/ScreenshotFeature.h"

#include <filesystem>

#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

void ScreenshotFeature::OnCreate() {
  // One tool a run: a second copy (a scene that carries one too) would toggle and shoot twice.
  for (auto* other : dm::Engine::Get().FindObjectsOfType<ScreenshotFeature>(true))
    if (other != this && !other->IsDestroying()) {
      dm::Destroy(gameObject());
      return;
    }
  dm::MakePersistent(gameObject());
}

std::string ScreenshotFeature::ScreenshotPath() {
  // Real time since start: game time stands still while Q holds it, and every shot taken
  // then would land on the same name.
  std::string t = dm::ui::format::Number(dm::Time::realtimeSinceStartup());
  return dm::Application::persistentDataPath() + "/../Screenshots/screen_" + t + ".png";
}

std::string ScreenshotFeature::TakeScreenshot() {
  std::string path = ScreenshotPath();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  dm::Image img =
      dm::Graphics::RenderCamera(dm::Camera::main(), dm::Screen::width(), dm::Screen::height());
  std::string why;
  if (!dm::Png::Write(path, img, &why)) {
    dm::Log::Error("screenshot: " + why);
    return {};
  }
  dm::Log::Info(path + " saved!");
  return path;
}

void ScreenshotFeature::OnUpdate() {
  if (dm::Input::GetKeyDown(PauseButton))
    dm::Time::SetTimeScale(dm::Time::timeScale() == 0 ? 1.0f : 0.0f);
  if (dm::Input::GetKeyDown(ScreenshotButton)) TakeScreenshot();
  if (dm::Input::GetKeyDown(DisableVehicleCamera))
    if (dm::Camera* cam = dm::Camera::main())
      if (auto* kit = cam->GetComponentInParent<dm::VehicleCamera>())
        kit->SetEnabled(!kit->enabled());
}
