// The share sheet kit. On a desktop there is no sheet: a shared file is written into the
// player's pictures folder (the setting "share.folder", else XDG_PICTURES_DIR from the
// environment or ~/.config/user-dirs.dirs, else ~/Pictures), never over an earlier file
// ("Image.png", then "Image (2).png", ...), and the game says where in one line. Every share
// is recorded for tests.
#pragma once

#include <string>
#include <vector>

namespace dm::Share {

struct Shared {
  std::string fileName, path, subject, text;
};

// False (and one alert) when the folder can't be written or the name is not a plain file name.
bool ShareFile(const std::string& fileName, const std::string& bytes, const std::string& subject,
               const std::string& text, std::string* savedPath = nullptr);
// The folder shares go to.
std::string PicturesFolder();
const std::vector<Shared>& History();
void Reset();

}  // namespace dm::Share
