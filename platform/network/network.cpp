// The network kit on the engine: one client per engine run, polled from a frame hook; views,
// network objects, remote calls by name and state streams.
#include "platform/network.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace dm {

// The kit's hold on a view's private fields.
struct NetworkKitAccess {
  // Setting instantiated_ changes how the view is treated from then on: OnCreate no longer
  // registers it by itself, and OwnerActor asks the client for the owner instead of reading it
  // from the id's range.
  static void Bind(NetworkView& v, int id, const std::string& prefab) {
    v.viewId = id;
    v.instantiated_ = true;
    v.prefab_ = prefab;
  }
  static bool& Registered(NetworkView& v) { return v.registered_; }
};

namespace {

// The one state behind the free functions of Network and the methods of NetworkView. It stands
// between two sides: the engine calls OnFrame, which polls the client, and the client calls the
// listener methods below, which change the tables and pass the news to every enabled
// NetworkCallbacks in the scene. Because delivery happens inside Poll, these overrides run on the
// thread of the frame hook.
struct Kit final : FrameHook, net::Listener {
  std::unique_ptr<net::Client> client;
  Engine* engine = nullptr;
  // Every registered view by id, scene views and instantiated ones alike. The references are weak
  // in effect: each use checks for null, since the engine may have destroyed the view meanwhile.
  std::unordered_map<int, Ref<NetworkView>> views;
  std::map<int, Ref<GameObject>> objects;  // first view id -> the object's root
  // Scene view ids destroyed in this room. They are kept even when no such view is here, because a
  // scene loaded later creates the view again and NetworkView::OnCreate must then remove it.
  std::set<int> destroyedSceneViews;
  std::map<std::string, TemplateRef> pool;
  // Depth of running InstantiateHere calls. It is a count and not a flag so that an object made
  // while another is being made does not end the outer one's state early.
  int instantiating = 0;
  bool waitingScene = false;
  std::string scene;
  // The frame from which held messages may flow again, or -1 while the awaited scene has not
  // finished loading.
  int64_t releaseFrame = -1;
  double streamClock = 0;
  // The last values sent per view, compared only for views set to UnreliableOnChange.
  std::unordered_map<int, std::vector<net::Value>> lastSent;

  // Puts every field back to its starting value, as the Kit itself is a static that outlives an
  // engine run. With engine null and client gone, the next Attach hooks into the new engine and
  // makes a new client; templates have to be registered again.
  void Clear() {
    if (client) client->RemoveListener(this);
    client.reset();
    engine = nullptr;
    views.clear();
    objects.clear();
    destroyedSceneViews.clear();
    pool.clear();
    instantiating = 0;
    waitingScene = false;
    scene.clear();
    releaseFrame = -1;
    streamClock = 0;
    lastSent.clear();
  }

  void OnFrame(double, double unscaledDt) override;
  void OnEngineShutdown() override { Clear(); }

  template <class F>
  void ForEachCallbacks(F f) {
    if (!Engine::Exists()) return;
    // The callbacks are collected as Refs before the first one runs, because a callback may
    // destroy or disable components further down the list. Each is looked at again just before its
    // turn, and those gone or disabled by then are skipped.
    std::vector<Ref<NetworkCallbacks>> list;
    for (NetworkCallbacks* c : Engine::Get().FindObjectsOfType<NetworkCallbacks>())
      list.emplace_back(c);
    for (auto& r : list)
      if (NetworkCallbacks* c = r.get(); c && c->isActiveAndEnabled()) f(*c);
  }

