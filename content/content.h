// Registers the game's authored scenes and templates with the engine, each under its name or
// resource path. Data files (catalogues, texts) are read from this folder by the loader.
#pragma once

namespace dm {
class Engine;
}

void RegisterContent(dm::Engine& engine);
