#include "frontend/hud/Chat.h"

#include <algorithm>
#include <vector>

#include "frontend/hud/ChatLine.h"
#include "platform/network/wire.h"
#include "state/SessionData.h"

using namespace dm;

namespace {
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

void Chat::OnCreate() {
  RegisterRpc("RPCChat", &Chat::RPCChat);
  if (!SessionData::Instance()->MultiplayerMode) {
    gameObject()->SetActive(false);
    return;
  }
  // The service takes chat lines only on a view the scene itself numbers, the same on every
  // client: an id made up here would have every line refused and counted against the player.
  NetworkView* v = view();
  if (v && v->viewId == 0)
    Log::Error("chat: its view has no id from the scene, so it sends nothing");
}

bool Chat::TakeLine(double now) {
  if (!timed_) {
    timed_ = true;
    last_ = now;
  }
  tokens_ = std::min(kBurstLines, tokens_ + std::max(0.0, now - last_) * kLinesPerSecond);
  last_ = now;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

bool Chat::DoChat(ui::InputField* input) {
  if (!input || input->value().empty()) return false;
  NetworkView* v = view();
  if (!v || v->viewId == 0 || !Network::InRoom()) return false;
  const std::string text = input->value();
  if (CodePoints(text) > net::kChatInputMaxChars || !net::wire::IsUtf8(text)) {
    Log::Warning("chat: a line longer than " + std::to_string(net::kChatInputMaxChars) +
                 " letters or not UTF-8 is not sent");
    return false;
  }
  if (!TakeLine(Network::Time())) return false;
  return v->RPC("RPCChat", net::RpcTarget::AllBuffered, {Network::NickName(), text});
}

void Chat::RPCChat(std::string nickname, std::string text) {
  ui::Table* table = chatLinesContent.get();
  if (!table || !chatLinePrefab) return;
  Transform* content = &table->gameObject()->transform();
  GameObject* go = Instantiate(*chatLinePrefab, content);
  // Both come from another player: shown as typed, never as markup.
  if (auto* line = go->GetComponent<ChatLine>())
    line->Line("[b]" + ui::EscapeMarkup(nickname) + "[/b]: " + ui::EscapeMarkup(text));
  // A line destroyed earlier in this frame is still a child until the frame ends: only the
  // lines still shown count.
  std::vector<GameObject*> lines;
  for (Transform* t : content->children())
    if (t->gameObject()->activeSelf()) lines.push_back(t->gameObject());
  if (static_cast<int>(lines.size()) > kMaxLines) {
    lines.front()->SetActive(false);
    Destroy(lines.front());
  }
  table->SetEnabled(true);
  table->Reposition();
}