  void OnConnectedToMaster() override {
    ForEachCallbacks([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
  }
  void OnDisconnected(net::DisconnectCause cause) override {
    // The kit's tables are emptied before the callbacks run, so a callback that looks up views or
    // makes new objects does not meet those of the lost room. OnLeftRoom keeps the same order.
    DestroyNetworkObjects();
    if (cause != net::DisconnectCause::ClientDisconnect)
      Log::Warning(std::string("network: ") + net::DisconnectCauseName(cause));
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnDisconnected(cause); });
  }
  void OnJoinedLobby() override {
    ForEachCallbacks([](NetworkCallbacks& c) { c.OnJoinedLobby(); });
  }
  void OnLeftLobby() override {
    ForEachCallbacks([](NetworkCallbacks& c) { c.OnLeftLobby(); });
  }
  void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) override {
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnRoomListUpdate(rooms); });
  }
  void OnFriendListUpdate(const std::vector<net::FriendInfo>& f) override {
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnFriendListUpdate(f); });
  }
  void OnCreatedRoom() override {
    ForEachCallbacks([](NetworkCallbacks& c) { c.OnCreatedRoom(); });
  }
  void OnJoinedRoom() override {
    // The ids belong to one room; left over from an earlier room, they would remove scene views
    // that still exist in this one.
    destroyedSceneViews.clear();
    ForEachCallbacks([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
  }
  void OnJoinRoomFailed(net::JoinError e, const std::string& why) override {
    Log::Warning("network: joining a room failed: " + why);
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnJoinRoomFailed(e, why); });
  }
  void OnLeftRoom() override {
    DestroyNetworkObjects();
    ForEachCallbacks([](NetworkCallbacks& c) { c.OnLeftRoom(); });
  }
  void OnPlayerEnteredRoom(const net::Player& p) override {
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnPlayerEnteredRoom(p); });
  }
  void OnPlayerLeftRoom(const net::Player& p) override {
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnPlayerLeftRoom(p); });
  }
  void OnMasterClientSwitched(const net::Player& p) override {
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnMasterClientSwitched(p); });
  }
  void OnPlayerPropertiesUpdate(const net::Player& p, const net::Properties& ch) override {
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnPlayerPropertiesUpdate(p, ch); });
  }
  void OnRoomPropertiesUpdate(const net::Properties& ch) override {
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnRoomPropertiesUpdate(ch); });
  }
  void OnRefused(const net::Refusal& r) override {
    Log::Warning("network: the room service refused a message: " + r.message);
    ForEachCallbacks([&](NetworkCallbacks& c) { c.OnRefused(r); });
  }

  void OnInstantiate(const net::ObjectInfo& info) override { Spawn(info); }
  void OnDestroyObject(int viewId) override { DestroyLocal(viewId); }
  void OnSceneViewsDestroyed(const std::vector<int>& ids) override {
    for (int id : ids) {
      destroyedSceneViews.insert(id);
      DestroyLocal(id);
    }
  }
  void OnRpc(const net::RpcCall& call) override;
  void OnStream(const net::StreamPacket& p) override;

  TemplateRef FindTemplate(const std::string& name);
  GameObject* Spawn(const net::ObjectInfo& info);
  GameObject* InstantiateHere(const std::string& prefab, Vec3 pos, Quat rot);
  void BindViews(GameObject* go, int first, int count, const std::string& prefab);
  void Register(NetworkView* v);
  void DestroyLocal(int viewId);
  void DestroyNetworkObjects();
  void SendStreams();
  MessageInfo InfoOf(int actor, double time, NetworkView* v);
  void OnSceneLoaded(const std::string& name);
};

Kit& K() {
  static Kit k;
  return k;
}

const EngineReset kReset([] { K().Clear(); });

// Returns the Kit ready for use: k.client is never null afterwards. The engine is hooked once per
// engine, told apart by its address, and the client is made on first use, so any Network function
// may be the first one called.
Kit& Attach() {
  Kit& k = K();
  if (Engine::Exists() && k.engine != &Engine::Get()) {
    k.engine = &Engine::Get();
    k.engine->AddFrameHook(&k);
    k.engine->sceneLoaded.Add([](const std::string& name) { K().OnSceneLoaded(name); });
  }
  if (!k.client) {
    net::ClientConfig cfg;
    // A floor of 100 ms keeps a zero or negative setting from giving up on the service at once.
    cfg.timeoutMs = std::max(100, Settings::GetInt("net.timeout_ms", 5000));
    k.client = std::make_unique<net::Client>(cfg);
    k.client->AddListener(&k);
  }
  return k;
}

