// The room service under load, on loopback, bounded in clients and time.
//
// BM_Relay200Clients25Rooms: 200 clients in 25 rooms of 8, each streaming its car (the game's
// twenty values and a send time) at 20 Hz for a few seconds. Counters: delivered stream packets
// a second, end-to-end latency (p50, p99), the service's CPU time per delivered packet, the same
// for ENet's bare echo doing the same fan-out (each packet of a client sent on, untouched, to
// the other seven of its group of 8, same size, same rate, same number of clients), and
// `ratio` = the service's cost per delivered packet over the bare echo's.
//
// BM_RoomsHeldUnder50ms: rooms of 8 streaming at 20 Hz are added 25 at a time until the p99
// latency passes 50 ms or 200 rooms (1600 clients) stand. Counters: `rooms_held`, the most
// rooms that stayed under 50 ms; their p99; the share of one core the service used there.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/network/client.h"
#include "platform/network/enet_library.h"
#include "platform/network/wire.h"
#include "server/room_server.h"
#include "server/server_log.h"

namespace {

namespace net = dm::net;
namespace wire = dm::net::wire;

// Seconds on the steady clock, which all threads of the process share, so a send time stamped in
// one thread can be subtracted from a reading taken in another.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads the CPU clock of another thread, so the load threads' work is not counted. The thread must
// not have been joined yet. The value runs from the thread's start, so callers take the difference
// of two readings; a thread whose clock cannot be had reads as 0.
double ThreadCpu(std::thread& t) {
  clockid_t id;
  if (pthread_getcpuclockid(t.native_handle(), &id) != 0) return 0;
  timespec ts{};
  clock_gettime(id, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

const double kRate = 20;
// Both the room size and the echo's group size, so a packet fans out to seven others on either
// side.
const int kPerRoom = 8;

// The car's stream: five inputs, position, rotation, velocity, health, max health, ready,
// score; then the send time, so a receiver knows the packet's age.
std::vector<net::Value> CarValues(double sentAt) {
  std::vector<net::Value> v;
  for (int i = 0; i < 5; ++i) v.emplace_back(0.5f);
  for (int i = 0; i < 10; ++i) v.emplace_back(1.25f * i);
  v.emplace_back(100.0f);
  v.emplace_back(100.0f);
  v.emplace_back(true);
  v.emplace_back(int32_t(3));
  // The send time has to stay last: Bot::OnStream looks for it at the back of the list.
  v.emplace_back(sentAt);
  return v;
}

// Latency samples, gathered by the load threads while a window is open.
struct Samples {
  std::mutex m;
  std::vector<double> ms;
  std::atomic<bool> open{false};
  void Add(double v) {
    // Tested before the lock, so packets outside a window cost no locking. A thread already past
    // this test may still add its sample just after the window closes; the mutex keeps that from
    // clashing with a reader.
    if (!open) return;
    std::lock_guard<std::mutex> g(m);
    ms.push_back(v);
  }
  // Sorts the samples in place, so their arrival order is lost. The index is p times the count,
  // cut down and held to the last element: with 10 samples, 0.5 gives index 5, the sixth smallest.
  // No samples at all gives 1e9, which reads as a hopeless latency and not as a perfect one.
  double Percentile(double p) {
    std::lock_guard<std::mutex> g(m);
    if (ms.empty()) return 1e9;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))];
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m);
    ms.clear();
  }
};

// The service on a thread of its own.
struct ServiceThread {
  std::unique_ptr<rooms::RoomServer> server;
  std::thread t;
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> streamsOut{0};
  bool Start() {
    rooms::ServerLog::SetQuiet(true);
    rooms::ServerConfig cfg;
    // Port 0 lets the system choose a free port; the clients get the real one from server->port().
    cfg.port = 0;
    server = std::make_unique<rooms::RoomServer>(
        cfg, rooms::RoomCatalogue::Load(DENTMOOR_CONTENT_DIR), rooms::MakeLocalDirectory());
    std::string why;
    if (!server->Start(&why)) return false;
    t = std::thread([this] {
      while (!stop) {
        server->Poll(1);
        // The counter is copied out after each poll, so the measuring thread reads an atomic and
        // does not touch the server's own statistics while they change.
        streamsOut = server->stats().streamsOut;
      }
    });
    return true;
  }
  ~ServiceThread() {
    stop = true;
    // Joined before Shutdown, so the server is never polled and shut down at the same time. After
    // a failed Start there is no thread to join.
    if (t.joinable()) t.join();
    if (server) server->Shutdown();
  }
};

