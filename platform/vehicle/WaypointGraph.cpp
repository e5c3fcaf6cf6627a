// A graph of points the AI paths over where the map has no navigation mesh.
#include "platform/vehicle/WaypointGraph.h"

#include <cmath>
#include <queue>

namespace dm {

// Keeps points and their two-way links in two vectors that share an index, and searches them for a
// short route. Path snaps both ends to their nearest nodes, then follows the predecessors back
// from the goal. Connect ignores unknown indices, so nodes must be added first.
int WaypointGraph::AddNode(Vec3 p) {
  nodes.push_back(p);
  edges.emplace_back();
  return static_cast<int>(nodes.size()) - 1;
}

void WaypointGraph::Connect(int a, int b) {
  int n = static_cast<int>(nodes.size());
  if (a < 0 || b < 0 || a >= n || b >= n || a == b) return;
  edges[a].push_back(b);
  edges[b].push_back(a);
}

int WaypointGraph::Nearest(Vec3 p) const {
  int best = -1;
  float bd = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    float d = (nodes[i] - p).SqrLength();
    if (best < 0 || d < bd) {
      best = static_cast<int>(i);
      bd = d;
    }
  }
  return best;
}

std::vector<Vec3> WaypointGraph::Path(Vec3 from, Vec3 to) const {
  int s = Nearest(from), g = Nearest(to);
  if (s < 0 || g < 0) return {};
  // A* over the graph by straight-line distance.
  std::vector<float> cost(nodes.size(), INFINITY);
  std::vector<int> prev(nodes.size(), -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
  cost[s] = 0;
  open.push({Vec3::Distance(nodes[s], nodes[g]), s});
  while (!open.empty()) {
    auto [f, u] = open.top();
    open.pop();
    if (u == g) break;
    // A node is queued again whenever a cheaper way to it turns up, and the older entry stays
    // behind. Subtracting the estimate recovers the cost at queuing time; 1e-3 absorbs float
    // rounding.
    if (f - Vec3::Distance(nodes[u], nodes[g]) > cost[u] + 1e-3f) continue;
    for (int v : edges[u]) {
      float c = cost[u] + Vec3::Distance(nodes[u], nodes[v]);
      if (c < cost[v]) {
        cost[v] = c;
        prev[v] = u;
        open.push({c + Vec3::Distance(nodes[v], nodes[g]), v});
      }
    }
  }
  // When both ends snap to the same node, prev stays -1 and the path is that one point.
  if (s != g && prev[g] < 0) return {};
  std::vector<Vec3> path;
  for (int u = g; u >= 0; u = prev[u]) path.insert(path.begin(), nodes[u]);
  return path;
}

}  // namespace dm