void Kit::OnFrame(double, double unscaledDt) {
  if (!client) return;
  // The hold ends before Poll, so the messages that waited are delivered in this same frame.
  if (waitingScene && releaseFrame >= 0 && engine && engine->frameCount() >= releaseFrame) {
    waitingScene = false;
    releaseFrame = -1;
    client->Hold(false);
  }
  client->Poll();
  // The client is tested again because a callback run by Poll may shut the engine down, and Clear
  // then resets it. Outside a room the clock restarts, so the first stream comes a full period
  // after joining.
  if (!client || !client->InRoom()) {
    streamClock = 0;
    return;
  }
  const float rate = std::clamp(Settings::GetFloat("net.stream_rate", 20), 1.0f, 60.0f);
  const double period = 1.0 / rate;
  streamClock += unscaledDt;
  if (!SpanElapsed(streamClock, period)) return;
  // The remainder is carried over to keep the average rate. At 20 per second the period is 0.05 s:
  // a clock of 0.06 sends and keeps 0.01, while a clock of 0.20 sends once, leaves 0.15, and is
  // set to 0.
  streamClock -= period;
  if (streamClock > period) streamClock = 0;  // a long frame sends once, not in a burst
  SendStreams();
}

void Kit::OnSceneLoaded(const std::string& name) {
  // Other scenes' names are ignored. When the awaited one loads in frame 100, the hold lasts until
  // OnFrame sees frame 101, which gives the new scene's views a chance to register before calls
  // for them arrive.
  if (waitingScene && name == scene && engine) releaseFrame = engine->frameCount() + 1;
}

MessageInfo Kit::InfoOf(int actor, double time, NetworkView* v) {
  MessageInfo info;
  info.timestamp = time;
  info.view = v;
  // The number is set first and stays as the only known part of the sender when that player is no
  // longer in the room's list.
  info.sender.actor = actor;
  if (client && client->CurrentRoom())
    if (const net::Player* p = client->CurrentRoom()->Find(actor)) info.sender = *p;
  return info;
}

TemplateRef Kit::FindTemplate(const std::string& name) {
  // A registered template wins over one of the same name that the engine can load.
  auto it = pool.find(name);
  if (it != pool.end()) return it->second;
  if (engine && engine->HasTemplate(name)) return engine->LoadTemplate(name);
  Log::Error("network: no template '" + name + "' to instantiate");
  return nullptr;
}

GameObject* Kit::InstantiateHere(const std::string& prefab, Vec3 pos, Quat rot) {
  TemplateRef t = FindTemplate(prefab);
  if (!t || !engine) return nullptr;
  // Views made inside take their ids from the object once it stands.
  ++instantiating;
  GameObject* go = engine->Instantiate(*t, pos, rot);
  --instantiating;
  return go;
}

// Gives the object's views consecutive ids in the order the engine lists them: with first 200001
// and three views, 200001 to 200003. Each client does this for itself, so the template must have
// the same views in the same order everywhere, or calls and streams reach the wrong view. When the
// counts differ, the smaller one is bound and the remaining views stay without an id.
void Kit::BindViews(GameObject* go, int first, int count, const std::string& prefab) {
  auto vs = go->GetComponentsInChildren<NetworkView>(true);
  if (static_cast<int>(vs.size()) != count)
    Log::Error("network: template '" + prefab + "' has " + std::to_string(vs.size()) +
               " views here, the network object " + std::to_string(count));
  for (int i = 0; i < static_cast<int>(vs.size()) && i < count; ++i) {
    NetworkKitAccess::Bind(*vs[i], first + i, prefab);
    Register(vs[i]);
  }
}

void Kit::Register(NetworkView* v) {
  auto it = views.find(v->viewId);
  // A living view keeps its id against a newcomer, whose registered_ stays as it was. An entry
  // whose view is already gone is simply replaced.
  if (it != views.end() && it->second && it->second.get() != v) {
    Log::Error("network: two views with id " + std::to_string(v->viewId));
    return;
  }
  views[v->viewId] = Ref<NetworkView>(v);
  NetworkKitAccess::Registered(*v) = true;
}

GameObject* Kit::Spawn(const net::ObjectInfo& info) {
  Vec3 pos(info.pos[0], info.pos[1], info.pos[2]);
  // The message carries x, y, z, w, while Quat's constructor takes w first.
  Quat rot(info.rot[3], info.rot[0], info.rot[1], info.rot[2]);
  GameObject* go = InstantiateHere(info.prefab, pos, rot);
  if (!go) return nullptr;
  BindViews(go, info.firstViewId, info.viewCount, info.prefab);
  objects[info.firstViewId] = Ref<GameObject>(go);
  return go;
}

