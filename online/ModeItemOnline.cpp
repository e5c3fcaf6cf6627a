/*
 * Builds a tile's entrance, 0.1 s later per index, and replays it on enabling.
 */
#include "online/ModeItemOnline.h"

#include "online/MapItemOnline.h"

void ModeItemOnline::OnStart() {
  MakeTileTweens(gameObject(), index * 0.1f, ta, ts);
  ReplayTileTweens(ta.get(), ts.get());
}

void ModeItemOnline::OnEnable() {
  ReplayTileTweens(ta.get(), ts.get());
}
