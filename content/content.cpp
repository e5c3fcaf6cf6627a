#include "content/content.h"

#include "content/catalogue_check.h"
#include "content/garage_content.h"
#include "content/hud_content.h"
#include "content/menu_content.h"
#include "content/physics_content.h"
#include "content/race_content.h"
#include "content/scoring_content.h"
#include "content/state_content.h"
#include "online/OnlineTemplates.h"
#include "platform/engine.h"

void RegisterUiContent(dm::Engine& engine);  // content/ui_content.cpp

void RegisterContent(dm::Engine& engine) {
  RegisterStateContent(engine);
  content::RegisterPhysicsContent(engine);
  RegisterUiContent(engine);
  content::RegisterGarageContent(engine);
  RegisterMenuContent(engine);
  RegisterHudContent(engine);
  content::RegisterRaceContent(engine);
  content::RegisterScoringContent(engine);
  RegisterOnlineTemplates(engine);
  // Last: what the catalogues name and no area above registered is told, not stood in for.
  content::ReportUnregisteredCataloguePaths(engine);
}
