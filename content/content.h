// Registers the game's authored scenes and templates with the engine, each under its name or
// resource path: screens and templates assembled in code, maps ("Maps/*.json") and cars
// ("ReadyCars/*.json") from the content root's data files. Catalogues and texts are read from
// there by the loader. A catalogue path that nothing registers is told, one line each.
#pragma once

namespace dm {
class Engine;
}

void RegisterContent(dm::Engine& engine);