// An object is found only by its first view id; any other id is taken for a single view, as scene
// views are. An id that is in neither table does nothing, so a destruction announced again after
// Network::Destroy has already done it is harmless.
void Kit::DestroyLocal(int viewId) {
  auto it = objects.find(viewId);
  if (it != objects.end()) {
    // The reference is copied out first, since erasing the entry ends the one it holds.
    Ref<GameObject> go = it->second;
    objects.erase(it);
    if (go) {
      for (NetworkView* v : go->GetComponentsInChildren<NetworkView>(true)) {
        auto vit = views.find(v->viewId);
        // The entry is erased only if it is this very view, because after a clash of ids it may
        // belong to another one.
        if (vit != views.end() && vit->second.get() == v) views.erase(vit);
        lastSent.erase(v->viewId);
      }
      Engine::Get().Destroy(go.get());
    }
    return;
  }
  auto vit = views.find(viewId);
  if (vit == views.end()) return;
  Ref<NetworkView> v = vit->second;
  views.erase(vit);
  if (v) Engine::Get().Destroy(v->gameObject());
}

void Kit::DestroyNetworkObjects() {
  // The loop works on a map of its own, so objects can change while engine code runs. Scene views
  // are not touched: they stay registered for as long as their scene lives.
  auto all = std::move(objects);
  objects.clear();
  for (auto& [id, go] : all) {
    if (!go) continue;
    for (NetworkView* v : go->GetComponentsInChildren<NetworkView>(true)) {
      auto vit = views.find(v->viewId);
      if (vit != views.end() && vit->second.get() == v) views.erase(vit);
    }
    if (Engine::Exists()) Engine::Get().Destroy(go.get());
  }
  lastSent.clear();
  destroyedSceneViews.clear();
}

void Kit::OnRpc(const net::RpcCall& call) {
  auto it = views.find(call.viewId);
  NetworkView* v = it == views.end() ? nullptr : it->second.get();
  if (!v) {
    Log::Info("network: call '" + call.name + "' for view " + std::to_string(call.viewId) +
              ", which is not here");
    return;
  }
  MessageInfo info = InfoOf(call.sender, call.serverTime, v);
  bool handled = false;
  Ref<GameObject> go(v->gameObject());
  // Only components on the view's own game object are asked, not those on its children. More than
  // one may take the same call, and the object is checked before each because a called method may
  // have destroyed it.
  for (NetworkCallbacks* c : go->GetComponents<NetworkCallbacks>()) {
    if (!go) break;
    if (c->HasRpc(call.name) && c->InvokeRpc(call.name, call.args, info)) handled = true;
  }
  if (!handled)
    Log::Warning("network: no method '" + call.name + "' on '" + (go ? go->name : "?") +
                 "' takes these arguments");
}

void Kit::OnStream(const net::StreamPacket& p) {
  auto it = views.find(p.viewId);
  NetworkView* v = it == views.end() ? nullptr : it->second.get();
  // A packet for a view this client controls is dropped, so one still under way when control
  // passes here cannot overwrite the local state.
  if (!v || v->IsMine()) return;
  StateStream s(p.values);
  MessageInfo info = InfoOf(p.sender, p.serverTime, v);
  Ref<NetworkView> guard(v);
  // The observers read from one shared stream, each going on where the one before stopped. Their
  // order and the number of values each takes must therefore match the sender's. The list is
  // copied because an observer may change it, and the guard ends the loop when the view is
  // destroyed.
  for (auto& c : std::vector<Ref<Component>>(v->observed)) {
    if (!guard) return;
    if (auto* o = dynamic_cast<StreamObserver*>(c.get())) o->OnSerializeState(s, info);
  }
}