// ENet's bare echo: each packet goes on, untouched, to the other clients of its group of 8.
struct EchoThread {
  ENetHost* host = nullptr;
  std::thread t;
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> delivered{0};
  std::vector<ENetPeer*> peers;
  uint16_t port = 0;
  bool Start() {
    net::EnetLibrary::Acquire();
    ENetAddress a{};
    a.host = ENET_HOST_ANY;
    a.port = 0;
    host = enet_host_create(&a, 4000, wire::kChannelCount, 0, 0);
    if (!host) return false;
    ENetAddress bound{};
    // The host was bound to port 0, so the socket is asked which port it really got.
    enet_socket_get_address(host->socket, &bound);
    port = bound.port;
    t = std::thread([this] {
      ENetEvent ev;
      uint64_t out = 0;
      while (!stop) {
        int r = enet_host_service(host, &ev, 1);
        while (r > 0) {
          if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            // The peer carries its own index in connection order, stored as a number in the data
            // pointer. The groups come from this index, which is why EchoGroup connects its
            // clients one by one.
            ev.peer->data = reinterpret_cast<void*>(peers.size());
            peers.push_back(ev.peer);
          } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            size_t i = reinterpret_cast<size_t>(ev.peer->data);
            // Integer division rounds down to the group's first index: client 13 gives 13 / 8 * 8
            // = 8, so its group is 8 to 15.
            size_t first = i / kPerRoom * kPerRoom;
            // One copy serves the whole group; ENet counts a reference for each peer it is queued
            // to and frees it after the last.
            ENetPacket* p = enet_packet_create(ev.packet->data, ev.packet->dataLength, 0);
            for (size_t k = first; k < first + kPerRoom && k < peers.size(); ++k)
              if (k != i) {
                enet_peer_send(peers[k], wire::kStreamChannel, p);
                // Counts one per receiver, not one per incoming packet.
                ++out;
              }
            // With nothing queued, as when the sender is alone in its group, no reference is held
            // and ENet would not free the packet.
            if (p->referenceCount == 0) enet_packet_destroy(p);
            enet_packet_destroy(ev.packet);
          }
          // Takes the events already queued without waiting on the socket again, so the inner loop
          // ends once they are used up.
          r = enet_host_check_events(host, &ev);
        }
        // Sends what the loop has queued now; otherwise it would wait for the next service call.
        enet_host_flush(host);
        delivered = out;
      }
    });
    return true;
  }
  ~EchoThread() {
    stop = true;
    // The thread uses the host until it ends, so the host may be destroyed only after the join.
    if (t.joinable()) t.join();
    if (host) enet_host_destroy(host);
  }
};

// Clients of the service, each in its room with its car, driven by one thread.
struct Bot : net::Listener {
  net::Client client;
  Samples* samples = nullptr;
  int view = 0;
  // The packet's age in milliseconds, from the send time at the back of its values. A packet that
  // does not end in a double gives no sample.
  void OnStream(const net::StreamPacket& p) override {
    if (!p.values.empty())
      if (auto* d = std::get_if<double>(&p.values.back())) samples->Add((Now() - *d) * 1000);
  }
};

// One thread owns the bots and takes them through connecting, joining, creating a car and
// streaming. The outside sees only the flags: ready once streaming is about to begin, failed if a
// stage ran out of time, after which the bots are no longer polled.
struct LoadGroup {
  std::vector<std::unique_ptr<Bot>> bots;
  std::thread t;
  std::atomic<bool> stop{false};
  std::atomic<bool> ready{false};
  std::atomic<bool> failed{false};

