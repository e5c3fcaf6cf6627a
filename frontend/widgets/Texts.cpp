/*
 * Returns the localised text, catching only a ContentError; other exceptions pass on to the
 * caller.
 */
#include "frontend/widgets/Texts.h"

#include "platform/engine.h"
#include "platform/localization.h"

std::string Texts::Get(const std::string& wordId) {
  try {
    return dm::Localization::Get(wordId);
  } catch (const dm::ContentError& e) {
    dm::Log::Alert(e.what());
    return wordId;
  }
}
