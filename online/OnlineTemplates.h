// The objects the match makes for online play, as templates under their names: the online mode
// managers the bootstrap creates for a room's mode ("RaceManagerOnline", "FreemodeManagerOnline",
// "DerbyManagerOnline"), the race's room object ("RaceHelper") and the free ride's coin
// ("CoinOnline"). Online play stands on the match, so the match reaches these by name instead
// of by class.
//
// It also hooks the service's template pool: every catalogue car registered there is the car
// with its network view, its health and its NetworkCarSync. Offline and in the garage the same
// car comes from the catalogue's own template, which has none of them, so it stays local.
#pragma once

#include "platform/engine.h"

void RegisterOnlineTemplates(dm::Engine& engine);
// A car template as the network makes it: the car plus its network view, its health (when the
// car has none) and its NetworkCarSync.
dm::TemplateRef NetworkCarTemplate(const dm::TemplateRef& car);