  // The arguments are captured by value, but samples is a pointer, so the Samples must outlive
  // this group's thread.
  void Start(uint16_t port, int firstRoom, int rooms, Samples* samples) {
    t = std::thread([=, this] {
      for (int i = 0; i < rooms * kPerRoom; ++i) {
        auto b = std::make_unique<Bot>();
        b->samples = samples;
        b->client.AddListener(b.get());
        char id[16];
        // The id stays unique across groups because it counts from the group's first room: with
        // firstRoom 25 and bot 0 it is 0x10000 + 200, written 100C8.
        std::snprintf(id, sizeof id, "%X", 0x10000 + firstRoom * kPerRoom + i);
        b->client.SetNickname(std::string("bot") + id);
        b->client.SetUserId(id);
        b->client.Connect("127.0.0.1", port);
        bots.push_back(std::move(b));
      }
      auto pollAll = [&] {
        for (auto& b : bots) b->client.Poll();
      };
      // Waits for a condition while polling every bot, since the clients make progress only when
      // polled. It gives false on timeout and also when stop is set, so a destructor need not wait
      // out the full time.
      auto until = [&](auto done, double seconds) {
        double end = Now() + seconds;
        while (Now() < end && !stop) {
          pollAll();
          if (done()) return true;
          std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
      };
      if (!until(
              [&] {
                return std::all_of(bots.begin(), bots.end(),
                                   [](auto& b) { return b->client.IsConnectedAndReady(); });
              },
              20)) {
        failed = true;
        return;
      }
      for (size_t i = 0; i < bots.size(); ++i) {
        net::RoomOptions o;
        o.maxPlayers = kPerRoom;
        o.props = {{"Map", std::string("Derby_Arena")},
                   {"Mode", std::string("DERBY")},
                   {"Race", 0},
                   {"DerbyMode", 1},
                   {"Laps", 0},
                   {"Bank", 0}};
        // Eight neighbouring bots name the same room: in a group with firstRoom 25, bot 10 asks
        // for Bench26. Whichever request is handled first creates the room and the others join it.
        bots[i]->client.JoinOrCreateRoom("Bench" + std::to_string(firstRoom + i / kPerRoom), o);
      }
      if (!until(
              [&] {
                // Being in a room is not enough: each bot must also see all eight players, or the
                // fan-out would start below seven.
                return std::all_of(bots.begin(), bots.end(), [](auto& b) {
                  return b->client.InRoom() && b->client.CurrentRoom()->playerCount() == kPerRoom;
                });
              },
              20)) {
        failed = true;
        return;
      }
      for (auto& b : bots) {
        net::ObjectInfo car;
        car.firstViewId = b->client.AllocateViewIds(1);
        car.prefab = "Bolt";
        car.owner = b->client.LocalActor();
        b->client.SendInstantiate(car);
        b->view = car.firstViewId;
      }
      // The condition is never true, so this simply keeps polling for 0.3 seconds, giving the new
      // cars time to get round before streams refer to them.
      until([] { return false; }, 0.3);
      ready = true;
      // Each bot sends at 20 Hz, the bots spread over the period.
      std::vector<double> next(bots.size());
      double start = Now();
      // The 50 ms period is split into 50 slots of 1 ms: bot 7 starts 7 ms in, and bot 57 shares
      // its slot.
      for (size_t i = 0; i < bots.size(); ++i) next[i] = start + (i % 50) / (50 * kRate);
      while (!stop) {
        double now = Now();
        for (size_t i = 0; i < bots.size(); ++i) {
          if (now >= next[i]) {
            // The time is read afresh, because the bots handled earlier in this pass have used
            // some of it and that would count as latency.
            bots[i]->client.SendStream(bots[i]->view, CarValues(Now()));
            next[i] += 1 / kRate;
            // Stepping from the planned time keeps the average rate. A bot over a period late
            // skips the missed sends and does not burst: due at 1.00 but reached at 1.12, it moves
            // to 1.05, which is past, so to 1.17.
            if (next[i] < now) next[i] = now + 1 / kRate;
          }
          bots[i]->client.Poll();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  // Ends early on failure, and is false both then and on timeout.
  bool WaitReady(double seconds) {
    double end = Now() + seconds;
    while (Now() < end && !ready && !failed)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return ready;
  }
  ~LoadGroup() {
    stop = true;
    if (t.joinable()) t.join();
  }
};

// Raw ENet clients for the echo, sending packets of the service's stream size.
struct EchoGroup {
  std::vector<ENetHost*> hosts;
  std::vector<ENetPeer*> peers;
  std::thread t;
  std::atomic<bool> stop{false};
  std::atomic<bool> ready{false};
  void Start(uint16_t port, int clients, size_t bytes) {
    t = std::thread([=, this] {
      ENetAddress a{};
      enet_address_set_host(&a, "127.0.0.1");
      a.port = port;
      for (int i = 0; i < clients; ++i) {
        ENetHost* h = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
        hosts.push_back(h);
        peers.push_back(enet_host_connect(h, &a, wire::kChannelCount, 0));
        // One at a time, so the echo's groups follow the connection order.
        double end = Now() + 5;
        bool up = false;
        while (!up && Now() < end) {
          ENetEvent ev;
          if (enet_host_service(h, &ev, 1) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) up = true;
        }
      }
      ready = true;
      std::string payload(bytes, 'x');
      std::vector<double> next(hosts.size());
      double start = Now();
      for (size_t i = 0; i < hosts.size(); ++i) next[i] = start + (i % 50) / (50 * kRate);
      while (!stop) {
        double now = Now();
        for (size_t i = 0; i < hosts.size(); ++i) {
          if (now >= next[i]) {
            // A queued packet belongs to ENet, which frees it once sent, so a new one is made for
            // each send.
            enet_peer_send(peers[i], wire::kStreamChannel,
                           enet_packet_create(payload.data(), payload.size(), 0));
            next[i] += 1 / kRate;
            if (next[i] < now) next[i] = now + 1 / kRate;
          }
          ENetEvent ev;
          while (enet_host_service(hosts[i], &ev, 0) > 0)
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      // The hosts are destroyed by the thread that used them, after its last service call.
      for (auto* h : hosts) enet_host_destroy(h);
    });
  }
  ~EchoGroup() {
    stop = true;
    if (t.joinable()) t.join();
  }
};

// Encodes one sample stream message only to learn its length; the numbers written here are not
// used for anything else.
size_t StreamPacketBytes() {
  wire::Writer w(wire::Msg::StreamData);
  w.Int(300001).Int(12345).Int(3).Double(12.5).Values(CarValues(1.0));
  return w.Take().size();
}

// Service and echo run one after the other, each in its own scope, so the first is torn down
// before the second is measured. In each scope the load is declared last and therefore stops
// first, while its server is still running.
void BM_Relay200Clients25Rooms(benchmark::State& state) {
  const int rooms = 25;
  const double window = 3.0;
  for (auto _ : state) {
    double relayCpu = 0, echoCpu = 0;
    uint64_t relayed = 0, echoed = 0;
    Samples samples;
    {
      ServiceThread svc;
      if (!svc.Start()) return state.SkipWithError("the service does not start");
      LoadGroup load;
      load.Start(svc.server->port(), 0, rooms, &samples);
      if (!load.WaitReady(60)) return state.SkipWithError("the clients never stood in their rooms");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      samples.open = true;
      // CPU time and packet count are both taken as differences over the window, which leaves out
      // the cost of connecting and joining.
      double cpu0 = ThreadCpu(svc.t);
      uint64_t out0 = svc.streamsOut;
      std::this_thread::sleep_for(std::chrono::duration<double>(window));
      relayCpu = ThreadCpu(svc.t) - cpu0;
      relayed = svc.streamsOut - out0;
      samples.open = false;
    }
    {
      EchoThread echo;
      if (!echo.Start()) return state.SkipWithError("the echo does not start");
      EchoGroup load;
      load.Start(echo.port, rooms * kPerRoom, StreamPacketBytes());
      double end = Now() + 60;
      while (!load.ready && Now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      double cpu0 = ThreadCpu(echo.t);
      uint64_t out0 = echo.delivered;
      std::this_thread::sleep_for(std::chrono::duration<double>(window));
      echoCpu = ThreadCpu(echo.t) - cpu0;
      echoed = echo.delivered - out0;
    }
    // Microseconds of CPU per delivered packet: 0.21 s over 84,000 packets would be 2.5. The echo
    // at full rate delivers 200 × 20 × 7 = 28,000 a second, so 84,000 in the three-second window.
    double relayUs = relayed ? relayCpu * 1e6 / relayed : 0;
    double echoUs = echoed ? echoCpu * 1e6 / echoed : 0;
    state.counters["clients"] = rooms * kPerRoom;
    state.counters["rooms"] = rooms;
    state.counters["streams_per_s"] = relayed / window;
    state.counters["p50_ms"] = samples.Percentile(0.5);
    state.counters["p99_ms"] = samples.Percentile(0.99);
    state.counters["relay_us_per_msg"] = relayUs;
    state.counters["echo_us_per_msg"] = echoUs;
    state.counters["ratio"] = echoUs > 0 ? relayUs / echoUs : 0;
  }
}

// Earlier groups keep streaming while new ones join, so the load adds up. The results are those of
// the last step that passed, and stay 0 if the first one fails.
void BM_RoomsHeldUnder50ms(benchmark::State& state) {
  const int step = 25, cap = 200;
  for (auto _ : state) {
    Samples samples;
    ServiceThread svc;
    if (!svc.Start()) return state.SkipWithError("the service does not start");
    std::vector<std::unique_ptr<LoadGroup>> groups;
    int held = 0;
    double p99 = 0, share = 0;
    for (int rooms = step; rooms <= cap; rooms += step) {
      groups.push_back(std::make_unique<LoadGroup>());
      // Each group takes the next 25 room numbers: at rooms = 50 it starts from room 25, so names
      // and ids do not meet those of earlier groups.
      groups.back()->Start(svc.server->port(), rooms - step, step, &samples);
      if (!groups.back()->WaitReady(60)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // Drops the samples of the step before, which would otherwise pull this step's percentile
      // down.
      samples.Clear();
      samples.open = true;
      double cpu0 = ThreadCpu(svc.t), t0 = Now();
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      samples.open = false;
      double p = samples.Percentile(0.99);
      // A window without any samples also ends here, since its percentile is 1e9.
      if (p >= 50) break;
      held = rooms;
      p99 = p;
      share = (ThreadCpu(svc.t) - cpu0) / (Now() - t0);
    }
    state.counters["rooms_held"] = held;
    state.counters["clients"] = held * kPerRoom;
    state.counters["p99_ms"] = p99;
    state.counters["rooms_cap"] = cap;
    state.counters["service_cpu_share"] = share;
  }
}

// One iteration is a full run with its own threads and fixed waits. The benchmark's own thread
// mostly sleeps, so real time is reported and not its CPU time.
BENCHMARK(BM_Relay200Clients25Rooms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoomsHeldUnder50ms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
