// The analytics kit. Events are buffered and written by Flush as JSON lines to
// "analytics.file" (default: persistentDataPath()/analytics.jsonl), one object per event:
//   {"event": "LevelUp", "payload": {"3": ""}, "n": 12}
// The application key ("analytics.key") is configured but never logged or written.
#pragma once

#include <string>
#include <vector>

namespace dm {
namespace Analytics {
void Configure(const std::string& appKey, bool firstActivationCountsAsUpdate);
bool IsConfigured();
bool FirstActivationCountsAsUpdate();
void Activate();
bool IsActivated();
// Reports an event with its JSON text (or an empty text); a text that is not JSON is kept as
// a string payload.
void ReportEvent(const std::string& name, const std::string& jsonText);
// Writes every buffered event to the events file.
void Flush();
std::string EventsFilePath();
// Every event reported in this process, flushed or not (name, JSON text).
struct Reported {
  std::string name;
  std::string json;
};
const std::vector<Reported>& ReportedEvents();
void Reset();
}  // namespace Analytics
}  // namespace dm