void Kit::SendStreams() {
  // Views are collected before any observer runs, since OnSerializeState is free to create or
  // destroy views and would otherwise disturb the walk over the map.
  std::vector<Ref<NetworkView>> mine;
  for (auto& [id, v] : views)
    if (NetworkView* p = v.get(); p && p->synchronization != ViewSync::Off &&
                                  p->isActiveAndEnabled() && !p->observed.empty() && p->IsMine())
      mine.push_back(v);
  for (auto& ref : mine) {
    NetworkView* v = ref.get();
    if (!v || !client) continue;
    StateStream s(true);
    MessageInfo info = InfoOf(client->LocalActor(), client->ServerTime(), v);
    for (auto& c : std::vector<Ref<Component>>(v->observed))
      if (auto* o = dynamic_cast<StreamObserver*>(c.get())) o->OnSerializeState(s, info);
    // An observer may have destroyed the view, and one that wrote nothing has nothing to send.
    if (!ref || s.Count() == 0) continue;
    if (v->synchronization == ViewSync::UnreliableOnChange) {
      auto last = lastSent.find(v->viewId);
      if (last != lastSent.end() && last->second == s.values()) continue;
    }
    if (!client->SendStream(v->viewId, s.values())) {
      Log::Warning("network: view " + std::to_string(v->viewId) +
                   " wrote a stream the service would refuse (a value not finite, or too many)");
      continue;
    }
    // Recorded only after the client took the stream, so that the comparison above is always with
    // values that were really sent.
    lastSent[v->viewId] = s.values();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// StateStream

void StateStream::SendNext(Vec3 v) {
  values_.emplace_back(v.x);
  values_.emplace_back(v.y);
  values_.emplace_back(v.z);
}
void StateStream::SendNext(Quat q) {
  values_.emplace_back(q.x);
  values_.emplace_back(q.y);
  values_.emplace_back(q.z);
  values_.emplace_back(q.w);
}
// A value of another type is not converted: it gives 0, sets overrun_ and still uses up its place,
// which keeps later reads aligned. Reading three floats from 1.5f, the int 7 and 2.0f gives 1.5, 0
// and 2. Reading past the end gives 0 in the same way. ReceiveInt and ReceiveBool follow the same
// rule.
float StateStream::ReceiveFloat() {
  if (next_ < values_.size())
    if (auto* f = std::get_if<float>(&values_[next_])) {
      ++next_;
      return *f;
    }
  overrun_ = true;
  ++next_;
  return 0;
}
int32_t StateStream::ReceiveInt() {
  if (next_ < values_.size())
    if (auto* i = std::get_if<int32_t>(&values_[next_])) {
      ++next_;
      return *i;
    }
  overrun_ = true;
  ++next_;
  return 0;
}
bool StateStream::ReceiveBool() {
  if (next_ < values_.size())
    if (auto* b = std::get_if<bool>(&values_[next_])) {
      ++next_;
      return *b;
    }
  overrun_ = true;
  ++next_;
  return false;
}
Vec3 StateStream::ReceiveVec3() {
  // Each variable is initialised in turn, which fixes the order of the reads. As arguments of the
  // constructor the three calls could run in any order.
  float x = ReceiveFloat(), y = ReceiveFloat(), z = ReceiveFloat();
  return Vec3(x, y, z);
}
Quat StateStream::ReceiveQuat() {
  // Read in the order SendNext writes them, x, y, z, w, and then passed with w first.
  float x = ReceiveFloat(), y = ReceiveFloat(), z = ReceiveFloat(), w = ReceiveFloat();
  return Quat(w, x, y, z);
}

// ---------------------------------------------------------------------------------------------
// NetworkCallbacks and NetworkView

bool NetworkCallbacks::InvokeRpc(const std::string& name, const net::Args& args,
                                 const MessageInfo& info) {
  // False covers two cases: no method of that name, or one whose handler turned the arguments
  // down.
  auto it = rpcs_.find(name);
  if (it == rpcs_.end()) return false;
  return it->second(args, info);
}

NetworkView* NetworkCallbacks::view() const {
  return GetComponentInParent<NetworkView>();
}

void NetworkView::AddObserved(Component* c) {
  // A component listed twice would write its values twice and shift what the others read. The
  // order of adding is the order in the stream.
  if (c && !IsObserved(c)) observed.emplace_back(c);
}

bool NetworkView::IsObserved(const Component* c) const {
  for (auto& r : observed)
    if (r.get() == c) return true;
  return false;
}

void NetworkView::OnCreate() {
  Kit& k = K();
  // A view of an object being instantiated takes its id when the object stands.
  if (k.instantiating > 0 || instantiated_ || viewId == 0) return;
  // Registering comes first so that both ways out are alike: a scene view already destroyed in
  // this room is in the table when it is destroyed again, and OnDestroy takes it out.
  k.Register(this);
  if (k.destroyedSceneViews.count(viewId)) Engine::Get().Destroy(gameObject());
}

void NetworkView::OnDestroy() {
  if (!registered_) return;
  Kit& k = K();
  auto it = k.views.find(viewId);
  // Another view may have taken over the id since, and its entry has to stay.
  if (it != k.views.end() && (!it->second || it->second.get() == this)) k.views.erase(it);
}

// For a view not instantiated over the network the id alone decides: 1 to 99999 belongs to the
// room, and anything else, such as 0 for a view without an id, gives -1.
int NetworkView::OwnerActor() const {
  if (!instantiated_) return net::Client::IsSceneViewId(viewId) ? net::kRoomActor : -1;
  Kit& k = K();
  if (!k.client) return -1;
  return k.client->ViewOwner(viewId);
}

int NetworkView::ControllerActor() const {
  // A player's number or -1 is passed on as it is. A room view is resolved to the current master
  // at each call, so control moves with the master and nothing in the view has to be updated.
  int owner = OwnerActor();
  if (owner != net::kRoomActor) return owner;
  Kit& k = K();
  const net::Room* room = k.client ? k.client->CurrentRoom() : nullptr;
  return room ? room->master : -1;
}

bool NetworkView::IsRoomView() const {
  return OwnerActor() == net::kRoomActor;
}

const net::Player* NetworkView::Owner() const {
  return Network::FindPlayer(OwnerActor());
}

const net::Player* NetworkView::Controller() const {
  return Network::FindPlayer(ControllerActor());
}

bool NetworkView::IsMine() const {
  Kit& k = K();
  if (!k.client || !k.client->InRoom()) return false;
  return ControllerActor() == k.client->LocalActor();
}

bool NetworkView::RPC(const std::string& name, net::RpcTarget target, const net::Args& args) {
  Kit& k = Attach();
  if (!k.client->InRoom() || viewId == 0) {
    Log::Error("network: call '" + name + "' on a view outside a room");
    return false;
  }
  // This overload has no player to name and would send actor 0; the overload taking a Player is
  // the one for that target.
  if (target == net::RpcTarget::Player) {
    Log::Error("network: call '" + name + "' to one player names the player");
    return false;
  }
  if (target == net::RpcTarget::AllBuffered) {
    // For this target the caller's own methods run here, before the call is sent and without
    // waiting for the service. With other targets this method runs nothing locally.
    MessageInfo info = k.InfoOf(k.client->LocalActor(), k.client->ServerTime(), this);
    Ref<GameObject> go(gameObject());
    for (NetworkCallbacks* c : go->GetComponents<NetworkCallbacks>())
      if (go && c->HasRpc(name)) c->InvokeRpc(name, args, info);
  }
  if (!k.client->SendRpc(viewId, name, target, 0, args)) {
    Log::Error("network: call '" + name + "' is too large to send");
    return false;
  }
  return true;
}

bool NetworkView::RPC(const std::string& name, const net::Player& player, const net::Args& args) {
  Kit& k = Attach();
  if (!k.client->InRoom() || viewId == 0) {
    Log::Error("network: call '" + name + "' on a view outside a room");
    return false;
  }
  if (!k.client->SendRpc(viewId, name, net::RpcTarget::Player, player.actor, args)) {
    Log::Error("network: call '" + name + "' is too large to send");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Network

namespace Network {

bool ConnectUsingSettings() {
  const std::string text = Settings::GetString("net.server", "127.0.0.1:5055");
  std::string host;
  uint16_t port = 0;
  if (!net::Client::ParseAddress(text, &host, &port)) {
    Log::Alert("setting 'net.server' is not HOST:PORT: '" + text + "'");
    return false;
  }
  return Connect(host, port);
}

bool Connect(const std::string& host, uint16_t port) {
  Kit& k = Attach();
  // The client may have been made long before by any other Network call, so the setting is read
  // again for this connection. A true result only means that connecting has begun.
  k.client->config().timeoutMs = std::max(100, Settings::GetInt("net.timeout_ms", 5000));
  if (!k.client->Connect(host, port)) {
    Log::Alert("the room service address '" + host + ":" + std::to_string(port) +
               "' cannot be used");
    return false;
  }
  return true;
}

void Disconnect() {
  Kit& k = Attach();
  k.client->Disconnect();
}

bool IsConnected() {
  return Attach().client->IsConnected();
}
bool IsConnectedAndReady() {
  return Attach().client->IsConnectedAndReady();
}
void SetNickName(const std::string& nickname) {
  Attach().client->SetNickname(nickname);
}
const std::string& NickName() {
  return Attach().client->nickname();
}
void SetUserId(const std::string& userId) {
  Attach().client->SetUserId(userId);
}
const std::string& UserId() {
  return Attach().client->userId();
}

bool JoinLobby() {
  return Attach().client->JoinLobby();
}
bool LeaveLobby() {
  return Attach().client->LeaveLobby();
}
bool InLobby() {
  return Attach().client->InLobby();
}
const std::map<std::string, net::RoomInfo>& RoomList() {
  return Attach().client->RoomList();
}
int CountOfPlayers() {
  return Attach().client->PlayersOnService();
}
bool FindFriends(const std::vector<std::string>& userIds) {
  return Attach().client->FindFriends(userIds);
}

bool JoinOrCreateRoom(const std::string& name, const net::RoomOptions& options) {
  return Attach().client->JoinOrCreateRoom(name, options);
}
bool JoinRoom(const std::string& name) {
  return Attach().client->JoinRoom(name);
}
bool LeaveRoom(bool) {
  return Attach().client->LeaveRoom();
}
bool InRoom() {
  return Attach().client->InRoom();
}
const net::Room* CurrentRoom() {
  return Attach().client->CurrentRoom();
}
const net::Player* LocalPlayer() {
  return Attach().client->LocalPlayer();
}
const net::Player* FindPlayer(int actor) {
  const net::Room* r = CurrentRoom();
  return r ? r->Find(actor) : nullptr;
}
// A copy, which the caller can keep while players come and go; it is empty outside a room.
std::vector<net::Player> PlayerList() {
  const net::Room* r = CurrentRoom();
  return r ? r->players : std::vector<net::Player>{};
}
bool IsMasterClient() {
  return Attach().client->IsMasterClient();
}
const net::Player* MasterClient() {
  return Attach().client->Master();
}
bool SetLocalPlayerProperties(const net::Properties& changed) {
  return Attach().client->SetLocalPlayerProperties(changed);
}
const net::Properties& LocalPlayerProperties() {
  return Attach().client->LocalProperties();
}
bool SetPlayerProperties(int actor, const net::Properties& changed) {
  return Attach().client->SetPlayerProperties(actor, changed);
}
void SetPlayerPropertyLocally(int actor, const std::string& key, const net::Value& value) {
  Attach().client->SetPlayerPropertyLocally(actor, key, value);
}
bool HideRoom() {
  return Attach().client->HideRoom();
}
bool CloseRoom() {
  return Attach().client->CloseRoom();
}

int GetPing() {
  return Attach().client->Ping();
}
double Time() {
  return Attach().client->ServerTime();
}

bool LoadLevel(const std::string& scene) {
  Kit& k = Attach();
  if (!k.engine || !k.engine->LoadScene(scene)) return false;
  // Messages wait while the scene loads, because calls and streams may be meant for views that do
  // not exist yet. OnSceneLoaded and then OnFrame end the hold, which relies on sceneLoaded firing
  // after these fields are set. Resetting releaseFrame keeps an earlier load from ending the wait
  // for this one.
  k.waitingScene = true;
  k.scene = scene;
  k.releaseFrame = -1;
  k.client->Hold(true);
  return true;
}

bool IsMessageQueueRunning() {
  return !Attach().client->held();
}

void RegisterTemplate(const std::string& name, TemplateRef t) {
  if (t) Attach().pool[name] = std::move(t);
}

bool HasTemplate(const std::string& name) {
  // Looks only at registered templates; one that the engine itself can load is usable by
  // Instantiate and still gives false here.
  return Attach().pool.count(name) > 0;
}

namespace {
GameObject* Make(const std::string& prefab, Vec3 pos, Quat rot, bool roomObject) {
  Kit& k = Attach();
  if (!k.client->InRoom()) {
    Log::Error("network: instantiating '" + prefab + "' outside a room");
    return nullptr;
  }
  if (roomObject && !k.client->IsMasterClient()) {
    Log::Error("network: only the master makes room objects ('" + prefab + "')");
    return nullptr;
  }
  // The object is made before it has ids because the number of its views, and so of the ids to
  // reserve, is known only once it stands. Each failure from here on destroys it again.
  GameObject* go = k.InstantiateHere(prefab, pos, rot);
  if (!go) return nullptr;
  auto vs = go->GetComponentsInChildren<NetworkView>(true);
  int first = vs.empty() ? 0 : k.client->AllocateViewIds(static_cast<int>(vs.size()));
  if (first == 0) {
    Log::Error(vs.empty() ? "network: template '" + prefab + "' has no network view"
                          : "network: this player has used up its view ids");
    Engine::Get().Destroy(go);
    return nullptr;
  }
  net::ObjectInfo info;
  info.firstViewId = first;
  info.viewCount = static_cast<int>(vs.size());
  info.prefab = prefab;
  // Only the owner differs for a room object; its ids still come from the range of the master that
  // makes it, so player 3 takes them from 300000 upwards either way.
  info.owner = roomObject ? net::kRoomActor : k.client->LocalActor();
  info.pos[0] = pos.x, info.pos[1] = pos.y, info.pos[2] = pos.z;
  info.rot[0] = rot.x, info.rot[1] = rot.y, info.rot[2] = rot.z, info.rot[3] = rot.w;
  // Sent before the views are bound, so an object that cannot be sent is destroyed without ever
  // having been in the kit's tables.
  if (!k.client->SendInstantiate(info)) {
    Log::Error("network: '" + prefab + "' cannot be sent");
    Engine::Get().Destroy(go);
    return nullptr;
  }
  k.BindViews(go, first, info.viewCount, prefab);
  k.objects[first] = Ref<GameObject>(go);
  return go;
}
}  // namespace

GameObject* Instantiate(const std::string& prefab, Vec3 position, Quat rotation) {
  return Make(prefab, position, rotation, false);
}

GameObject* InstantiateRoomObject(const std::string& prefab, Vec3 position, Quat rotation) {
  return Make(prefab, position, rotation, true);
}

bool Destroy(GameObject* go) {
  if (!go) return false;
  Kit& k = Attach();
  NetworkView* v = go->GetComponent<NetworkView>();
  if (!v) {
    Log::Error("network: destroying '" + go->name + "', which has no network view");
    return false;
  }
  if (!k.client->InRoom()) {
    Engine::Get().Destroy(go);
    return true;
  }
  if (v->IsInstantiated()) {
    const net::ObjectInfo* o = k.client->ObjectOfView(v->viewId);
    // The client no longer knows the object, so there is nobody to tell and it is removed only
    // here.
    if (!o) {
      Engine::Get().Destroy(go);
      return true;
    }
    bool allowed = o->owner == k.client->LocalActor() ||
                   (o->owner == net::kRoomActor && k.client->IsMasterClient());
    if (!allowed) {
      Log::Error("network: '" + go->name + "' is not this player's to destroy");
      return false;
    }
    // Copied because o points into the client's own table, from which SendDestroy removes the
    // object. Using the first id also means that a view further down, say 200003 of an object
    // starting at 200001, takes the whole object with it.
    int first = o->firstViewId;
    k.client->SendDestroy(first);
    k.DestroyLocal(first);
    return true;
  }
  if (!k.client->IsMasterClient()) {
    Log::Error("network: only the master destroys the scene's '" + go->name + "'");
    return false;
  }
  k.client->SendDestroy(v->viewId);
  // Remembered here as well, so that the view stays gone when the scene is loaded again in this
  // room.
  k.destroyedSceneViews.insert(v->viewId);
  k.DestroyLocal(v->viewId);
  return true;
}

bool RemoveBufferedCalls() {
  return Attach().client->RemoveOwnBufferedCalls();
}

std::vector<NetworkView*> Views() {
  std::vector<NetworkView*> out;
  for (auto& [id, v] : Attach().views)
    if (v) out.push_back(v.get());
  // The table is unordered; sorting by id gives the same order on every call.
  std::sort(out.begin(), out.end(),
            [](const NetworkView* a, const NetworkView* b) { return a->viewId < b->viewId; });
  return out;
}

NetworkView* GetView(int viewId) {
  auto& views = Attach().views;
  auto it = views.find(viewId);
  return it == views.end() ? nullptr : it->second.get();
}

// The listener is added to the present client only. Clear drops that client at engine shutdown, so
// a listener meant for the next run has to be added again.
void AddListener(net::Listener* l) {
  Attach().client->AddListener(l);
}
void RemoveListener(net::Listener* l) {
  Attach().client->RemoveListener(l);
}
// The reference holds until Clear resets the client, so it should be asked for anew and not kept
// across engine runs.
net::Client& client() {
  return *Attach().client;
}

}  // namespace Network
}  // namespace dm
