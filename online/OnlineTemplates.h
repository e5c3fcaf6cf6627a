// The objects the match makes for online play, as templates under their names: the online mode
// managers the bootstrap creates for a room's mode ("RaceManagerOnline", "FreemodeManagerOnline",
// "DerbyManagerOnline") and the race's room object ("RaceHelper"). Online play stands on the
// match, so the match reaches these by name instead of by class.
#pragma once

namespace dm {
class Engine;
}

void RegisterOnlineTemplates(dm::Engine& engine);
